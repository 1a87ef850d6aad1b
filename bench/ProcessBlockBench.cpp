#include "processor/OrvDelayProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>

// processBlock against the bare framework primitives it is built from, on the same
// stereo noise at 48000 Hz. Each figure is reported as time per stereo frame
// ("time_per_frame", in seconds with an SI prefix).
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int noiseLength = 48000;

    struct Settings
    {
        float timeMs, feedback, toneHz, mix;
    };

    constexpr Settings steadySettings { 350.0f, 0.45f, 4500.0f, 0.35f };

    // Ramping moves every parameter to its other end on every block, so that all
    // four smoothers are always mid-ramp.
    constexpr Settings rampEnds[2] { { 200.0f, 0.2f, 1000.0f, 0.2f }, { 800.0f, 0.8f, 12000.0f, 0.8f } };

    const juce::AudioBuffer<float>& stereoNoise()
    {
        static const auto noise = []
        {
            juce::AudioBuffer<float> buffer (2, noiseLength);
            juce::Random random (1);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < noiseLength; ++i)
                    buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            return buffer;
        }();

        return noise;
    }

    // Copies the next block of noise into the work buffer; both contestants pay it.
    void nextBlock (juce::AudioBuffer<float>& block, int& position)
    {
        const auto n = block.getNumSamples();

        if (position + n > noiseLength)
            position = 0;

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, stereoNoise(), c, position, n);

        position += n;
    }

    void setFrameCounter (benchmark::State& state, int blockSize)
    {
        state.counters["time_per_frame"] = benchmark::Counter ((double) blockSize * (double) state.iterations(),
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void apply (OrvDelayProcessor& processor, const Settings& s)
    {
        processor.apvts.getRawParameterValue ("time")->store (s.timeMs);
        processor.apvts.getRawParameterValue ("feedback")->store (s.feedback);
        processor.apvts.getRawParameterValue ("tone")->store (s.toneHz);
        processor.apvts.getRawParameterValue ("mix")->store (s.mix);
    }

    void processBlock (benchmark::State& state, bool ramping)
    {
        const auto blockSize = (int) state.range (0);

        const juce::ScopedJuceInitialiser_GUI gui;
        OrvDelayProcessor processor;
        apply (processor, steadySettings);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // The tap runs too, as it does while the editor is open.
        processor.waveform.attachReader();
        std::vector<float> drained (WaveformFifo::capacity);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0, blockIndex = 0;

        for (auto _ : state)
        {
            if (ramping)
                apply (processor, rampEnds[blockIndex & 1]);

            nextBlock (block, position);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));

            // Keeps the tap from sitting full; a display drains it about every 16 ms.
            if ((++blockIndex & 31) == 0)
            {
                state.PauseTiming();
                processor.waveform.drain (drained.data(), (int) drained.size());
                state.ResumeTiming();
            }
        }

        setFrameCounter (state, blockSize);
    }

    void processBlockSteady (benchmark::State& state) { processBlock (state, false); }
    void processBlockRamping (benchmark::State& state) { processBlock (state, true); }

    // The same delay line type and a one-pole low-pass with constant feedback and
    // mix: no smoothing, no limit, no meters, no tap.
    struct BareDelay
    {
        BareDelay (int blockSize)
        {
            delayLine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
            delayLine.setMaximumDelayInSamples ((int) std::ceil (sampleRate * 24.0) + 8);
        }

        float process (int channel, float x) noexcept
        {
            auto& state = toneState[(size_t) channel];
            state += a * (delayLine.popSample (channel) - state);
            delayLine.pushSample (channel, x + settings.feedback * state);
            return (1.0f - settings.mix) * x + settings.mix * state;
        }

        static constexpr auto rate = (float) sampleRate;
        const Settings settings = steadySettings;
        const float a = 1.0f - std::exp ((settings.toneHz * -6.2831855f) / rate);
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delayLine;
        std::array<float, 2> toneState {};
    };

    // The delay stays put, so the delay line works out its read position once.
    void bareDelayLineBaseline (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        BareDelay bare (blockSize);
        bare.delayLine.setDelay (bare.settings.timeMs * 0.001f * BareDelay::rate);

        juce::AudioBuffer<float> block (2, blockSize);
        int position = 0;

        for (auto _ : state)
        {
            nextBlock (block, position);
            const juce::ScopedNoDenormals noDenormals;

            for (int c = 0; c < 2; ++c)
            {
                auto* data = block.getWritePointer (c);

                for (int i = 0; i < blockSize; ++i)
                    data[i] = bare.process (c, data[i]);
            }

            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        setFrameCounter (state, blockSize);
    }

    // The delay sweeps between 200 and 800 ms as the plug-in's does while "time"
    // ramps, so the delay line works out a new read position every sample.
    void bareDelayLineMovingDelay (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        BareDelay bare (blockSize);
        const auto shortest = 0.2f * BareDelay::rate, longest = 0.8f * BareDelay::rate;
        auto delay = shortest, step = (longest - shortest) / (0.15f * BareDelay::rate);

        juce::AudioBuffer<float> block (2, blockSize);
        int position = 0;

        for (auto _ : state)
        {
            nextBlock (block, position);
            const juce::ScopedNoDenormals noDenormals;
            auto* left = block.getWritePointer (0);
            auto* right = block.getWritePointer (1);

            for (int i = 0; i < blockSize; ++i)
            {
                delay += step;

                if (delay < shortest || delay > longest)
                    step = -step;

                bare.delayLine.setDelay (delay);
                left[i] = bare.process (0, left[i]);
                right[i] = bare.process (1, right[i]);
            }

            benchmark::DoNotOptimize (left);
        }

        setFrameCounter (state, blockSize);
    }

    // Heap held after prepareToPlay, almost all of it the delay memory: two channels
    // of ceil(24 x rate) + 9 floats. processBlock itself never allocates (the unit
    // tests count that on every block).
    void delayMemory (benchmark::State& state)
    {
        const auto rate = (double) state.range (0);
        double bytes = 0.0;
        const juce::ScopedJuceInitialiser_GUI gui;

        for (auto _ : state)
        {
            OrvDelayProcessor processor;
            const auto before = mallinfo2();
            processor.prepareToPlay (rate, 512);
            const auto after = mallinfo2();
            bytes = (double) ((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd));
        }

        state.counters["heap_bytes"] = benchmark::Counter (bytes);
    }
}

BENCHMARK (processBlockSteady)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (processBlockRamping)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (bareDelayLineBaseline)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (bareDelayLineMovingDelay)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (delayMemory)->Arg (44100)->Arg (192000)->Iterations (3)->Unit (benchmark::kMillisecond);
