#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The control panel's fixed geometry, in units of its 680 x 420 logical size.
// The editor scales the whole panel, so nothing here depends on the window size.

// One knob of the panel: the parameter it starts on, its label and where it and
// its read-out sit.
struct KnobSpec
{
    const char* paramID;
    const char* label;
    juce::Rectangle<int> knobBounds;
    juce::Rectangle<int> valueBox;
    juce::Point<int> labelPos;
};

inline constexpr int numKnobs = 4;

// Knob 0 is the large feedback knob; knob 1 is the time knob, which switches
// between "time" and "division" with tempo sync.
inline const std::array<KnobSpec, numKnobs> knobSpecs {{
    { "feedback", "01 FEEDBACK", { 48, 82, 120, 120 }, { 72, 210, 72, 20 }, { 48, 68 } },
    { "time",     "02 TIME",     { 48, 266, 68, 68 },  { 50, 342, 64, 18 }, { 48, 252 } },
    { "tone",     "03 TONE",     { 158, 266, 68, 68 }, { 160, 342, 64, 18 }, { 158, 252 } },
    { "mix",      "04 MIX",      { 268, 266, 68, 68 }, { 270, 342, 64, 18 }, { 268, 252 } },
}};

inline constexpr int timeKnobIndex = 1;

inline const juce::Rectangle<int> syncBounds      { 94, 250, 36, 14 };
inline const juce::Rectangle<int> waterfallBounds { 192, 68, 470, 162 };
inline const juce::Rectangle<int> circuitBounds   { 392, 244, 270, 60 };

// The lamp, the "RPT" text and the level bar: all that changes when the
// waterfall reports a new row.
inline const juce::Rectangle<int> indicatorStripBounds { 392, 308, 92, 9 };

namespace PanelGeometry
{
    inline constexpr int numSegments = 10;

    inline juce::Rectangle<int> swatchFill (int theme)      { return { 558 + 20 * theme, 22, 8, 8 }; }
    inline juce::Rectangle<int> swatchFrame (int theme)     { return { 556 + 20 * theme, 20, 12, 12 }; }

    // The frame grown by 3 on every side, so a swatch is easy to hit.
    inline juce::Rectangle<int> swatchClickArea (int theme) { return swatchFrame (theme).expanded (3); }

    inline const juce::Rectangle<int> lamp      { 392, 310, 5, 5 };
    inline const juce::Rectangle<int> rptText   { 402, 308, 30, 9 };

    inline juce::Rectangle<int> levelSegment (int k)        { return { 436 + 5 * k, 309, 3, 5 }; }

    inline const juce::Rectangle<int> statusDot { 96, 37, 4, 4 };
}
