#include "ProcessorHarness.h"

#if ORV_ADDRESS_SANITIZER
 #include <sanitizer/allocator_interface.h>
#else
 #include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

using Access = OrvDelayProcessorTestAccess;

namespace
{
    // The bytes the heap holds in blocks handed out and not yet freed. Under
    // AddressSanitizer the sanitizer's allocator keeps these books, not glibc's.
    double heapBytesInUse()
    {
       #if ORV_ADDRESS_SANITIZER
        return (double) __sanitizer_get_current_allocated_bytes();
       #else
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd);
       #endif
    }

    // A processor with the given settings, prepared for stereo at the given rate.
    struct Settings
    {
        float timeMs = 350.0f, feedback = 0.0f, toneHz = 4500.0f, mix = 1.0f;
    };

    void prepareWith (OrvDelayProcessor& processor, double sampleRate, const Settings& s, int blockSize = 512,
                      const juce::AudioChannelSet& channels = juce::AudioChannelSet::stereo())
    {
        harness::setRaw (processor, "time", s.timeMs);
        harness::setRaw (processor, "feedback", s.feedback);
        harness::setRaw (processor, "tone", s.toneHz);
        harness::setRaw (processor, "mix", s.mix);
        harness::prepare (processor, sampleRate, blockSize, channels);
    }

    // What the delay memory of a channel holds, newest first: entry k is the value
    // pushed k + 1 periods before the next one.
    std::vector<float> storedValues (OrvDelayProcessor& processor, int channel, int count)
    {
        auto& delayLine = Access::delayLine (processor);
        std::vector<float> values;

        for (int k = 1; k <= count; ++k)
            values.push_back (delayLine.popSample (channel, (float) k, false));

        return values;
    }
}

// Two channels of 24 s plus 8 samples, whatever the layout: 8467272 bytes (about
// 8.5 MB) at 44100 Hz, all of it taken by prepareToPlay (processBlock never allocates: the harness
// checks every block).
TEST (DelayPath, DelayMemoryHoldsTwentyFourSecondsOfTwoChannels)
{
    struct Case { double rate; int expectedMaximum; };

    for (auto c : { Case { 44100.0, 1058408 }, Case { 48000.0, 1152008 }, Case { 192000.0, 4608008 }, Case { 22050.3, 529216 } })
    {
        OrvDelayProcessor processor;
        const auto before = heapBytesInUse();
        processor.prepareToPlay (c.rate, 512);
        const auto held = heapBytesInUse() - before;
        const auto expectedBytes = 2.0 * (c.expectedMaximum + 1) * sizeof (float);

        EXPECT_EQ (Access::delayLine (processor).getMaximumDelayInSamples(), c.expectedMaximum) << c.rate;
        EXPECT_NEAR (held, expectedBytes, 4096.0) << c.rate;
    }
}

TEST (DelayPath, ToneCoefficientsAreThoseOfTheOnePole)
{
    struct Case { double rate; float toneHz; float expected; };

    for (auto c : { Case { 44100.0, 400.0f, 0.0553968f }, Case { 44100.0, 4500.0f, 0.4733090f },
                    Case { 44100.0, 16000.0f, 0.8976763f }, Case { 48000.0, 4500.0f, 0.4451451f } })
    {
        OrvDelayProcessor processor;
        harness::prepare (processor, c.rate, 512);
        EXPECT_NEAR (Access::toneCoefficient (processor, c.toneHz), c.expected, 1.0e-7f) << c.rate << " Hz, tone " << c.toneHz;
    }
}

// A delay time that is not a number (a host's automation gone wrong) must not send
// the delay line outside its memory: it reads one sample back.
TEST (DelayPath, DelayTimeThatIsNotANumberReadsOneSampleBack)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 48000.0, { std::numeric_limits<float>::quiet_NaN(), 0.0f, 4500.0f, 1.0f });
    const auto a = Access::toneCoefficient (processor, 4500.0f);

    const auto out = harness::run (processor, harness::impulse (2, 64), 32);

    EXPECT_EQ (out[0][0], 0.0f);
    EXPECT_FLOAT_EQ (out[0][1], a);
    EXPECT_FLOAT_EQ (out[0][2], a * (1.0f - a));
}

// A host's automation that sends NaN for a while must not leave the audio broken
// once the value is good again: the path holds its last good targets meanwhile.
TEST (DelayPath, ParameterThatIsBrieflyNotANumberLeavesNoTrace)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto* id : { "time", "feedback", "mix", "tone", "sync", "division" })
    {
        SCOPED_TRACE (id);
        OrvDelayProcessor processor;
        harness::prepare (processor, 48000.0, 256);

        auto* parameter = processor.apvts.getParameter (id);
        const auto good = parameter->getValue();
        const auto input = harness::noise (2, 256 * 40, 0.5f);

        parameter->setValueNotifyingHost (nan);
        harness::run (processor, input, 256);
        parameter->setValueNotifyingHost (good);
        const auto out = harness::run (processor, input, 256);

        for (const auto& channel : out)
            EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float v) { return std::isfinite (v); }));
    }
}

