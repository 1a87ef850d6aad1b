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
}

// Coefficient of a one-pole low-pass with its cut-off at toneHz.
float OrvDelayProcessor::toneCoefficient (float toneHz) const noexcept
{
    const auto rate = static_cast<float> (lastSampleRate);
    return 1.0f - std::exp ((toneHz * minusTwoPi) / rate);
}

float OrvDelayProcessor::targetDelayMs() noexcept
{
    if (syncParam->load() <= 0.5f)
        return timeParam->load();

    auto bpm = defaultBpm;

    // A tempo that is not a number would make the delay time one too, and the delay
    // line would then read outside its memory; such a tempo counts as none.
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto hostBpm = position->getBpm(); hostBpm.hasValue() && ! std::isnan (*hostBpm))
                bpm = *hostBpm;

    const auto index = juce::jlimit (0, numDivisions - 1, static_cast<int> (divisionParam->load()));
    const auto ms = divisionBeats[(size_t) index] * 60000.0 / juce::jmax (bpm, minimumBpm);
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

    smoothedDelayMs.setCurrentAndTargetValue (timeParam->load());
    smoothedFeedback.setCurrentAndTargetValue (feedbackParam->load());
    smoothedMix.setCurrentAndTargetValue (mixParam->load());
    smoothedToneCoeff.setCurrentAndTargetValue (toneCoefficient (toneParam->load()));
}

void OrvDelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();

    for (auto channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto channels = juce::jmin (numInputs, 2);

    smoothedDelayMs.setTargetValue (targetDelayMs());
    smoothedFeedback.setTargetValue (feedbackParam->load());
    smoothedMix.setTargetValue (mixParam->load());
    smoothedToneCoeff.setTargetValue (toneCoefficient (toneParam->load()));

    const auto rate = static_cast<float> (lastSampleRate);
    const auto maxDelay = static_cast<float> (delayLine.getMaximumDelayInSamples()) - 4.0f;

    auto inPeak = 0.0f, wetPeak = 0.0f, outPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto delaySamples = juce::jlimit (1.0f, maxDelay, (smoothedDelayMs.getNextValue() * 0.001f) * rate);
        const auto fb = smoothedFeedback.getNextValue();
        const auto mix = smoothedMix.getNextValue();
        const auto a = smoothedToneCoeff.getNextValue();

        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            const auto x = data[i];
            const auto y = delayLine.popSample (c, delaySamples, true);

            auto& state = toneState.getReference (c);
            const auto s = ((y - state) * a) + state;
            state = s;

            delayLine.pushSample (c, juce::jlimit (-storedValueLimit, storedValueLimit, s * fb + x));

            const auto out = (1.0f - mix) * x + mix * s;
            data[i] = out;

            if (c == 0)
            {
                inPeak = juce::jmax (inPeak, std::abs (x));
                wetPeak = juce::jmax (wetPeak, std::abs (s));
                outPeak = juce::jmax (outPeak, std::abs (out));
            }
        }
    }

    // Meters decay per block and jump straight up to a louder block's peak.
    for (auto [meter, peak] : { std::pair { &inputLevel, inPeak }, std::pair { &wetLevel, wetPeak }, std::pair { &outputLevel, outPeak } })
        meter->store (juce::jmax (meter->load() * 0.75f, peak));

    if (buffer.getNumChannels() > 0)
        waveform.write (buffer.getReadPointer (0), numSamples);
}
