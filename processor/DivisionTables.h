#pragma once

#include <array>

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
