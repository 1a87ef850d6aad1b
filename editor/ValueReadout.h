#pragma once

#include <juce_core/juce_core.h>

// The text under knob knobIndex (0 feedback, 1 time, 2 tone, 3 mix) for the
// knob's value in the parameter's own unit. For the time knob, syncOn picks a
// note-division label instead of a time. Every text is either a number, a space
// and a unit, or a division label, which holds no space.
juce::String formatValueText (int knobIndex, double value, bool syncOn);
