#include "SavedNumber.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr juce::int64 largestInt = std::numeric_limits<int>::max();

    // Beyond these decimal exponents the framework's reader gives infinity or zero
    // without looking at the digits.
    constexpr juce::int64 largestFiniteExponent = std::numeric_limits<double>::max_exponent10 + 1;
    constexpr juce::int64 smallestNonZeroExponent = std::numeric_limits<double>::min_exponent10 - 1;

    // As many significant digits as the framework's reader keeps.
    constexpr juce::int64 keptDigits = 17 + 1;

    // Far beyond any exponent that decides anything, far below where an int64 overflows.
    constexpr juce::int64 exponentCeiling = juce::int64 (1) << 40;
    constexpr juce::int64 mostDroppedDigits = juce::int64 (1) << 30;

    // What the framework's reader does with a text, retraced step by step with
    // integers that do not overflow.
    struct Reading
    {
        enum class Outcome { frameworkReadsSafely, infinite, zero, unreadable };

        Outcome outcome = Outcome::frameworkReadsSafely;
        bool isNegative = false;
    };

    Reading retrace (const juce::String& text)
    {
        Reading reading;
        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            reading.isNegative = p.getAndAdvance() == '-';

        juce::int64 significantDigits = 0, droppedDigits = 0;
        bool pointFound = false, leadingZeros = false;

        for (;;)
        {
            if (p.isDigit())
            {
                const auto digit = p.getAndAdvance() - '0';

                if (significantDigits >= keptDigits)
                {
                    if (! pointFound)
                        ++droppedDigits;

                    continue;
                }

                if (! pointFound && significantDigits == 0 && digit == 0)
                {
                    leadingZeros = true;
                    continue;
                }

                ++significantDigits;
            }
            else if (! pointFound && *p == '.')
            {
                ++p;
                pointFound = true;
            }
            else
            {
                break;
            }
        }

        // The reader counts the dropped digits in an int as well.
        if (droppedDigits > mostDroppedDigits)
        {
            reading.outcome = Reading::Outcome::unreadable;
            return reading;
        }

        // Also covers "nan" and "inf", which the reader takes before any digit.
        if ((! leadingZeros && significantDigits == 0) || (*p != 'e' && *p != 'E'))
            return reading;

        ++p;
        auto exponentIsNegative = false;

        if (*p == '-' || *p == '+')
            exponentIsNegative = p.getAndAdvance() == '-';

        juce::int64 exponent = 0;

        while (p.isDigit())
            exponent = juce::jmin (exponentCeiling, exponent * 10 + (juce::int64) (p.getAndAdvance() - '0'));

        if (exponent <= largestInt && droppedDigits + (exponentIsNegative ? 0 : exponent) <= largestInt)
            return reading;

        // Past an int, the exponent is always far beyond either end.
        const auto total = droppedDigits + (exponentIsNegative ? -exponent : exponent);

        if (total > largestFiniteExponent)
            reading.outcome = Reading::Outcome::infinite;
        else if (total < smallestNonZeroExponent)
            reading.outcome = Reading::Outcome::zero;
        else
            reading.outcome = Reading::Outcome::unreadable;

        return reading;
    }
}

namespace SavedNumber
{
    double read (const juce::var& value)
    {
        if (! value.isString())
            return static_cast<double> (value);

        const auto text = value.toString();
        const auto reading = retrace (text);
        const auto sign = reading.isNegative ? -1.0 : 1.0;

        if (reading.outcome == Reading::Outcome::infinite)
            return sign * std::numeric_limits<double>::infinity();

        if (reading.outcome == Reading::Outcome::zero)
            return sign * 0.0;

        if (reading.outcome == Reading::Outcome::unreadable)
            return std::numeric_limits<double>::quiet_NaN();

        return text.getDoubleValue();
    }

    bool overflowsFrameworkReader (const juce::var& value)
    {
        return value.isString() && retrace (value.toString()).outcome != Reading::Outcome::frameworkReadsSafely;
    }
}
