#pragma once

#include <juce_core/juce_core.h>

// Numbers in a saved tree arrive as text from a project file that may have been
// made by anyone. The framework's number reader keeps only the first 18 digits it
// meets, zeros after the point among them, and gathers an exponent in a signed int
// without a bound, so it misreads a text such as "0.0000000000000000001e21" and
// overflows on one such as "1e99999999999". This reads such text for what it
// stands for instead.
namespace SavedNumber
{
    // The number a text stands for, correctly rounded: a number too large for a
    // double gives infinity with its sign, one too small gives zero. As with the
    // framework's reader, space before the number and a leading "+" are passed
    // over, whatever follows the number is ignored, "nan" gives NaN and a text that
    // does not begin with a number gives 0. A value that is not a string is read
    // as the framework reads it.
    double read (const juce::var& value);
}
