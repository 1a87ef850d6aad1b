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

        OrvDelayProcessor processor;
        KovLookAndFeel lookAndFeel;
        OrvastinePanel panel { processor, lookAndFeel };
    };

    juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

    const juce::uint32 background = 0xff100e0d;
}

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
        EXPECT_EQ (image.getPixelAt (97, 38).getARGB(), argb (theme.accent));     // status dot
        EXPECT_EQ (image.getPixelAt (95, 38).getARGB(), background);

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            const auto fill = PanelGeometry::swatchFill (i);
            const auto frame = PanelGeometry::swatchFrame (i);
            const auto frameColour = argb (i == current ? theme.primary : theme.line);

            // Filled with its own theme's accent, whatever the current theme.
            EXPECT_EQ (image.getPixelAt (fill.getCentreX(), fill.getCentreY()).getARGB(), argb (p.lookAndFeel.themes[(size_t) i].accent));
            EXPECT_EQ (image.getPixelAt (fill.getX(), fill.getY()).getARGB(), argb (p.lookAndFeel.themes[(size_t) i].accent));
            EXPECT_EQ (image.getPixelAt (frame.getX(), frame.getCentreY()).getARGB(), frameColour);
            EXPECT_EQ (image.getPixelAt (frame.getRight() - 1, frame.getY()).getARGB(), frameColour);
            EXPECT_EQ (image.getPixelAt (frame.getCentreX(), frame.getBottom() - 1).getARGB(), frameColour);
            EXPECT_EQ (image.getPixelAt (frame.getX() + 1, frame.getY() + 1).getARGB(), background);   // the gap
            EXPECT_EQ (image.getPixelAt (frame.getX() - 1, frame.getCentreY()).getARGB(), background);
        }

        EXPECT_EQ (image.getPixelAt (300, 48).getARGB(), argb (theme.line));      // header rule
        EXPECT_EQ (image.getPixelAt (60, 51).getARGB(), argb (theme.accent));     // accent bar
    }
}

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
        Access::waterfall (p.panel)->level = c.level;
        const auto image = paintPanel (p.panel);

        EXPECT_EQ (image.getPixelAt (394, 312).getARGB(), argb (c.lampLit ? theme.accent : theme.line));

        for (int k = 0; k < 10; ++k)
        {
            const auto segment = PanelGeometry::levelSegment (k);
            EXPECT_EQ (image.getPixelAt (segment.getX() + 1, segment.getY() + 2).getARGB(),
                       k < c.segmentsLit ? argb (theme.primary) : 0xff211e1bu) << "segment " << k;
            EXPECT_EQ (image.getPixelAt (segment.getRight(), segment.getY() + 2).getARGB(), background);
        }
    }
}

TEST (PanelPaint, ValueBoxesSplitTheNumberFromTheUnit)
{
    PaintedPanel p;
    p.lookAndFeel.themes[0] = distinctTheme;    // number in red, unit in green, frame in blue
    const auto& mixBox = knobSpecs[3].valueBox;

    Access::valueText (p.panel, 3) = "12 %";
    auto image = paintPanel (p.panel);

    EXPECT_EQ (image.getPixelAt (mixBox.getX(), mixBox.getCentreY()).getARGB(), 0xff0000ffu);
    EXPECT_EQ (image.getPixelAt (mixBox.getRight() - 1, mixBox.getY()).getARGB(), 0xff0000ffu);

    const auto inside = mixBox.reduced (1);
    const auto number = inkBounds (image, inside, isReddish);
    const auto unit = inkBounds (image, inside, isGreenish);

    ASSERT_FALSE (number.isEmpty());
    ASSERT_FALSE (unit.isEmpty());
    EXPECT_NEAR (number.getCentreX(), mixBox.getCentreX(), 2);
    EXPECT_LE (unit.getRight(), mixBox.getRight() - 5);
    EXPECT_GE (unit.getRight(), mixBox.getRight() - 7);
    EXPECT_GT (unit.getX(), number.getRight());
    EXPECT_LT (unit.getHeight(), number.getHeight());    // 7.5 units high against 11

    // A division label has no unit: drawn whole, centred, in the number's style.
    Access::valueText (p.panel, 3) = "1/16T";
    image = paintPanel (p.panel);
    EXPECT_EQ (countPixels (image, inside, isGreenish), 0);
    EXPECT_NEAR (inkBounds (image, inside, isReddish).getCentreX(), mixBox.getCentreX(), 2);

    // An empty read-out leaves only the frame.
    Access::valueText (p.panel, 3) = {};
    image = paintPanel (p.panel);
    EXPECT_EQ (countPixels (image, inside, [] (juce::Colour c) { return c.getARGB() != background; }), 0);
}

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
    EXPECT_EQ (image.getPixelAt (662, 150).getARGB(), 0xff0000ffu);
    EXPECT_EQ (image.getPixelAt (500, 243).getARGB(), 0xff0000ffu);
    EXPECT_EQ (image.getPixelAt (500, 304).getARGB(), 0xff0000ffu);

    // Title and logo in the primary colour.
    EXPECT_GT (countPixels (image, { 24, 8, 300, 12 }, isReddish), 20);
    EXPECT_GT (countPixels (image, { 591, 393, 70, 18 }, isReddish), 10);
}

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
        EXPECT_EQ (at (128.0f, 162.0f), argb (knobFace));                          // feedback knob body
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

        auto* recorder = new RepaintRecorder();
        panel.setCachedComponentImage (recorder);
        recorder->areas.clear();   // installing it repaints the whole panel
        juce::Rectangle<int> knobBounds;

        if (c.knob < 0)
        {
            Access::waterfall (panel)->onNewRow();
        }
        else
        {
            auto& knob = Access::knob (panel, c.knob);
            knobBounds = knob.getBounds();
            knob.setValue (c.value, juce::sendNotificationSync);
        }

        EXPECT_NE (std::find (recorder->areas.begin(), recorder->areas.end(), c.area), recorder->areas.end());

        for (const auto& area : recorder->areas)
            EXPECT_TRUE (area == c.area || knobBounds.contains (area)) << area.toString();

        panel.setCachedComponentImage (nullptr);
    }
}
