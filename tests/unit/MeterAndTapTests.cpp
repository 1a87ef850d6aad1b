#include "ProcessorHarness.h"

#include <numeric>

namespace
{
    std::array<float, 3> meters (const OrvDelayProcessor& processor)
    {
        return { processor.inputLevel.load(), processor.wetLevel.load(), processor.outputLevel.load() };
    }

    void setMeters (OrvDelayProcessor& processor, float value)
    {
        processor.inputLevel = value;
        processor.wetLevel = value;
        processor.outputLevel = value;
    }

    // A dry processor (mix 0), so that the output, and with it the tap, is the input.
    void prepareDry (OrvDelayProcessor& processor, int maximumBlockSize = 8192,
                     const juce::AudioChannelSet& channels = juce::AudioChannelSet::stereo())
    {
        harness::setRaw (processor, "mix", 0.0f);
        harness::prepare (processor, 48000.0, maximumBlockSize, channels);
    }

    // Sample t of the counting signal is t + 1, exact in a float.
    harness::Signal counting (int numChannels, int from, int length)
    {
        harness::Signal signal ((size_t) numChannels, std::vector<float> ((size_t) length));

        for (auto& channel : signal)
            std::iota (channel.begin(), channel.end(), (float) from + 1.0f);

        return signal;
    }

    std::vector<float> drainAll (WaveformFifo& tap)
    {
        std::vector<float> drained (WaveformFifo::capacity);
        drained.resize ((size_t) tap.drain (drained.data(), (int) drained.size()));
        return drained;
    }
}

TEST (Meters, DecayByAQuarterPerBlockAndJumpToALouderPeak)
{
    OrvDelayProcessor processor;
    harness::setRaw (processor, "mix", 0.0f);
    harness::setRaw (processor, "time", 10.0f);
    harness::prepare (processor, 48000.0, 512);
    setMeters (processor, 1.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    harness::processBlock (processor, buffer);
    EXPECT_EQ (meters (processor), (std::array<float, 3> { 0.75f, 0.75f, 0.75f }));

    harness::processBlock (processor, buffer);
    EXPECT_EQ (meters (processor), (std::array<float, 3> { 0.5625f, 0.5625f, 0.5625f }));

    // A block whose input peaks at 0.9 on channel 0 (channel 1 is louder but not
    // metered): input and output (dry) jump to it; the wet signal is still silent.
    buffer.clear();
    buffer.setSample (0, 100, -0.9f);
    buffer.setSample (1, 50, 1.5f);
    harness::processBlock (processor, buffer);
    EXPECT_EQ (meters (processor), (std::array<float, 3> { 0.9f, 0.5625f * 0.75f, 0.9f }));
}

TEST (Meters, ZeroSampleBlockOnlyDecaysAndWritesNothing)
{
    OrvDelayProcessor processor;
    prepareDry (processor);
    processor.waveform.attachReader();
    setMeters (processor, 1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    harness::processBlock (processor, empty);

    EXPECT_EQ (meters (processor), (std::array<float, 3> { 0.75f, 0.75f, 0.75f }));
    EXPECT_EQ (processor.waveform.fifo.getNumReady(), 0);
    EXPECT_TRUE (drainAll (processor.waveform).empty());
}

// While the host's bypass is on the framework passes the audio through instead of
// calling processBlock: the meters hold their values and the tap gets nothing.
TEST (Meters, StandStillWhileBypassed)
{
    OrvDelayProcessor processor;
    prepareDry (processor);
    processor.waveform.attachReader();
    setMeters (processor, 0.5f);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 10, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    EXPECT_EQ (meters (processor), (std::array<float, 3> { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ (processor.waveform.fifo.getNumReady(), 0);
    EXPECT_EQ (buffer.getSample (0, 10), 1.0f);
}

TEST (Tap, DisabledLeavesTheFifoUntouchedWhileMetersUpdate)
{
    OrvDelayProcessor processor;
    prepareDry (processor);
    ASSERT_FALSE (processor.waveform.enabled.load());

    harness::run (processor, counting (2, 0, 3000), 512);

    EXPECT_EQ (processor.waveform.fifo.getNumReady(), 0);
    EXPECT_EQ (processor.waveform.fifo.getFreeSpace(), 4095);
    EXPECT_TRUE (std::all_of (processor.waveform.samples.begin(), processor.waveform.samples.end(), [] (float s) { return s == 0.0f; }));
    EXPECT_EQ (processor.inputLevel.load(), 3000.0f);
}

// A display that never drains finds the most recent 4095 output samples of
// channel 0, whatever the block size, in a mono and a stereo layout alike.
TEST (Tap, UndrainedKeepsTheMostRecent4095Samples)
{
    struct Case { int blockSize; int length; juce::AudioChannelSet channels; };

    for (const auto& c : { Case { 64, 10000, juce::AudioChannelSet::stereo() }, Case { 1000, 9500, juce::AudioChannelSet::stereo() },
                           Case { 4095, 4095 * 3, juce::AudioChannelSet::stereo() }, Case { 333, 5000, juce::AudioChannelSet::mono() } })
    {
        OrvDelayProcessor processor;
        prepareDry (processor, c.blockSize, c.channels);
        processor.waveform.attachReader();

        auto input = counting (c.channels.size(), 0, c.length);

        if (input.size() > 1)
            for (auto& sample : input[1])
                sample = -sample;

        harness::run (processor, input, c.blockSize);

        EXPECT_EQ (processor.waveform.fifo.getNumReady(), 4095) << "blocks of " << c.blockSize;
        const std::vector<float> expected (input[0].end() - 4095, input[0].end());
        EXPECT_EQ (drainAll (processor.waveform), expected) << "blocks of " << c.blockSize;
    }
}

TEST (Tap, OneBlockLongerThanTheRingLeavesItsFirst4095Samples)
{
    OrvDelayProcessor processor;
    prepareDry (processor);
    processor.waveform.attachReader();

    harness::run (processor, counting (2, 0, 100), 100);
    harness::run (processor, counting (2, 1000, 8192), 8192);

    std::vector<float> expected (4095);
    std::iota (expected.begin(), expected.end(), 1001.0f);
    EXPECT_EQ (drainAll (processor.waveform), expected);
}
