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

    void setRawValues (OrvDelayProcessor& processor, const Settings& s)
    {
        harness::setRaw (processor, "time", s.timeMs);
        harness::setRaw (processor, "feedback", s.feedback);
        harness::setRaw (processor, "tone", s.toneHz);
        harness::setRaw (processor, "mix", s.mix);
    }

    void prepareWith (OrvDelayProcessor& processor, double sampleRate, const Settings& s, int blockSize = 512,
                      const juce::AudioChannelSet& channels = juce::AudioChannelSet::stereo())
    {
        setRawValues (processor, s);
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

    // A stretch of audio and the raw parameter values the host holds while it plays.
    struct Block
    {
        int numSamples;
        Settings settings;
    };

    // Runs the input through the processor, one host block per entry of blocks.
    harness::Signal runBlocks (OrvDelayProcessor& processor, const harness::Signal& input, const std::vector<Block>& blocks)
    {
        auto output = input;
        juce::AudioBuffer<float> buffer;
        int start = 0;

        for (const auto& block : blocks)
        {
            setRawValues (processor, block.settings);
            buffer.setSize ((int) input.size(), block.numSamples);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, block.numSamples);

            harness::processBlock (processor, buffer);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                std::copy_n (buffer.getReadPointer (c), block.numSamples, output[(size_t) c].data() + start);

            start += block.numSamples;
        }

        return output;
    }

    // Stretches of audio cut into host blocks of at most blockSize samples.
    std::vector<Block> inBlocks (std::initializer_list<Block> stretches, int blockSize)
    {
        std::vector<Block> blocks;

        for (const auto& stretch : stretches)
            for (int done = 0; done < stretch.numSamples; done += blockSize)
                blocks.push_back ({ juce::jmin (blockSize, stretch.numSamples - done), stretch.settings });

        return blocks;
    }

    int totalLength (const std::vector<Block>& blocks)
    {
        int length = 0;

        for (const auto& block : blocks)
            length += block.numSamples;

        return length;
    }

    // The delay path written out plainly, to hold the processor's output against
    // sample for sample: each period the four smoothers take one linear step, then
    // every channel pops at the smoothed delay, filters, feeds the filtered signal
    // back and mixes it with the dry input. The ramp lengths are given in samples.
    struct ReferencePath
    {
        enum class ToneRamp { coefficient, frequency };

        ReferencePath (double sampleRate, int delayRampSamples, int rampSamples, const Settings& start,
                       ToneRamp toneRampIn = ToneRamp::coefficient)
            : rate ((float) sampleRate), toneRamp (toneRampIn)
        {
            delayLine.prepare ({ sampleRate, 512, 2 });
            delayLine.setMaximumDelayInSamples ((int) std::ceil (sampleRate * 24.0) + 8);

            delayMs.reset (delayRampSamples);

            for (auto* s : { &feedback, &mix, &tone })
                s->reset (rampSamples);

            delayMs.setCurrentAndTargetValue (start.timeMs);
            feedback.setCurrentAndTargetValue (start.feedback);
            mix.setCurrentAndTargetValue (start.mix);
            tone.setCurrentAndTargetValue (toneValue (start.toneHz));
        }

        float coefficient (float toneHz) const { return 1.0f - std::exp ((toneHz * -6.2831855f) / rate); }
        float toneValue (float toneHz) const   { return toneRamp == ToneRamp::coefficient ? coefficient (toneHz) : toneHz; }

        harness::Signal run (harness::Signal signal, const std::vector<Block>& blocks)
        {
            const auto maxDelay = (float) delayLine.getMaximumDelayInSamples() - 4.0f;
            size_t i = 0;

            for (const auto& block : blocks)
            {
                delayMs.setTargetValue (block.settings.timeMs);
                feedback.setTargetValue (block.settings.feedback);
                mix.setTargetValue (block.settings.mix);
                tone.setTargetValue (toneValue (block.settings.toneHz));

                for (int n = 0; n < block.numSamples; ++n, ++i)
                {
                    const auto delay = juce::jlimit (1.0f, maxDelay, (delayMs.getNextValue() * 0.001f) * rate);
                    const auto fb = feedback.getNextValue();
                    const auto m = mix.getNextValue();
                    const auto a = toneRamp == ToneRamp::coefficient ? tone.getNextValue() : coefficient (tone.getNextValue());

                    for (size_t c = 0; c < signal.size(); ++c)
                    {
                        auto& x = signal[c][i];
                        const auto y = delayLine.popSample ((int) c, delay, true);
                        state[c] = ((y - state[c]) * a) + state[c];
                        delayLine.pushSample ((int) c, juce::jlimit (-2.0f, 2.0f, state[c] * fb + x));
                        x = (1.0f - m) * x + m * state[c];
                    }
                }
            }

            return signal;
        }

        float rate;
        ToneRamp toneRamp;
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delayLine;
        juce::SmoothedValue<float> delayMs, feedback, mix, tone;
        std::array<float, 2> state {};
    };

    // Where two signals first differ, and how; empty when they agree bit for bit.
    std::string firstDifference (const harness::Signal& a, const harness::Signal& b)
    {
        for (size_t c = 0; c < a.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                if (std::memcmp (&a[c][i], &b[c][i], sizeof (float)) != 0)
                    return "channel " + std::to_string (c) + ", sample " + std::to_string (i) + ": "
                         + juce::String (a[c][i], 9).toStdString() + " vs " + juce::String (b[c][i], 9).toStdString();

        return {};
    }

    float largestDifference (const harness::Signal& a, const harness::Signal& b)
    {
        float largest = 0.0f;

        for (size_t c = 0; c < a.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                largest = juce::jmax (largest, std::abs (a[c][i] - b[c][i]));

        return largest;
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
// The division counts only in sync mode. The framework's choice parameter turns NaN
// into its first entry, so NaN is also put straight into the raw value the path reads.
TEST (DelayPath, ParameterThatIsBrieflyNotANumberLeavesNoTrace)
{
    struct Case { const char* id; bool sync; bool intoRawValue; };
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const Case cases[] = {
        { "time", false, false }, { "feedback", false, false }, { "mix", false, false }, { "tone", false, false },
        { "sync", false, false }, { "division", true, false }, { "division", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + (c.sync ? ", sync" : "") + (c.intoRawValue ? ", raw value" : ""));
        OrvDelayProcessor processor;
        processor.apvts.getParameter ("sync")->setValueNotifyingHost (c.sync ? 1.0f : 0.0f);
        harness::prepare (processor, 48000.0, 256);

        auto* parameter = processor.apvts.getParameter (c.id);
        auto* raw = processor.apvts.getRawParameterValue (c.id);
        const auto good = parameter->getValue();
        const auto goodRaw = raw->load();
        const auto input = harness::noise (2, 256 * 40, 0.5f);

        if (c.intoRawValue)
            raw->store (nan);
        else
            parameter->setValueNotifyingHost (nan);

        harness::run (processor, input, 256);
        parameter->setValueNotifyingHost (good);
        raw->store (goodRaw);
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

// While the delay time glides the delay changes every sample. Setting it once per
// sample for both channels must sound exactly like reading each channel at the
// smoothed delay, also when a new time takes over a glide halfway.
TEST (DelayPath, OutputWhileTheDelayGlidesMatchesTheReferenceBitForBit)
{
    const Settings start { 350.0f, 0.7f, 4500.0f, 0.5f };
    const auto at = [start] (float timeMs) { auto s = start; s.timeMs = timeMs; return s; };

    // Once the memory holds sound, 120 ms glides from 350 over 6615 samples; 600 ms
    // arrives 3000 samples into that glide, 10 ms once 600 has settled. Odd block sizes
    // put ramp ends inside blocks.
    const auto blocks = inBlocks ({ { 20000, start }, { 3000, at (120.0f) }, { 9000, at (600.0f) }, { 8000, at (10.0f) } }, 333);

    OrvDelayProcessor processor;
    prepareWith (processor, 44100.0, start, 333);
    const auto input = harness::noise (2, totalLength (blocks), 0.8f);

    const auto out = runBlocks (processor, input, blocks);
    EXPECT_EQ (firstDifference (out, ReferencePath (44100.0, 6615, 2205, start).run (input, blocks)), "");
}

// Feedback, mix and tone move to a new value linearly over 2205 samples at 44100 Hz,
// the tone in its filter coefficient: a cut-off frequency that glided instead would
// sound clearly different.
TEST (DelayPath, FeedbackMixAndToneRampLinearlyOverFiftyMilliseconds)
{
    struct Case { const char* name; Settings after; };
    const Settings start { 10.0f, 0.45f, 4500.0f, 0.35f };

    const Case cases[] = {
        { "feedback up", { 10.0f, 0.95f, 4500.0f, 0.35f } },
        { "feedback to 0", { 10.0f, 0.0f, 4500.0f, 0.35f } },
        { "mix up", { 10.0f, 0.45f, 4500.0f, 1.0f } },
        { "mix to 0", { 10.0f, 0.45f, 4500.0f, 0.0f } },
        { "tone up", { 10.0f, 0.45f, 16000.0f, 0.35f } },
        { "tone down", { 10.0f, 0.45f, 400.0f, 0.35f } },
    };

    for (const auto& c : cases)
    {
        // The change comes once the loop holds sound; its ramp spans several blocks.
        const auto blocks = inBlocks ({ { 1500, start }, { 3000, c.after } }, 300);

        OrvDelayProcessor processor;
        prepareWith (processor, 44100.0, start, 300);
        const auto input = harness::noise (2, totalLength (blocks), 0.8f);

        const auto out = runBlocks (processor, input, blocks);
        EXPECT_EQ (firstDifference (out, ReferencePath (44100.0, 6615, 2205, start).run (input, blocks)), "") << c.name;

        if (c.after.toneHz != start.toneHz)
        {
            ReferencePath frequencyGlide (44100.0, 6615, 2205, start, ReferencePath::ToneRamp::frequency);
            EXPECT_GT (largestDifference (out, frequencyGlide.run (input, blocks)), 0.01f) << c.name;
        }
    }
}

// The mix ramp seen directly: with a constant dry input and nothing back from the
// delay yet, the output is 1 - mix, which falls in equal steps for 2205 samples and
// then stays at the new value.
TEST (DelayPath, MixRampShowsInTheOutputAsEqualStepsOverFiftyMilliseconds)
{
    OrvDelayProcessor processor;
    prepareWith (processor, 44100.0, { 1000.0f, 0.0f, 4500.0f, 0.35f });
    harness::setRaw (processor, "mix", 0.85f);

    const harness::Signal constant (2, std::vector<float> (4000, 1.0f));
    const auto out = harness::run (processor, constant, 512);

    // Steps added up in 32-bit drift a few 1e-5 from the exact line; a ramp one sample
    // longer or shorter ends 2.3e-4 away from it.
    for (int t = 0; t < 4000; ++t)
    {
        const auto mix = t < 2205 ? 0.35 + 0.5 * (t + 1) / 2205.0 : 0.85;
        ASSERT_NEAR (out[0][(size_t) t], 1.0 - mix, 5.0e-5) << "sample " << t;
    }
}

// A host that changes its sample rate prepares the processor again after audio has
// run: nothing of the old tail may sound, the filter starts from rest, the smoothers
// stand at the current values without a ramp, and the memory and the ramps fit the
// new rate.
TEST (DelayPath, PreparingAgainAtAnotherRateStartsAfresh)
{
    const Settings before { 200.0f, 0.9f, 4500.0f, 0.5f };
    const Settings current { 600.0f, 0.3f, 1000.0f, 0.8f };

    OrvDelayProcessor processor;
    prepareWith (processor, 44100.0, before);
    harness::run (processor, harness::noise (2, 44100, 0.8f), 512);

    // A change that is still ramping when the host prepares again, and a later one
    // that no block has seen yet: preparing starts from the values as they are now,
    // not from the targets the smoothers were heading for.
    setRawValues (processor, { 900.0f, 0.1f, 2000.0f, 0.2f });
    harness::run (processor, harness::noise (2, 100, 0.8f), 100);
    const auto smoothers = Access::smoothers (processor);

    for (auto* smoother : smoothers)
        ASSERT_TRUE (smoother->isSmoothing());

    setRawValues (processor, current);
    harness::prepare (processor, 48000.0, 256);

    EXPECT_EQ (Access::lastSampleRate (processor), 48000.0);
    const auto& toneState = Access::toneState (processor);
    EXPECT_EQ (std::vector<float> (toneState.begin(), toneState.end()), std::vector<float> ({ 0.0f, 0.0f }));
    EXPECT_EQ (Access::delayLine (processor).getMaximumDelayInSamples(), 1152008);   // 24 s + 8 at 48000 Hz

    const std::array<float, 4> values { current.timeMs, current.feedback, current.mix, Access::toneCoefficient (processor, current.toneHz) };

    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        EXPECT_FALSE (smoothers[i]->isSmoothing()) << "smoother " << i;
        EXPECT_EQ (smoothers[i]->getCurrentValue(), values[i]) << "smoother " << i;
        EXPECT_EQ (smoothers[i]->getTargetValue(), values[i]) << "smoother " << i;
    }

    // Silence for longer than the delay comes out as silence. Then, once sound fills
    // the memory, a change ramps over 7200 and 2400 samples, exactly as in a path
    // prepared afresh at 48000 Hz. The last stretch outlasts the delay, so what the
    // feedback ramp fed back is heard too.
    constexpr int silence = 30000;
    const auto blocks = inBlocks ({ { silence, current }, { 30000, current }, { 36000, { 300.0f, 0.6f, 8000.0f, 0.4f } } }, 256);
    auto input = harness::noise (2, totalLength (blocks), 0.8f);

    for (auto& channel : input)
        std::fill_n (channel.begin(), silence, 0.0f);

    const auto out = runBlocks (processor, input, blocks);

    for (const auto& channel : out)
        EXPECT_TRUE (std::all_of (channel.begin(), channel.begin() + silence, [] (float v) { return v == 0.0f; }));

    EXPECT_EQ (firstDifference (out, ReferencePath (48000.0, 7200, 2400, current).run (input, blocks)), "");
}
