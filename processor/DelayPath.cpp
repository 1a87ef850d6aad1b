#include "OrvDelayProcessor.h"

#include <cmath>

namespace
{
    // The 32-bit float nearest to -2 pi.
    constexpr float minusTwoPi = -6.2831855f;

    constexpr double defaultBpm = 120.0;
    constexpr double minimumBpm = 20.0;
    constexpr double minimumSyncedMs = 2.0;
    constexpr double maximumSyncedMs = 24000.0;
    constexpr float storedValueLimit = 2.0f;

    // Calls f once per channel index, each index a compile-time constant.
    template <size_t... channels, typename Function>
    void forEachChannel (std::index_sequence<channels...>, Function&& f)
    {
        (f (std::integral_constant<size_t, channels>()), ...);
    }

    // A host can send a parameter value that is not a number. A smoother then keeps
    // the value it has, since NaN in the loop would stay in the delay memory and the
    // filter until the next prepareToPlay.
    void setTarget (juce::SmoothedValue<float>& smoother, float value) noexcept
    {
        if (std::isfinite (value))
            smoother.setTargetValue (value);
    }

    void jumpTo (juce::SmoothedValue<float>& smoother, float value) noexcept
    {
        if (std::isfinite (value))
            smoother.setCurrentAndTargetValue (value);
    }

    struct BlockPeaks
    {
        float input = 0.0f, wet = 0.0f, output = 0.0f;
    };

    // The per-sample loop over the processor's delay state. The channel count is
    // fixed at compile time, and the smoothers and filter states are worked on as
    // local copies that the delay line's calls cannot reach, so that the compiler
    // need not reload them from the processor after each of those calls.
    template <typename DelayLineType>
    struct DelayPath
    {
        DelayLineType& delayLine;
        juce::SmoothedValue<float>& smoothedDelayMs;
        juce::SmoothedValue<float>& smoothedFeedback;
        juce::SmoothedValue<float>& smoothedMix;
        juce::SmoothedValue<float>& smoothedToneCoeff;
        juce::Array<float>& toneState;

        template <int numChannels>
        BlockPeaks run (juce::AudioBuffer<float>& buffer, int numSamples, float rate) const noexcept
        {
            const auto maxDelay = static_cast<float> (delayLine.getMaximumDelayInSamples()) - 4.0f;

            auto delayMs = smoothedDelayMs;
            auto feedback = smoothedFeedback;
            auto mixAmount = smoothedMix;
            auto toneCoeff = smoothedToneCoeff;

            std::array<float*, (size_t) numChannels> data {};
            std::array<float, (size_t) numChannels> state {};

            for (size_t c = 0; c < (size_t) numChannels; ++c)
            {
                data[c] = buffer.getWritePointer ((int) c);
                state[c] = toneState[(int) c];
            }

            BlockPeaks peaks;
            auto currentDelay = -1.0f;

            for (int i = 0; i < numSamples; ++i)
            {
                // Limited so that a delay time that is not a number reads 1 sample
                // back rather than outside the delay memory.
                const auto delaySamples = juce::jmin (maxDelay, juce::jmax (1.0f, (delayMs.getNextValue() * 0.001f) * rate));
                const auto fb = feedback.getNextValue();
                const auto mix = mixAmount.getNextValue();
                const auto a = toneCoeff.getNextValue();

                // The delay line holds one delay for all its channels, and working out
                // its fractional read position is a large part of a read: it is set
                // only when it changes (always on a block's first sample), then every
                // channel reads at it.
                if (delaySamples != currentDelay)
                {
                    delayLine.setDelay (delaySamples);
                    currentDelay = delaySamples;
                }

                forEachChannel (std::make_index_sequence<(size_t) numChannels>(), [&] (auto channel)
                {
                    constexpr auto c = decltype (channel)::value;
                    const auto x = data[c][i];
                    const auto y = delayLine.popSample ((int) c);

                    const auto s = ((y - state[c]) * a) + state[c];
                    state[c] = s;

                    delayLine.pushSample ((int) c, juce::jlimit (-storedValueLimit, storedValueLimit, s * fb + x));

                    const auto out = (1.0f - mix) * x + mix * s;
                    data[c][i] = out;

                    if constexpr (c == 0)
                    {
                        peaks.input = juce::jmax (peaks.input, std::abs (x));
                        peaks.wet = juce::jmax (peaks.wet, std::abs (s));
                        peaks.output = juce::jmax (peaks.output, std::abs (out));
                    }
                });
            }

            smoothedDelayMs = delayMs;
            smoothedFeedback = feedback;
            smoothedMix = mixAmount;
            smoothedToneCoeff = toneCoeff;

            for (size_t c = 0; c < (size_t) numChannels; ++c)
                toneState.getReference ((int) c) = state[c];

            return peaks;
        }
    };
}

