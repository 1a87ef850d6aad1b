#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host play head whose answer the test sets: no position at all, a position
// without a tempo, or a position with a given tempo.
struct FakePlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo position;

        if (bpm.hasValue())
            position.setBpm (*bpm);

        return position;
    }

    bool hasPosition = true;
    juce::Optional<double> bpm;
};
