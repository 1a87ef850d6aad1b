/*
 * Paints everything on the panel that isn't a child component, in the current theme's colours and
 * at the panel's fixed logical coordinates. That covers the header with its theme swatches, each
 * knob's label and read-out, and frames round the two displays. It also covers the indicator strip
 * and the footer. The read-outs show valueTexts as last formatted, and the strip shows the
 * waterfall's level. A click on a swatch calls setTheme, which records the choice in the saved
 * state and repaints.
 */
#include "OrvastinePanel.h"

#include <cmath>

namespace
{
    // An unlit segment of the level bar.
    const juce::Colour segmentOff { 0xff211e1b };

    // Above this the waterfall's newest row counts as signal and the lamp lights.
    constexpr float lampThreshold = 0.04f;

    struct TextLine
    {
        const char* text;
        juce::Rectangle<int> area;
    };

    // Fixed text of the footer's three info lines, each row 9 units high and directly below the
    // one before.
    const std::array<TextLine, 3> infoLines {{
        { "MODEL KOV-01 // REV.5",         { 392, 334, 270, 9 } },
        { "LOOP: CLEAN // 1P-LPF TONE",    { 392, 343, 270, 9 } },
        { "SYNC: HOST BPM // 1/256 - 8/1", { 392, 352, 270, 9 } },
    }};

    // Five small squares, 7 units apart, in the footer's lower left.
    constexpr std::array<int, 5> footerDotXs { 24, 31, 38, 45, 52 };

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
    {
        g.drawText (text, area, justification, true);
    }

    void paintHeader (juce::Graphics& g, const KovLookAndFeel& lookAndFeel, const Theme& theme)
    {
        g.setColour (theme.primary);
        g.setFont (lookAndFeel.monoFont (10.0f));
        drawText (g, "KOV-01 // ORVASTINE", { 24, 8, 300, 12 }, juce::Justification::centredLeft);

        g.setColour (theme.secondary);
        g.setFont (lookAndFeel.monoFont (8.0f));
        drawText (g, "FEEDBACK DELAY", { 24, 22, 300, 10 }, juce::Justification::centredLeft);
        drawText (g, "STATUS: ACTIVE", { 24, 34, 120, 10 }, juce::Justification::centredLeft);

        g.setColour (theme.accent);
        g.fillRect (PanelGeometry::statusDot);

        // Each swatch shows its own theme's accent; the current one is framed in P.
        for (int i = 0; i < KovLookAndFeel::numThemes; ++i)
        {
            g.setColour (lookAndFeel.themes[(size_t) i].accent);
            g.fillRect (PanelGeometry::swatchFill (i));
            g.setColour (i == lookAndFeel.themeIndex ? theme.primary : theme.line);
            g.drawRect (PanelGeometry::swatchFrame (i), 1);
        }

        // A circle of radius 6 centred on (650, 26), crossed by two lines of half-length 10
        // through the same centre.
        g.setColour (theme.secondary.withAlpha (0.7f));
        g.drawEllipse (644.0f, 20.0f, 12.0f, 12.0f, 1.0f);
        g.drawLine (640.0f, 26.0f, 660.0f, 26.0f, 0.8f);
        g.drawLine (650.0f, 16.0f, 650.0f, 36.0f, 0.8f);

        g.setColour (theme.line);
        // A full-width rule under the header, with a short accent bar just below its left end.
        g.fillRect (18, 48, 644, 1);
        g.setColour (theme.accent);
        g.fillRect (18, 50, 90, 2);
    }

    // A read-out "number unit" shows the number large and centred and the unit
    // small at the right; a division label has no space and is drawn whole.
    void paintValueBox (juce::Graphics& g, const KovLookAndFeel& lookAndFeel, const Theme& theme,
                        juce::Rectangle<int> box, const juce::String& valueText)
    {
        g.setColour (theme.line);
        g.drawRect (box, 1);

        // For "1.25 s" the space is at 4, giving number "1.25" and unit "s". With no space the
        // index is -1, and with a leading space it is 0, so both texts are drawn whole as the
        // number.
        const auto space = valueText.lastIndexOfChar (' ');
        const auto number = space > 0 ? valueText.substring (0, space) : valueText;
        const auto unit = space > 0 ? valueText.substring (space + 1) : juce::String();

        g.setColour (theme.primary);
        g.setFont (lookAndFeel.monoFont (11.0f));
        drawText (g, number, box, juce::Justification::centred);

        if (unit.isNotEmpty())
        {
            g.setColour (theme.secondary);
            g.setFont (lookAndFeel.monoFont (7.5f));
            drawText (g, unit, box.withTrimmedRight (5), juce::Justification::centredRight);
        }
    }