// With the mix fully wet and no feedback, an impulse comes back exactly D samples
// later on both channels, shaped by the one-pole: a, a(1 - a), a(1 - a)^2, ...
TEST (DelayPath, ImpulseReturnsAfterExactlyTheDelayWithTheOnePoleShape)
{
    struct Case { double rate; float timeMs; float toneHz; int blockSize; int expectedDelay; };

    for (auto c : { Case { 44100.0, 500.0f, 400.0f, 512, 22050 }, Case { 44100.0, 1000.0f, 16000.0f, 1, 44100 },
                    Case { 48000.0, 15.625f, 4500.0f, 64, 750 }, Case { 48000.0, 125.0f, 16000.0f, 480, 6000 },
                    Case { 96000.0, 62.5f, 4500.0f, 4096, 6000 } })
    {
        OrvDelayProcessor processor;
        prepareWith (processor, c.rate, { c.timeMs, 0.0f, c.toneHz, 1.0f }, c.blockSize);
        const double a = Access::toneCoefficient (processor, c.toneHz);
        const auto length = c.expectedDelay + 64;

        const auto out = harness::run (processor, harness::impulse (2, length), c.blockSize);

        for (const auto& channel : out)
        {
            for (int t = 0; t < c.expectedDelay; ++t)
                ASSERT_EQ (channel[(size_t) t], 0.0f) << "early output at " << t << " for delay " << c.expectedDelay;

            for (int t = c.expectedDelay; t < length; ++t)
            {
                const auto expected = a * std::pow (1.0 - a, t - c.expectedDelay);
                ASSERT_NEAR (channel[(size_t) t], expected, 1.0e-5 * expected + std::numeric_limits<float>::min()) << "at " << t << " for delay " << c.expectedDelay;
            }
        }
    }
}

// Each pass through the loop multiplies a repeat by the feedback and filters it once
// more, so the repeats at D, 2D, 3D... shrink by fb * a (the feedback takes the
// filtered signal, not the raw delayed one).
TEST (DelayPath, RepeatsShrinkByFeedbackTimesFilterPerPass)
{
    struct Case { float feedback; float toneHz; };
    constexpr int delay = 750;   // 15.625 ms at 48000 Hz

    for (auto c : { Case { 0.5f, 16000.0f }, Case { 0.95f, 4500.0f }, Case { 0.25f, 400.0f } })
    {
        OrvDelayProcessor processor;
        prepareWith (processor, 48000.0, { 15.625f, c.feedback, c.toneHz, 1.0f });
        const auto a = Access::toneCoefficient (processor, c.toneHz);

        const auto out = harness::run (processor, harness::impulse (2, 5 * delay + 1), 256);

        EXPECT_NEAR (out[0][delay], a, 1.0e-6f);

        for (int pass = 1; pass < 5; ++pass)
            EXPECT_NEAR (out[0][(size_t) ((pass + 1) * delay)] / out[0][(size_t) (pass * delay)], c.feedback * a, 1.0e-5f)
                << "pass " << pass << ", feedback " << c.feedback << ", tone " << c.toneHz;

        EXPECT_EQ (out[0], out[1]);
    }
}

TEST (DelayPath, MixZeroGivesTheDryInputBitForBit)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 44100.0, { 20.0f, 0.95f, 4500.0f, 0.0f });

    const auto input = harness::noise (2, 10000, 1.5f);
    const auto out = harness::run (processor, input, 333);

    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (out[c].data(), input[c].data(), input[c].size() * sizeof (float)), 0) << "channel " << c;

    // The delay memory still filled meanwhile.
    EXPECT_NE (storedValues (processor, 0, 1)[0], 0.0f);
}

// Only what goes back into the delay memory is limited to +-2; the output is not.
TEST (DelayPath, StoredValuesStayWithinTwoWhileTheOutputIsNotLimited)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 48000.0, { 10.0f, 0.95f, 16000.0f, 0.5f });

    const auto out = harness::run (processor, harness::noise (2, 48000, 4.0f), 512);

    for (int c = 0; c < 2; ++c)
    {
        const auto stored = storedValues (processor, c, 4000);
        const auto [lowest, highest] = std::minmax_element (stored.begin(), stored.end());
        EXPECT_EQ (*lowest, -2.0f) << "channel " << c;
        EXPECT_EQ (*highest, 2.0f) << "channel " << c;

        const auto loudest = std::max_element (out[(size_t) c].begin(), out[(size_t) c].end(),
                                               [] (float x, float y) { return std::abs (x) < std::abs (y); });
        EXPECT_GT (std::abs (*loudest), 2.0f) << "channel " << c;
    }
}

