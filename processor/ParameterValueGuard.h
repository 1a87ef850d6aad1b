#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Puts a parameter back to the value it held when it is handed a value that is not
// a number. A host can send NaN: the framework's VST3 client limits a host's value
// with jlimit, which lets NaN through, and the framework's parameter classes store
// whatever they are given.
//
// The guard must be registered after the parameter state's own listener. The
// framework calls a parameter's listeners newest first, so the guard hears of the
// NaN before the state copies the parameter into the raw value that the audio path,
// the editor and the saved state read; by then the parameter holds its last value
// again, and the raw value never changes. Listeners registered after the guard (the
// editor's attachments) still hear the NaN first, and then the last value.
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
