#include "SavedNumber.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{
    // Far beyond any exponent that decides anything, far below where an int64 overflows.
    constexpr juce::int64 exponentCeiling = juce::int64 (1) << 40;

    // Whether a decimal number that lies outside a double's range lies above it
    // rather than below: whether the place of its first significant digit, counted
    // from the point, plus its exponent is above zero. Out of range, that sum is
    // beyond 300 one way or the other.
    bool liesAboveRange (std::string_view number)
    {
        const auto exponentStart = std::min (number.find_first_of ("eE"), number.size());
        const auto mantissa = number.substr (0, exponentStart);
        const auto point = std::min (mantissa.find ('.'), mantissa.size());
        const auto first = mantissa.find_first_of ("123456789");

        if (first == std::string_view::npos)
            return false;

        const auto place = first < point ? (juce::int64) (point - first) : -(juce::int64) (first - point - 1);

        auto exponentText = number.substr (std::min (exponentStart + 1, number.size()));
        const auto exponentIsNegative = ! exponentText.empty() && exponentText.front() == '-';

        if (! exponentText.empty() && (exponentText.front() == '-' || exponentText.front() == '+'))
            exponentText.remove_prefix (1);

        juce::int64 exponent = 0;

        for (const auto c : exponentText)
            exponent = std::min (exponentCeiling, exponent * 10 + (c - '0'));

        return place + (exponentIsNegative ? -exponent : exponent) > 0;
    }
}

namespace SavedNumber
{
    double read (const juce::var& value)
    {
        if (! value.isString())
            return static_cast<double> (value);

        const auto text = value.toString();
        const auto* start = text.getCharPointer().findEndOfWhitespace().getAddress();
        const auto* const end = start + std::strlen (start);
        const auto isNegative = *start == '-';

        if (*start == '-' || *start == '+')
            ++start;

        // The sign is read above; the standard reader would take a second one.
        if (*start == '-')
            return 0.0;

        auto number = 0.0;
        const auto [numberEnd, error] = std::from_chars (start, end, number);

        if (error == std::errc::result_out_of_range)
            number = liesAboveRange ({ start, (size_t) (numberEnd - start) }) ? std::numeric_limits<double>::infinity()
                                                                             : 0.0;

        return isNegative ? -number : number;
    }
}