// Coefficient of a one-pole low-pass with its cut-off at toneHz.
float OrvDelayProcessor::toneCoefficient (float toneHz) const noexcept
{
    const auto rate = static_cast<float> (lastSampleRate);
    return 1.0f - std::exp ((toneHz * minusTwoPi) / rate);
}

float OrvDelayProcessor::targetDelayMs() noexcept
{
    // Only a value above one half means sync: NaN does not.
    if (! (syncParam->load() > 0.5f))
        return timeParam->load();

    auto bpm = defaultBpm;

    // A tempo that is not a number would make the delay time one too, and the delay
    // line would then read outside its memory; such a tempo counts as none.
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto hostBpm = position->getBpm(); hostBpm.hasValue() && ! std::isnan (*hostBpm))
                bpm = *hostBpm;

    const auto ms = divisionBeats[divisionIndex (divisionParam->load())] * 60000.0 / juce::jmax (bpm, minimumBpm);
    return static_cast<float> (juce::jlimit (minimumSyncedMs, maximumSyncedMs, ms));
}

void OrvDelayProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    lastSampleRate = sampleRate;

    delayLine.prepare ({ sampleRate, static_cast<juce::uint32> (samplesPerBlock), 2 });
    delayLine.setMaximumDelayInSamples (static_cast<int> (std::ceil (sampleRate * 24.0)) + 8);
    delayLine.reset();

    toneState.clearQuick();
    toneState.add (0.0f, 0.0f);

    smoothedDelayMs.reset (sampleRate, 0.15);
    smoothedFeedback.reset (sampleRate, 0.05);
    smoothedMix.reset (sampleRate, 0.05);
    smoothedToneCoeff.reset (sampleRate, 0.05);

    jumpTo (smoothedDelayMs, timeParam->load());
    jumpTo (smoothedFeedback, feedbackParam->load());
    jumpTo (smoothedMix, mixParam->load());
    jumpTo (smoothedToneCoeff, toneCoefficient (toneParam->load()));
}

void OrvDelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();

    for (auto channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto channels = juce::jmin (numInputs, 2);

    setTarget (smoothedDelayMs, targetDelayMs());
    setTarget (smoothedFeedback, feedbackParam->load());
    setTarget (smoothedMix, mixParam->load());
    setTarget (smoothedToneCoeff, toneCoefficient (toneParam->load()));

    const DelayPath<decltype (delayLine)> path { delayLine, smoothedDelayMs, smoothedFeedback, smoothedMix, smoothedToneCoeff, toneState };
    const auto rate = static_cast<float> (lastSampleRate);

    const auto peaks = channels == 2 ? path.run<2> (buffer, numSamples, rate)
                     : channels == 1 ? path.run<1> (buffer, numSamples, rate)
                                     : path.run<0> (buffer, numSamples, rate);

    // Meters decay per block and jump straight up to a louder block's peak.
    for (auto [meter, peak] : { std::pair { &inputLevel, peaks.input }, std::pair { &wetLevel, peaks.wet }, std::pair { &outputLevel, peaks.output } })
        meter->store (juce::jmax (meter->load() * 0.75f, peak));

    if (buffer.getNumChannels() > 0)
        waveform.write (buffer.getReadPointer (0), numSamples);
}