    void paintIndicatorStrip (juce::Graphics& g, const KovLookAndFeel& lookAndFeel, const Theme& theme, float level)
    {
        g.setColour (level > lampThreshold ? theme.accent : theme.line);
        g.fillRect (PanelGeometry::lamp);

        g.setColour (theme.secondary);
        g.setFont (lookAndFeel.monoFont (8.0f));
        drawText (g, "RPT", PanelGeometry::rptText, juce::Justification::centredLeft);

        // One segment per tenth of level, rounded up: a level of 0.23 lights ceil (2.3) = 3
        // segments, 0 lights none and anything above 1 lights all ten.
        const auto lit = (int) juce::jlimit (0.0f, (float) PanelGeometry::numSegments, std::ceil (level * 10.0f));

        for (int k = 0; k < PanelGeometry::numSegments; ++k)
        {
            // Lit segments fill from the left; the rest stay visible in the dark segment colour.
            g.setColour (k < lit ? theme.primary : segmentOff);
            g.fillRect (PanelGeometry::levelSegment (k));
        }
    }

    void paintFooter (juce::Graphics& g, const KovLookAndFeel& lookAndFeel, const Theme& theme)
    {
        g.setColour (theme.line);
        g.fillRect (392, 326, 270, 1);

        g.setColour (theme.secondary.withAlpha (0.85f));
        g.setFont (lookAndFeel.monoFont (7.5f));

        for (const auto& line : infoLines)
            drawText (g, line.text, line.area, juce::Justification::centredLeft);

        g.setColour (theme.line);
        g.fillRect (18, 386, 644, 1);

        g.setColour (theme.secondary.withAlpha (0.6f));

        for (auto x : footerDotXs)
            g.fillRect (x, 400, 2, 2);

        g.setColour (theme.primary);
        g.drawRect (juce::Rectangle<float> (588.0f, 392.0f, 74.0f, 20.0f), 1.0f);
        g.setFont (lookAndFeel.titleFont (13.0f, 0.34f));
        g.drawText ("KOV", juce::Rectangle<float> (591.0f, 392.0f, 71.0f, 20.0f), juce::Justification::centred, true);
    }
}

// Copies the theme, so the whole paint uses one set of colours.
void OrvastinePanel::paint (juce::Graphics& g)
{
    const auto theme = lookAndFeel.currentTheme();

    g.fillAll (panelBackground);
    paintHeader (g, lookAndFeel, theme);

    for (size_t i = 0; i < knobSpecs.size(); ++i)
    {
        const auto& spec = knobSpecs[i];

        g.setColour (theme.secondary);
        g.setFont (lookAndFeel.monoFont (9.0f));
        drawText (g, spec.label, { spec.labelPos.x, spec.labelPos.y, 120, 10 }, juce::Justification::centredLeft);

        paintValueBox (g, lookAndFeel, theme, spec.valueBox, valueTexts[i]);
    }

    // The feedback knob's scale ends, under its lower corners.
    const auto feedbackKnob = knobSpecs[0].knobBounds;
    g.setColour (theme.secondary.withAlpha (0.7f));
    g.setFont (lookAndFeel.monoFont (7.0f));
    // Each label is 14 x 8, set 10 units up from the knob's bottom, one at each lower corner.
    drawText (g, "0", { feedbackKnob.getX(), feedbackKnob.getBottom() - 10, 14, 8 }, juce::Justification::centred);
    drawText (g, "95", { feedbackKnob.getRight() - 14, feedbackKnob.getBottom() - 10, 14, 8 }, juce::Justification::centred);

    g.setColour (theme.line);
    // The frames sit one unit outside the display bounds, so the child displays painted over the
    // panel leave them showing.
    g.drawRect (waterfallBounds.expanded (1), 1);
    g.drawRect (circuitBounds.expanded (1), 1);

    // With no waterfall the level reads 0, which leaves the lamp and every segment unlit.
    paintIndicatorStrip (g, lookAndFeel, theme, waterfall != nullptr ? waterfall->level : 0.0f);
    paintFooter (g, lookAndFeel, theme);
}

// Only the swatches respond to a click. Their click areas span 553 to 571, 573 to 591 and 593 to
// 611 across, so they never overlap, and the first hit wins.
void OrvastinePanel::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    for (int i = 0; i < KovLookAndFeel::numThemes; ++i)
    {
        if (PanelGeometry::swatchClickArea (i).contains (position))
        {
            setTheme (i);
            return;
        }
    }
}

// An out-of-range index is clamped, so 7 gives 2 and -1 gives 0; the value goes into the state's
// "theme" property, which the panel's constructor reads back.
void OrvastinePanel::setTheme (int index)
{
    const auto theme = juce::jlimit (0, KovLookAndFeel::numThemes - 1, index);

    lookAndFeel.themeIndex = theme;
    processor.apvts.state.setProperty ("theme", theme, nullptr);
    repaint();
}
