#include "ValueReadout.h"

#include "processor/DivisionTables.h"

#include <cmath>

namespace
{
    // juce::roundToInt sends an exact half to the even neighbour, so 12.5 % reads "12 %".
    juce::String percent (double proportion)
    {
        return juce::String (juce::roundToInt (proportion * 100.0)) + " %";
    }

    juce::String time (double ms)
    {
        if (ms < 1000.0)
            return juce::String (juce::roundToInt (ms)) + " ms";

        return juce::String (ms / 1000.0, 2) + " s";
    }

    // The knob may sit between two choices; a half rounds away from zero, and
    // values past either end show that end.
    juce::String division (double index)
    {
        const auto k = (int) juce::jlimit (0.0, (double) (numDivisions - 1), std::round (index));
        return divisionNames[(size_t) k];
    }

    juce::String frequency (double hz)
    {
        if (hz < 1000.0)
            return juce::String (juce::roundToInt (hz)) + " Hz";

        return juce::String (hz / 1000.0, 1) + " kHz";
    }
}

juce::String formatValueText (int knobIndex, double value, bool syncOn)
{
    switch (knobIndex)
    {
        case 0:  return percent (value);
        case 1:  return syncOn ? division (value) : time (value);
        case 2:  return frequency (value);
        case 3:  return percent (value);
        default: break;
    }

    jassertfalse;
    return {};
}
