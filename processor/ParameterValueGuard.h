#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Keeps a parameter's normalised value a number from 0 to 1, whatever a host sends.
// The framework's VST3 client limits a value that comes through the edit controller
// with jlimit, which lets NaN through, and passes a value that comes with a block of
// audio on without any limit; the framework's parameter classes store whatever they
// are given. A value that is not a number puts the parameter back to the value it
// held, and any other value outside 0 to 1 is set again at the nearer end.
//
// The guard must be registered after the parameter state's own listener. The
// framework calls a parameter's listeners newest first, so the guard hears of the
// value before the state copies the parameter into the raw value that the audio
// path, the editor and the saved state read; by then the parameter holds a value in
// range again. Listeners registered after the guard (the editor's attachments) still
// hear the value first, and then the one that holds.
class ParameterValueGuard final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterValueGuard (juce::AudioProcessorParameter&);
    ~ParameterValueGuard() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;

    // The normalised value last passed on: setting it again gives back exactly the
    // value the parameter held, where a conversion from the raw value could differ
    // in the last bit.
    std::atomic<float> lastValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValueGuard)
};
