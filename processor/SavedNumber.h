#pragma once

#include <juce_core/juce_core.h>

// Numbers in a saved tree arrive as text from a project file that may have been
// made by anyone. The framework's number reader gathers the digits of an exponent,
// and the count of digits it drops from a long mantissa, in signed ints without a
// bound, and overflows on a text such as "1e99999999999". These functions read
// such text without ever handing it to that reader.
namespace SavedNumber
{
    // The number the framework's reader would give if its integers had no bound: an
    // exponent that far out gives infinity (with the mantissa's sign) when positive
    // and zero when negative. Any other text, and any value that is not a string,
    // reads exactly as the framework reads it, so "nan" gives NaN and text that is
    // no number gives 0. A mantissa of more than a billion digits reads as NaN.
    double read (const juce::var& value);

    // True when the value is text on which the framework's own reader overflows.
    bool overflowsFrameworkReader (const juce::var& value);
}
