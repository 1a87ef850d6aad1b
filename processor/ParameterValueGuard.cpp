#include "ParameterValueGuard.h"

#include <cmath>

ParameterValueGuard::ParameterValueGuard (juce::AudioProcessorParameter& parameterToGuard)
    : parameter (parameterToGuard),
      lastValue (parameterToGuard.getValue())
{
    parameter.addListener (this);
}

ParameterValueGuard::~ParameterValueGuard()
{
    parameter.removeListener (this);
}

// Runs on whichever thread set the value, the audio thread included. Setting a value
// again notifies every listener once more, so that an editor control that was handed
// the bad value, or whose pending update now holds it, ends on the value the
// parameter holds. The VST3 client does not pass this back to the host that sent the
// value: it ignores notifications while it sets a host's value.
void ParameterValueGuard::parameterValueChanged (int, float newValue)
{
    if (std::isnan (newValue))
        parameter.setValueNotifyingHost (lastValue.load());
    else if (newValue < 0.0f || newValue > 1.0f)
        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, newValue));
    else
        lastValue = newValue;
}
