/*
 * Gives tests static entry points to the waterfall display's private steps and state, each
 * forwarding to the member it names.
 */
#pragma once

#include "editor/WaterfallDisplay.h"

// Lets tests reach the display's private steps and state.
struct WaterfallDisplayTestAccess
{
    static bool advance (WaterfallDisplay& d, bool reset) { return d.advance (reset); }
    static void tick (WaterfallDisplay& d) { d.timerCallback(); }
    static std::uint64_t samplesPerRow (WaterfallDisplay& d) { return d.samplesPerRow(); }
    static void pushRow (WaterfallDisplay& d, const std::vector<float>& row) { d.pushRow (row.data(), row.size()); }
    // Returned by reference so tests can read the stored rows; scrollPhase likewise lets them set
    // the phase before painting.
    static auto& history (WaterfallDisplay& d) { return d.history; }
    static const std::vector<float>& pending (const WaterfallDisplay& d) { return d.pending; }
    static float& scrollPhase (WaterfallDisplay& d) { return d.scrollPhase; }
    static bool isTimerRunning (const WaterfallDisplay& d) { return d.isTimerRunning(); }
};
