#pragma once

#include "processor/OrvDelayProcessor.h"

// Lets tests read the processor's private audio state without widening its interface.
struct OrvDelayProcessorTestAccess
{
    static double lastSampleRate (const OrvDelayProcessor& p) { return p.lastSampleRate; }
    static const juce::Array<float>& toneState (const OrvDelayProcessor& p) { return p.toneState; }
    static auto& delayLine (OrvDelayProcessor& p) { return p.delayLine; }
    static float toneCoefficient (const OrvDelayProcessor& p, float toneHz) { return p.toneCoefficient (toneHz); }

    // The delay time, feedback, mix and tone-coefficient smoothers, in that order.
    static std::array<const juce::SmoothedValue<float>*, 4> smoothers (const OrvDelayProcessor& p)
    {
        return { &p.smoothedDelayMs, &p.smoothedFeedback, &p.smoothedMix, &p.smoothedToneCoeff };
    }

    static std::array<std::atomic<float>*, 6> rawPointers (const OrvDelayProcessor& p)
    {
        return { p.timeParam, p.feedbackParam, p.syncParam, p.divisionParam, p.toneParam, p.mixParam };
    }
};