TEST (DelayPath, ZeroSampleBlockSetsTargetsWithoutAdvancing)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 44100.0, { 350.0f, 0.45f, 4500.0f, 0.35f });

    const std::array<float, 4> newTargets { 800.0f, 0.9f, 0.75f, Access::toneCoefficient (processor, 400.0f) };
    harness::setRaw (processor, "time", 800.0f);
    harness::setRaw (processor, "feedback", 0.9f);
    harness::setRaw (processor, "mix", 0.75f);
    harness::setRaw (processor, "tone", 400.0f);

    const std::array<float, 4> before { 350.0f, 0.45f, 0.35f, Access::toneCoefficient (processor, 4500.0f) };
    juce::AudioBuffer<float> empty (2, 0);
    harness::processBlock (processor, empty);

    const auto smoothers = Access::smoothers (processor);

    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        EXPECT_EQ (smoothers[i]->getCurrentValue(), before[i]) << "smoother " << i;
        EXPECT_EQ (smoothers[i]->getTargetValue(), newTargets[i]) << "smoother " << i;
    }
}

TEST (DelayPath, MonoLayoutLeavesTheSecondChannelSilent)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 48000.0, { 10.0f, 0.8f, 4500.0f, 0.5f }, 512, juce::AudioChannelSet::mono());
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);

    harness::run (processor, harness::noise (1, 4800, 1.0f), 512);

    EXPECT_NE (Access::toneState (processor)[0], 0.0f);
    EXPECT_EQ (Access::toneState (processor)[1], 0.0f);

    const auto second = storedValues (processor, 1, 4800);
    EXPECT_TRUE (std::all_of (second.begin(), second.end(), [] (float v) { return v == 0.0f; }));
}

// The bus rule never lets a third channel in, but a buffer may still carry one:
// it passes exactly as it arrived.
TEST (DelayPath, ChannelsBeyondTheSecondPassUntouched)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 48000.0, { 10.0f, 0.8f, 4500.0f, 0.5f });

    const auto input = harness::noise (3, 2000, 1.0f);
    const auto out = harness::run (processor, input, 128);

    EXPECT_EQ (out[2], input[2]);
    EXPECT_NE (out[0], input[0]);
}

// The longest delay the parameters allow (8/1 at 60 BPM, limited to 24000 ms) reads
// 24 s plus a fraction of a sample back, close to the end of the delay memory. The
// impulse must come back there, spread over the four Lagrange taps, and nowhere
// earlier (a read that wrapped around the memory would bring it back at once).
TEST (DelayPath, LongestDelayReturnsTheRightSamples)
{
    for (auto rate : { 44100.0, 48000.0 })
    {
        OrvDelayProcessor processor;
        FakePlayHead playHead;
        harness::syncTo (processor, playHead, 60.0, 18.0f);
        prepareWith (processor, rate, { 350.0f, 0.0f, 16000.0f, 1.0f });

        const auto delay = (24000.0f * 0.001f) * (float) rate;   // as the path computes it

        // The impulse goes in once the glide from 350 ms has settled.
        constexpr int impulseAt = 8192;
        const auto length = impulseAt + (int) delay + 64;
        const auto out = harness::run (processor, harness::impulse (2, length, impulseAt), 512)[0];

        // Textbook third-order Lagrange weights over the four stored values around the delay.
        const auto firstTap = (int) std::floor (delay) - 1;
        const auto fraction = (double) delay - firstTap;
        std::array<double, 4> weights {};

        for (int m = 0; m < 4; ++m)
        {
            weights[(size_t) m] = 1.0;

            for (int j = 0; j < 4; ++j)
                if (j != m)
                    weights[(size_t) m] *= (fraction - j) / (m - j);
        }

        const double a = Access::toneCoefficient (processor, 16000.0f);
        double state = 0.0;

        for (int t = 0; t < length; ++t)
        {
            const auto tap = t - impulseAt - firstTap;
            const auto y = (tap >= 0 && tap < 4) ? weights[(size_t) tap] : 0.0;
            state += a * (y - state);
            ASSERT_NEAR (out[(size_t) t], state, 1.0e-6) << "at " << t << ", " << rate << " Hz";
        }

        EXPECT_GT (*std::max_element (out.end() - 64, out.end()), 0.5f);
        processor.setPlayHead (nullptr);
    }
}
