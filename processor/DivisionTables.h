#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

// The note divisions that the tempo-synced delay time can take, shortest first.
// divisionBeats[i] is the length of divisionNames[i] in quarter notes.
inline constexpr int numDivisions = 19;

inline constexpr std::array<const char*, numDivisions> divisionNames {
    "1/256", "1/128", "1/64", "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T",
    "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1", "2/1", "4/1", "8/1"
};

inline constexpr std::array<double, numDivisions> divisionBeats {
    0.015625, 0.03125, 0.0625, 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0,
    0.75, 1.0, 4.0 / 3.0, 1.5, 2.0, 4.0, 8.0, 16.0, 32.0
};

// The table index of a raw "division" value, truncated and limited to the table.
// It is limited while still a float, since turning NaN or a value beyond int's range
// into an integer is undefined; NaN gives the first division, as the choice
// parameter itself takes it.
inline size_t divisionIndex (float division) noexcept
{
    return division > 0.0f ? static_cast<size_t> (std::min (division, static_cast<float> (numDivisions - 1))) : 0;
}
