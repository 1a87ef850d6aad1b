/*
 * Paints the panel, on its own or as the whole editor, and checks pixels at fixed panel
 * coordinates against the current theme's colours: the header, the lamp and level bar, the value
 * boxes, texts, thin strokes and the knobs at two editor sizes. Most tests build a PaintedPanel
 * and read one painting, at normal size through paintPanel or four times larger through
 * paintPanelEnlarged, so that fractional panel coordinates can be checked. Tests that swap in
 * distinctTheme tell the number, the unit and the frames apart by their red, green or blue ink.
 * The last test replaces the panel's cached image with a recorder that collects repaint areas
 * instead of painting them.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace EditorTestSupport;

namespace
{
    // The panel on its own, painted with its own paint routine only, so the
    // pixels checked are the panel's and not its children's.
    struct PaintedPanel
    {
        juce::uint32 pixel (juce::Point<int> p) { return paintPanel (panel).getPixelAt (p.x, p.y).getARGB(); }

        // Declared before the panel, because the panel's constructor takes the processor and
        // look-and-feel by reference; members are built in this order and destroyed in reverse, so
        // both outlive the panel.
        OrvDelayProcessor processor;
        KovLookAndFeel lookAndFeel;
        OrvastinePanel panel { processor, lookAndFeel };
    };

    // Packs a colour as a 32-bit ARGB value, so expectations compare plain integers and a failure
    // prints both numbers.
    juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

    // Four times larger, so that thin strokes and text stems cover whole pixels
    // whose colour can be told exactly.
    constexpr float enlargement = 4.0f;

    // Draws only the panel's own paint routine into an image scaled by enlargement, so panel point
    // (x, y) lands at image pixel (x * 4, y * 4); the later tests read it through
    // EditorTestHelpers::pixelAt or by scaling their areas the same way.
    juce::Image paintPanelEnlarged (OrvastinePanel& panel)
    {
        return EditorTestHelpers::draw (panel.getWidth(), panel.getHeight(), enlargement,
                                        [&panel] (juce::Graphics& g) { panel.paint (g); });
    }

    // The colour expected wherever the panel draws nothing; each test compares to this same value
    // regardless of theme.
    const juce::uint32 background = 0xff100e0d;
}

// Each of the three themes gets a fresh panel, so no state from painting an earlier theme carries
// over.
TEST (PanelPaint, HeaderShowsTheStatusDotAndOneSwatchPerTheme)
{
    for (int current = 0; current < 3; ++current)
    {
        SCOPED_TRACE (current);
        PaintedPanel p;
        p.panel.setTheme (current);
        const auto image = paintPanel (p.panel);
        const auto& theme = p.lookAndFeel.themes[(size_t) current];

        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), background);
        // The dot is expected at (97, 38) but not at (95, 38), pinning where its left edge lies.
        EXPECT_EQ (image.getPixelAt (97, 38).getARGB(), argb (theme.accent));     // status dot
        EXPECT_EQ (image.getPixelAt (95, 38).getARGB(), background);

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            // The swatch fill and its frame come from PanelGeometry, so these checks follow any
            // change to the layout there instead of hard-coding positions.
            const auto fill = PanelGeometry::swatchFill (i);
            const auto frame = PanelGeometry::swatchFrame (i);
            // Only the current theme's swatch is framed in primary; the other two are framed in
            // line.
            const auto frameColour = argb (i == current ? theme.primary : theme.line);

            // Filled with its own theme's accent, whatever the current theme.
            EXPECT_EQ (image.getPixelAt (fill.getCentreX(), fill.getCentreY()).getARGB(), argb (p.lookAndFeel.themes[(size_t) i].accent));
            // The fill's top-left pixel is checked as well as its centre, so the fill must cover
            // its rectangle to the corner.
            EXPECT_EQ (image.getPixelAt (fill.getX(), fill.getY()).getARGB(), argb (p.lookAndFeel.themes[(size_t) i].accent));
            // Three sides of the frame are sampled: the left side at mid-height, the top right
            // corner pixel (getRight() - 1 is the last pixel inside) and the bottom side at
            // mid-width.
            EXPECT_EQ (image.getPixelAt (frame.getX(), frame.getCentreY()).getARGB(), frameColour);
            EXPECT_EQ (image.getPixelAt (frame.getRight() - 1, frame.getY()).getARGB(), frameColour);
            EXPECT_EQ (image.getPixelAt (frame.getCentreX(), frame.getBottom() - 1).getARGB(), frameColour);
            // One pixel in from the frame's corner is background, so a one-pixel gap separates the
            // frame from the fill; the next line checks the pixel just outside the frame.
            EXPECT_EQ (image.getPixelAt (frame.getX() + 1, frame.getY() + 1).getARGB(), background);   // the gap
            EXPECT_EQ (image.getPixelAt (frame.getX() - 1, frame.getCentreY()).getARGB(), background);
        }

        // Both header marks are drawn in the current theme's colours, sampled at one point each.
        EXPECT_EQ (image.getPixelAt (300, 48).getARGB(), argb (theme.line));      // header rule
        EXPECT_EQ (image.getPixelAt (60, 51).getARGB(), argb (theme.accent));     // accent bar
    }
}

// The cases pin the lamp's threshold as strictly above 0.04: 0.04 itself leaves it unlit, and the
// next float up lights it. Segment counts are expected as 0, 1, 1, 6 and 10, so 0.04 already
// lights one segment and 0.55 lights six.
TEST (PanelPaint, LampAndLevelBarFollowTheWaterfallLevel)
{
    struct Case { float level; bool lampLit; int segmentsLit; };

    const Case cases[] {
        { 0.0f, false, 0 }, { 0.04f, false, 1 }, { std::nextafter (0.04f, 1.0f), true, 1 },
        { 0.55f, true, 6 }, { 1.0f, true, 10 },
    };

    PaintedPanel p;
    const auto& theme = p.lookAndFeel.themes[0];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // The level is written straight into the waterfall, so no audio has to run; each case
        // repaints afterwards.
        Access::waterfall (p.panel)->level = c.level;
        const auto image = paintPanel (p.panel);

        EXPECT_EQ (image.getPixelAt (394, 312).getARGB(), argb (c.lampLit ? theme.accent : theme.line));

        for (int k = 0; k < 10; ++k)
        {
            const auto segment = PanelGeometry::levelSegment (k);
            // A pixel one in and two down sits inside each segment; an unlit segment is expected
            // in a fixed colour that does not come from the theme struct.
            EXPECT_EQ (image.getPixelAt (segment.getX() + 1, segment.getY() + 2).getARGB(),
                       k < c.segmentsLit ? argb (theme.primary) : 0xff211e1bu) << "segment " << k;
            // getRight() is the first pixel past a segment, so background there means the segments
            // are drawn with gaps between them.
            EXPECT_EQ (image.getPixelAt (segment.getRight(), segment.getY() + 2).getARGB(), background);
        }
    }
}

// Only the mix knob's value box (index 3) is checked, with its read-out text set directly so the
// knob's value does not matter.
TEST (PanelPaint, ValueBoxesSplitTheNumberFromTheUnit)
{
    PaintedPanel p;
    p.lookAndFeel.themes[0] = distinctTheme;    // number in red, unit in green, frame in blue
    const auto& mixBox = knobSpecs[3].valueBox;

    Access::valueText (p.panel, 3) = "12 %";
    auto image = paintPanel (p.panel);

    // Blue at the box's left side and top-right corner shows the frame drawn in distinctTheme's
    // frame colour.
    EXPECT_EQ (image.getPixelAt (mixBox.getX(), mixBox.getCentreY()).getARGB(), 0xff0000ffu);
    EXPECT_EQ (image.getPixelAt (mixBox.getRight() - 1, mixBox.getY()).getARGB(), 0xff0000ffu);

    // Shrinking by one pixel leaves the frame out, so only text ink is measured.
    const auto inside = mixBox.reduced (1);
    const auto number = inkBounds (image, inside, isReddish);
    const auto unit = inkBounds (image, inside, isGreenish);

    ASSERT_FALSE (number.isEmpty());
    ASSERT_FALSE (unit.isEmpty());
    // The number must be centred within two pixels, while the unit sits against the right side,
    // its right edge five to seven pixels in, and wholly right of the number.
    EXPECT_NEAR (number.getCentreX(), mixBox.getCentreX(), 2);
    EXPECT_LE (unit.getRight(), mixBox.getRight() - 5);
    EXPECT_GE (unit.getRight(), mixBox.getRight() - 7);
    EXPECT_GT (unit.getX(), number.getRight());
    EXPECT_LT (unit.getHeight(), number.getHeight());    // 7.5 units high against 11

    // A division label has no unit: drawn whole, centred, in the number's style.
    Access::valueText (p.panel, 3) = "1/16T";
    // With no unit to split off, no green ink may appear and the whole label is centred in the
    // number's red.
    image = paintPanel (p.panel);
    EXPECT_EQ (countPixels (image, inside, isGreenish), 0);
    EXPECT_NEAR (inkBounds (image, inside, isReddish).getCentreX(), mixBox.getCentreX(), 2);

    // An empty read-out leaves only the frame.
    Access::valueText (p.panel, 3) = {};
    image = paintPanel (p.panel);
    // Any pixel inside the frame that differs from the background counts as ink, so this catches
    // any colour, not only red or green.
    EXPECT_EQ (countPixels (image, inside, [] (juce::Colour c) { return c.getARGB() != background; }), 0);
}

// Each listed area must hold more than three green pixels, so each secondary text is drawn
// somewhere inside its box.
TEST (PanelPaint, LabelsScaleEndsFramesAndInfoLinesAreDrawn)
{
    PaintedPanel p;
    p.lookAndFeel.themes[0] = distinctTheme;
    const auto image = paintPanel (p.panel);

    const juce::Rectangle<int> secondaryTexts[] {
        { 48, 192, 14, 8 }, { 154, 192, 14, 8 },                                   // "0" and "95"
        { 392, 334, 270, 9 }, { 392, 343, 270, 9 }, { 392, 352, 270, 9 },           // info lines
        { 48, 68, 120, 10 }, { 48, 252, 120, 10 }, { 158, 252, 120, 10 }, { 268, 252, 120, 10 }, // labels
        { 402, 308, 30, 9 },                                                        // "RPT"
    };

    for (const auto& area : secondaryTexts)
        EXPECT_GT (countPixels (image, area, isGreenish), 3) << area.toString();

    // The three info lines each hold their own text, one under the other.
    for (const auto& area : { juce::Rectangle<int> (392, 334, 270, 9), juce::Rectangle<int> (392, 343, 270, 9) })
        EXPECT_GT (inkBounds (image, area, isGreenish).getWidth(), 60) << area.toString();

    // The display frames lie one unit outside the displays.
    EXPECT_EQ (image.getPixelAt (191, 150).getARGB(), 0xff0000ffu);
    // Blue one unit outside each display edge: left and right sides at y = 150, top and bottom at
    // x = 500.
    EXPECT_EQ (image.getPixelAt (662, 150).getARGB(), 0xff0000ffu);
    EXPECT_EQ (image.getPixelAt (500, 243).getARGB(), 0xff0000ffu);
    EXPECT_EQ (image.getPixelAt (500, 304).getARGB(), 0xff0000ffu);

    // Title and logo in the primary colour.
    EXPECT_GT (countPixels (image, { 24, 8, 300, 12 }, isReddish), 20);
    // The logo area is checked separately from the title because both use the primary colour and
    // sit far apart.
    EXPECT_GT (countPixels (image, { 591, 393, 70, 18 }, isReddish), 10);
}

// The thin strokes and small marks, checked point by point against colours worked out
// by hand: P, S and L of each theme over the background, S blended at alpha 178 (0.7)
// for the target icon and 153 (0.6) for the footer dots. Every point lies in pixels
// that the enlarged painting's strokes cover fully, or in none at all.
TEST (PanelPaint, TargetIconRulesFooterDotsAndLogoFrameHaveTheirPlacesAndColours)
{
    // Coordinates are fractional panel units; in the fourfold image a point like 392.5 falls in
    // the middle of a covered pixel block, so anti-aliased edges are avoided.
    struct PointCase { int theme; const char* name; float x, y; juce::uint32 expected; };

    const PointCase cases[] {
        { 0, "target ring, upper right",        654.2f,  21.8f, 0xff677678 },
        { 0, "target ring, lower left",         645.8f,  30.2f, 0xff677678 },
        { 0, "target ring, inside",             647.0f,  23.0f, 0xff100e0d },
        { 0, "target ring, just inside",        646.4f,  22.4f, 0xff100e0d },
        { 0, "target ring, just outside",       654.9f,  21.1f, 0xff100e0d },
        { 0, "target cross, left arm",          641.0f,  26.0f, 0xff677678 },
        { 0, "target cross, right arm's end",   659.5f,  26.0f, 0xff677678 },
        { 0, "target cross, beyond right arm",  660.5f,  26.0f, 0xff100e0d },
        { 0, "target cross, top arm",           650.0f,  17.0f, 0xff677678 },
        { 0, "target cross, above top arm",     650.0f,  15.5f, 0xff100e0d },
        { 0, "target cross, bottom arm",        650.0f,  35.5f, 0xff677678 },
        { 0, "target cross, below bottom arm",  650.0f,  36.5f, 0xff100e0d },
        { 0, "info rule, left end",             392.5f, 326.5f, 0xff36403f },
        { 0, "info rule, right end",            661.5f, 326.5f, 0xff36403f },
        { 0, "info rule, left of it",           391.5f, 326.5f, 0xff100e0d },
        { 0, "info rule, right of it",          662.5f, 326.5f, 0xff100e0d },
        { 0, "info rule, above it",             500.0f, 325.5f, 0xff100e0d },
        { 0, "info rule, below it",             500.0f, 327.5f, 0xff100e0d },
        { 0, "footer rule, left end",            18.5f, 386.5f, 0xff36403f },
        { 0, "footer rule, right end",          661.5f, 386.5f, 0xff36403f },
        { 0, "footer rule, left of it",          17.5f, 386.5f, 0xff100e0d },
        { 0, "footer rule, right of it",        662.5f, 386.5f, 0xff100e0d },
        { 0, "footer rule, above it",           300.0f, 385.5f, 0xff100e0d },
        { 0, "footer rule, below it",           300.0f, 387.5f, 0xff100e0d },
        { 0, "footer dot 1, left edge",          24.1f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 1, right edge",         25.9f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 2, left edge",          31.1f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 2, right edge",         32.9f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 3, left edge",          38.1f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 3, right edge",         39.9f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 4, left edge",          45.1f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 4, right edge",         46.9f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 5, left edge",          52.1f, 401.0f, 0xff5a6769 },
        { 0, "footer dot 5, right edge",         53.9f, 401.0f, 0xff5a6769 },
        { 0, "footer, left of dot 1",            23.5f, 401.0f, 0xff100e0d },
        { 0, "footer, right of dot 1",           26.5f, 401.0f, 0xff100e0d },
        { 0, "footer, left of dot 5",            51.5f, 401.0f, 0xff100e0d },
        { 0, "footer, right of dot 5",           54.5f, 401.0f, 0xff100e0d },
        { 0, "footer, above dot 1",              25.0f, 399.5f, 0xff100e0d },
        { 0, "footer, below dot 1",              25.0f, 402.5f, 0xff100e0d },
        { 0, "logo frame, left side",           588.5f, 402.0f, 0xffe4f1f3 },
        { 0, "logo frame, right side",          661.5f, 402.0f, 0xffe4f1f3 },
        { 0, "logo frame, top side",            600.0f, 392.5f, 0xffe4f1f3 },
        { 0, "logo frame, bottom side",         600.0f, 411.5f, 0xffe4f1f3 },
        { 0, "logo frame, left of it",          587.5f, 402.0f, 0xff100e0d },
        { 0, "logo frame, right of it",         662.5f, 402.0f, 0xff100e0d },
        { 0, "logo frame, inside left side",    589.5f, 402.0f, 0xff100e0d },
        { 0, "logo frame, inside top side",     600.0f, 393.5f, 0xff100e0d },
        { 1, "target ring",                     654.2f,  21.8f, 0xff706c65 },
        { 1, "target cross",                    641.0f,  26.0f, 0xff706c65 },
        { 1, "info rule",                       500.0f, 326.5f, 0xff3e3a35 },
        { 1, "footer rule",                     300.0f, 386.5f, 0xff3e3a35 },
        { 1, "footer dot 3",                     39.0f, 401.0f, 0xff635e59 },
        { 1, "logo frame",                      588.5f, 402.0f, 0xffefece6 },
        { 2, "target ring",                     654.2f,  21.8f, 0xff7a7068 },
        { 2, "target cross",                    650.0f,  17.0f, 0xff7a7068 },
        { 2, "info rule",                       500.0f, 326.5f, 0xff443a34 },
        { 2, "footer rule",                     300.0f, 386.5f, 0xff443a34 },
        { 2, "footer dot 3",                     39.0f, 401.0f, 0xff6b625c },
        { 2, "logo frame",                      600.0f, 411.5f, 0xfff2e9e2 },
    };

    // One panel is reused and switched between themes with setTheme, then painted once per theme.
    PaintedPanel p;

    for (int theme = 0; theme < 3; ++theme)
    {
        p.panel.setTheme (theme);
        const auto image = paintPanelEnlarged (p.panel);

        for (const auto& c : cases)
        {
            // Only the cases of the theme just painted are checked against this image.
            if (c.theme != theme)
                continue;

            const auto pixel = EditorTestHelpers::pixelAt (image, enlargement, c.x, c.y);
            // A colour distance of up to 2 is allowed, covering rounding in the hand-worked
            // blends.
            EXPECT_LE (EditorTestHelpers::colourDistance (pixel, juce::Colour (c.expected)), 2)
                << "theme " << c.theme << ", " << c.name << ": " << EditorTestHelpers::hex (pixel);
        }
    }
}

// Text is anti-aliased, but enlarged its stems cover whole pixels, so the strongest
// pixel of each text shows the colour it is drawn in: for the faded
// texts, S blended over the background at alpha 217 (0.85) or 178 (0.7).
TEST (PanelPaint, TextsAreDrawnInTheirThemeColoursAndAlphas)
{
    struct TextCase { const char* name; juce::Rectangle<int> area; juce::uint32 expected; };

    const TextCase cases[] {
        { "title",               { 24, 8, 300, 12 },    0xffe4f1f3 },
        { "subtitle",            { 24, 22, 300, 10 },   0xff8ca3a6 },
        { "status",              { 24, 34, 70, 10 },    0xff8ca3a6 },   // left of the status dot
        { "feedback label",      { 48, 68, 120, 10 },   0xff8ca3a6 },
        { "scale end 0",         { 48, 192, 14, 8 },    0xff677678 },
        { "scale end 95",        { 154, 192, 14, 8 },   0xff677678 },
        { "RPT",                 { 402, 308, 30, 9 },   0xff8ca3a6 },
        { "info line 1",         { 392, 334, 270, 9 },  0xff7a8d8f },
        { "info line 2",         { 392, 343, 270, 9 },  0xff7a8d8f },
        { "info line 3",         { 392, 352, 270, 9 },  0xff7a8d8f },
        { "logo",                { 591, 394, 70, 16 },  0xffe4f1f3 },
    };

    // The test keeps the panel's default first theme throughout.
    PaintedPanel p;
    const auto image = paintPanelEnlarged (p.panel);
    const juce::Colour background (0xff100e0d);

    for (const auto& c : cases)
    {
        auto strongest = background;
        // The panel-unit area is scaled to image pixels; the title area (24, 8, 300, 12) becomes
        // (96, 32, 1200, 48).
        const auto pixels = (c.area.toFloat() * enlargement).toNearestInt();

        // Keeps the pixel furthest from the background in RGB; for a text drawn fully opaque that
        // is a stem pixel in the text's own colour, and for a faded text its blend over the
        // background.
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                if (EditorTestHelpers::rgbDistance (image.getPixelAt (x, y), background)
                      > EditorTestHelpers::rgbDistance (strongest, background))
                    strongest = image.getPixelAt (x, y);

        EXPECT_LE (EditorTestHelpers::colourDistance (strongest, juce::Colour (c.expected)), 2)
            << c.name << ": " << EditorTestHelpers::hex (strongest);
    }
}

// At 1020 pixels wide the editor is 630 high (1020 * 420 / 680), scale 1.5; at() multiplies panel
// units by that scale and truncates, so (98, 39) reads pixel (147, 58).
TEST (PanelPaint, TheEditorDrawsKnobsWithItsLookAndFeelAtEveryScale)
{
    OpenEditor open;
    const auto& lookAndFeel = open.lookAndFeel();

    for (auto [width, scale] : { std::pair { 680, 1.0f }, std::pair { 1020, 1.5f } })
    {
        SCOPED_TRACE (width);
        open.editor->setSize (width, width * 420 / 680);
        const auto image = open.editor->createComponentSnapshot (open.editor->getLocalBounds());
        const auto at = [&, s = scale] (float x, float y) { return image.getPixelAt ((int) (x * s), (int) (y * s)).getARGB(); };

        EXPECT_EQ (at (98.0f, 39.0f), argb (lookAndFeel.themes[0].accent));       // status dot
        // The knob's body colour comes from knobFace, so the knobs must be drawn with the editor's
        // look-and-feel at both sizes.
        EXPECT_EQ (at (128.0f, 162.0f), argb (knobFace));                          // feedback knob body
        // (30, 150) is expected to show the background at both sizes.
        EXPECT_EQ (at (30.0f, 150.0f), background);
    }
}

namespace
{
    // Stands in for a component's cached image to record the areas it is asked to
    // repaint, and stops them there.
    struct RepaintRecorder final : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // A whole-panel invalidation is recorded as the full 680 by 420 panel, so it fails the
        // area check like any other oversized repaint.
        bool invalidateAll() override { areas.push_back ({ 0, 0, 680, 420 }); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
        void releaseResources() override {}

        std::vector<juce::Rectangle<int>> areas;
    };
}

// A new waterfall row repaints the indicator strip alone, and a knob's new value its
// value box alone (besides the knob redrawing itself), so that the rest of the panel
// is not redrawn sixty times a second.
TEST (PanelPaint, RowsAndValueChangesRepaintOnlyTheirOwnArea)
{
    // The repaint areas expected are either the exact given rectangle or areas inside the turned
    // knob's own bounds.
    struct Case
    {
        const char* name;
        int knob;          // the knob turned, or -1 for a new waterfall row
        double value;
        juce::Rectangle<int> area;
    };

    const Case cases[] {
        { "new row", -1, 0.0, { 392, 308, 92, 9 } },
        { "feedback", 0, 0.2, knobSpecs[0].valueBox.expanded (2) },
        { "time", 1, 800.0, knobSpecs[1].valueBox.expanded (2) },
        { "tone", 2, 9000.0, knobSpecs[2].valueBox.expanded (2) },
        { "mix", 3, 0.9, knobSpecs[3].valueBox.expanded (2) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenEditor open;
        auto& panel = open.panel();
        ASSERT_TRUE (panel.isVisible());

        // setCachedComponentImage hands ownership of the recorder to the panel, which is why it is
        // allocated with new and never deleted here.
        auto* recorder = new RepaintRecorder();
        panel.setCachedComponentImage (recorder);
        recorder->areas.clear();   // installing it repaints the whole panel
        // Left empty for a new row, where nothing but the indicator strip may be repainted.
        juce::Rectangle<int> knobBounds;

        if (c.knob < 0)
        {
            // The row callback is called directly rather than waiting for audio to fill a row.
            Access::waterfall (panel)->onNewRow();
        }
        else
        {
            auto& knob = Access::knob (panel, c.knob);
            knobBounds = knob.getBounds();
            // Synchronous notification makes the knob's listeners, and with them the repaint
            // requests, run before the checks below.
            knob.setValue (c.value, juce::sendNotificationSync);
        }

        // The expected area must have been requested at least once; the loop after it rejects any
        // other area outside the knob's bounds.
        EXPECT_NE (std::find (recorder->areas.begin(), recorder->areas.end(), c.area), recorder->areas.end());

        for (const auto& area : recorder->areas)
            EXPECT_TRUE (area == c.area || knobBounds.contains (area)) << area.toString();

        // Removing the recorder deletes it while the panel is still alive, before the editor is
        // torn down at the end of the iteration.
        panel.setCachedComponentImage (nullptr);
    }
}
