/*
 * Tests the knob, switch, font and colour drawing of KovLookAndFeel by rendering into images and
 * reading pixels back at known points. The helpers draw a knob at a fixed scale and sample points
 * given in unscaled component coordinates, using angles that start straight up and turn clockwise.
 * The look and feel keeps a theme index that selects one entry of its theme table, so one object
 * can be switched between themes between draws. The font tests check the embedded typefaces, and
 * fall back to a framework typeface when the font data cannot be read.
 */
#include "EditorTestHelpers.h"
#include "editor/FontHelper.h"
#include "editor/KovLookAndFeel.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

using namespace EditorTestHelpers;

namespace
{
    // Every knob and button image is drawn at this scale, while points passed to pixelAt stay in
    // unscaled coordinates, as the 120 by 120 knob sampled at (60, 84) shows.
    constexpr float scale = 4.0f;
    // The rotary range spans 1.5 pi, from lower left through straight up (2 pi, reached at
    // sliderPos 0.5) to lower right, leaving the gap straight down.
    constexpr float rotaryStart = juce::MathConstants<float>::pi * 1.25f;
    constexpr float rotaryEnd = juce::MathConstants<float>::pi * 2.75f;

    // The slider is only passed through to drawRotarySlider; the image depends on size, sliderPos
    // and the look and feel's current theme.
    juce::Image drawKnob (KovLookAndFeel& lookAndFeel, int width, int height, float sliderPos)
    {
        juce::Slider slider;
        return draw (width, height, scale, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, width, height, sliderPos, rotaryStart, rotaryEnd, slider);
        });
    }

    // Angle 0 points straight up and angles grow clockwise, because screen y grows downward; for
    // example angle pi / 2 at distance 10 from (60, 60) gives (70, 60).
    juce::Point<float> onDial (juce::Point<float> centre, float angle, float distance)
    {
        return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
    }

    // Walks once around a circle, starting straight down where the scale has its gap,
    // and counts the separate stretches where something visible was drawn.
    int countMarksAt (const juce::Image& image, juce::Point<float> centre, float distance)
    {
        // Angles run from pi to 3 pi, which is one full turn starting in the gap. The last sample
        // repeats the first, so no mark is split across the start and counted twice.
        constexpr int steps = 20000;
        auto marks = 0;
        auto inMark = false;

        for (int i = 0; i <= steps; ++i)
        {
            const auto angle = juce::MathConstants<float>::pi * (1.0f + 2.0f * (float) i / (float) steps);
            const auto p = onDial (centre, angle, distance);
            // An alpha above 20 counts as drawn, so faint anti-aliased fringes between marks do
            // not join two marks into one.
            const auto lit = pixelAt (image, scale, p.x, p.y).getAlpha() > 20;

            // Counts only the step from undrawn to drawn, so a mark crossed by many samples still
            // counts once.
            if (lit && ! inMark)
                ++marks;

            inMark = lit;
        }

        return marks;
    }
}

TEST (KovLookAndFeel, FontsComeFromTheEmbeddedTypefaces)
{
    struct FontCase { const char* name; juce::Font font; const char* family; const char* style; float height; float kerning; };

    KovLookAndFeel lookAndFeel;

    for (const auto& c : { FontCase { "mono", lookAndFeel.monoFont (7.5f), "B612 Mono", "Regular", 7.5f, 0.0f },
                           FontCase { "title", lookAndFeel.titleFont (13.0f, 0.34f), "Saira Condensed", "SemiBold", 13.0f, 0.34f } })
    {
        // Checks the requested family and style, and also the typeface actually behind the font,
        // so a font that silently fell back to another face fails.
        EXPECT_EQ (c.font.getTypefaceName(), c.family) << c.name;
        EXPECT_EQ (c.font.getTypefaceStyle(), c.style) << c.name;
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), c.family) << c.name;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.name;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << c.name;
        EXPECT_FALSE (c.font.isBold() || c.font.isItalic() || c.font.isUnderlined()) << c.name;
        EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), 1.0f) << c.name;
    }
}

TEST (KovLookAndFeel, UnreadableFontDataFallsBackToAFrameworkTypeface)
{
    struct DataCase { const char* name; const void* data; size_t size; };

    const char text[] = "not a font file at all";
    const auto* font = BinaryData::B612MonoRegular_ttf;
    const auto fontSize = (size_t) BinaryData::B612MonoRegular_ttfSize;

    // Four kinds of bad data: none at all, plain text, only the first 12 bytes of a real font, and
    // half of a real font.
    for (auto c : { DataCase { "no data", nullptr, 0 },
                    DataCase { "text", text, sizeof (text) },
                    DataCase { "header only", font, 12 },
                    DataCase { "truncated", font, fontSize / 2 } })
    {
        // Each fallback has to match the framework typeface for the same monospaced flag, so a
        // monospaced request never falls back to a proportional face.
        for (auto monospaced : { false, true })
        {
            const auto typeface = FontHelper::typefaceFromData (c.data, c.size, monospaced);
            ASSERT_NE (typeface, nullptr) << c.name;
            EXPECT_EQ (typeface->getName(), FontHelper::frameworkTypeface (monospaced)->getName()) << c.name;
        }
    }

    // With the full embedded data no fallback happens, which shows that the cases above fail only
    // because of their data.
    EXPECT_EQ (FontHelper::typefaceFromData (font, fontSize, true)->getName(), "B612 Mono");
}

TEST (KovLookAndFeel, KnobScaleHasFineMarksOnlyOnLargeKnobs)
{
    // radius = half the shorter side - 12; marks run from radius + 3 to + 6 (minor) or + 9 (major)
    struct ScaleCase { int width, height; float radius; int marks; };

    KovLookAndFeel lookAndFeel;

    // 114 gives radius 57 - 12 = 45 and 115 gives 45.5, so fine marks appear between these sizes.
    // For 120 by 80 the shorter side sets the radius, 40 - 12 = 28, so it gets only the coarse 21
    // marks despite its width of 120.
    for (auto c : { ScaleCase { 114, 114, 45.0f, 21 }, ScaleCase { 115, 115, 45.5f, 41 },
                    ScaleCase { 68, 68, 22.0f, 21 },   ScaleCase { 120, 120, 48.0f, 41 },
                    ScaleCase { 120, 80, 28.0f, 21 } })
    {
        const auto image = drawKnob (lookAndFeel, c.width, c.height, 0.5f);
        const juce::Point<float> centre { (float) c.width * 0.5f, (float) c.height * 0.5f };

        // At radius + 4.5 the circle crosses every mark, minor and major, so this count is the
        // full scale.
        EXPECT_EQ (countMarksAt (image, centre, c.radius + 4.5f), c.marks) << c.width << "x" << c.height;
        // At radius + 7.5 only major marks, which reach + 9, are crossed; there are 5 of them at
        // every size.
        EXPECT_EQ (countMarksAt (image, centre, c.radius + 7.5f), 5) << "major marks " << c.width << "x" << c.height;
        EXPECT_EQ (countMarksAt (image, centre, c.radius + 10.0f), 0) << "beyond the marks " << c.width << "x" << c.height;
    }
}

TEST (KovLookAndFeel, PointerFollowsSliderPositionAcrossTheRotaryRange)
{
    struct PointerCase { float sliderPos; float angle; };

    KovLookAndFeel lookAndFeel;
    const juce::Point<float> centre { 60.0f, 60.0f };
    constexpr float radius = 48.0f;

    for (auto c : { PointerCase { 0.0f, rotaryStart }, PointerCase { 0.5f, juce::MathConstants<float>::twoPi },
                    PointerCase { 1.0f, rotaryEnd } })
    {
        const auto image = drawKnob (lookAndFeel, 120, 120, c.sliderPos);

        // Where the pointer crosses a circle inside the body: the middle of the
        // stretch drawn in full strength, measured from the expected angle.
        auto sum = 0.0f;
        auto count = 0;

        // Samples 1201 points spanning half a turn on either side of the expected angle at 0.6 of
        // the radius (28.8), keeping only pixels that exactly equal the primary colour.
        for (int i = -600; i <= 600; ++i)
        {
            const auto offset = juce::MathConstants<float>::pi * (float) i / 600.0f;
            const auto p = onDial (centre, c.angle + offset, radius * 0.6f);

            if (pixelAt (image, scale, p.x, p.y) == juce::Colour (lookAndFeel.themes[0].primary))
            {
                sum += offset;
                ++count;
            }
        }

        ASSERT_GT (count, 0) << c.sliderPos;
        // A mean offset under 0.01 radians means the solid stretch of the pointer is centred on
        // the expected angle, not merely near it.
        EXPECT_LT (std::abs (sum / (float) count), 0.01f) << c.sliderPos;

        // The pointer lies on the line of a major mark at either end and in the middle.
        const auto mark = onDial (centre, c.angle, radius + 7.5f);
        // The pointer's angle at 0, 0.5 and 1 also has to cross a major mark at radius + 7.5, so
        // the mark and pointer angles must agree at both ends and in the middle.
        EXPECT_GT (pixelAt (image, scale, mark.x, mark.y).getAlpha(), 150) << c.sliderPos;
    }
}

TEST (KovLookAndFeel, KnobBodyIsFixedWhileMarksAndPointerFollowTheTheme)
{
    struct ThemeCase { int index; juce::uint32 primary; };

    KovLookAndFeel lookAndFeel;
    const juce::Point<float> centre { 60.0f, 60.0f };

    // One object through all the themes, as the panel switches them.
    for (auto c : { ThemeCase { 0, 0xffe4f1f3 }, ThemeCase { 2, 0xfff2e9e2 }, ThemeCase { 1, 0xffefece6 } })
    {
        lookAndFeel.themeIndex = c.index;
        const auto image = drawKnob (lookAndFeel, 120, 120, 0.5f);
        const juce::Colour primary (c.primary);

        // (60, 84) lies 24 below the centre, inside the body and away from the pointer, which
        // points straight up at 0.5, so it must show the fixed knob face in every theme.
        EXPECT_EQ (hex (pixelAt (image, scale, 60.0f, 84.0f)), hex (juce::Colour (0xff171412))) << "body " << c.index;
        // (60, 36) lies 24 above the centre, on the upward pointer.
        EXPECT_EQ (hex (pixelAt (image, scale, 60.0f, 36.0f)), hex (primary)) << "pointer " << c.index;
        EXPECT_EQ (hex (pixelAt (image, scale, 60.0f, 60.0f)), hex (primary)) << "centre dot " << c.index;

        // The outline's inner half lies over the body.
        const auto outline = onDial (centre, 1.0f, 47.7f);
        EXPECT_LE (colourDistance (pixelAt (image, scale, outline.x, outline.y),
                                   juce::Colour (0xff171412).overlaidWith (primary.withAlpha (0.9f))), 2) << "outline " << c.index;

        // 54 is radius + 6, inside the major mark at the start of the range, which keeps primary's
        // colour at about 0.9 alpha.
        const auto major = onDial (centre, rotaryStart, 54.0f);
        const auto majorPixel = pixelAt (image, scale, major.x, major.y);
        EXPECT_LE (rgbDistance (majorPixel, primary), 2) << "major mark " << c.index;
        EXPECT_NEAR (majorPixel.getFloatAlpha(), 0.9f, 0.02f) << "major mark " << c.index;
    }
}

TEST (KovLookAndFeel, SwitchIsFilledWhenOnAndOutlinedWhenOff)
{
    struct SwitchCase { int theme; bool on; juce::uint32 edge; juce::uint32 text; bool filled; };

    KovLookAndFeel lookAndFeel;
    juce::ToggleButton button ("SYNC");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 40, 14);

    // Covers an on switch filled with the MON edge colour and an off switch in CYN left
    // transparent inside its edge.
    for (auto c : { SwitchCase { 1, true, 0xffefece6, 0xff100e0d, true },
                    SwitchCase { 0, false, 0xff36403f, 0xff8ca3a6, false } })
    {
        lookAndFeel.themeIndex = c.theme;
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = render (button, scale);
        const juce::Colour edge (c.edge), text (c.text);

        // Points 0.1 inside each of the four sides must be exactly the edge colour.
        for (auto p : { juce::Point<float> (0.1f, 7.0f), juce::Point<float> (39.9f, 7.0f),
                        juce::Point<float> (20.0f, 0.1f), juce::Point<float> (20.0f, 13.9f) })
            EXPECT_EQ (hex (pixelAt (image, scale, p.x, p.y)), hex (edge)) << c.theme << " edge at " << p.toString();

        // Inside the edge there is only the background (the fill, or nothing) and the text.
        const auto background = c.filled ? edge : juce::Colours::transparentBlack;
        juce::Rectangle<int> textBounds;
        auto fullStrengthText = false;
        auto strayPixels = 0;

        // Skips scale + 1 pixels at each border so the edge itself and its anti-aliased inner rim
        // are not taken for text.
        for (int y = (int) scale + 1; y < image.getHeight() - (int) scale - 1; ++y)
        {
            for (int x = (int) scale + 1; x < image.getWidth() - (int) scale - 1; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                // Anything that is not the plain background is counted as text when finding the
                // text's bounds.
                if (pixel == background)
                    continue;

                textBounds = textBounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                  : textBounds.getUnion ({ x, y, 1, 1 });
                fullStrengthText = fullStrengthText || pixel == text;

                // Unfilled, text pixels are the text colour at some coverage; filled, they lie
                // between. The faintest edge pixels are too coarse to tell their colour.
                if (! c.filled && pixel.getAlpha() >= 64 && rgbDistance (pixel, text) > 3)
                    ++strayPixels;
            }
        }

        EXPECT_TRUE (fullStrengthText) << c.theme;
        EXPECT_EQ (strayPixels, 0) << c.theme;
        // Bounds are divided by scale to compare with the 40 by 14 button: the text must be
        // centred within one unit and about 0.75 of 7.5 tall.
        EXPECT_NEAR ((float) textBounds.getCentreX() / scale, 20.0f, 1.0f) << c.theme;
        EXPECT_NEAR ((float) textBounds.getCentreY() / scale, 7.0f, 1.0f) << c.theme;
        EXPECT_NEAR ((float) textBounds.getHeight() / scale, 7.5f * 0.75f, 1.5f) << "cap height " << c.theme;
    }

    // Detaches the look and feel before either object is destroyed, so the button keeps no pointer
    // to it.
    button.setLookAndFeel (nullptr);
}

TEST (KovLookAndFeel, CurrentThemeStaysInsideTheTable)
{
    struct IndexCase { int themeIndex; size_t entry; };

    KovLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.themeIndex, 0);

    // Index 3 maps to the last entry and -1 to the first, so out-of-range indices are clamped to
    // the three-entry table, not wrapped.
    for (auto c : { IndexCase { 0, 0 }, IndexCase { 1, 1 }, IndexCase { 2, 2 }, IndexCase { 3, 2 }, IndexCase { -1, 0 } })
    {
        lookAndFeel.themeIndex = c.themeIndex;
        // Compares addresses, so currentTheme must return a reference into the table itself, not a
        // copy.
        EXPECT_EQ (&lookAndFeel.currentTheme(), &lookAndFeel.themes[c.entry]) << c.themeIndex;
    }

    EXPECT_STREQ (lookAndFeel.themes[0].name, "CYN");
    EXPECT_STREQ (lookAndFeel.themes[1].name, "MON");
    EXPECT_STREQ (lookAndFeel.themes[2].name, "RED");
}

// Every fixed and themed colour against its designed value, written out here rather
// than taken from the code, so that a mistyped digit in the code shows.
TEST (KovLookAndFeel, PaletteAndThemesHoldTheirDesignedColours)
{
    struct ColourCase { const char* name; juce::Colour actual; juce::uint32 expected; };

    KovLookAndFeel lookAndFeel;
    const auto& cyn = lookAndFeel.themes[0];
    const auto& mon = lookAndFeel.themes[1];
    const auto& red = lookAndFeel.themes[2];

    // The first three colours are fixed and shared by all themes; the rest come from each theme in
    // the table.
    for (const auto& c : { ColourCase { "panelBackground", panelBackground, 0xff100e0d },
                           ColourCase { "scopeBackground", scopeBackground, 0xff0a0908 },
                           ColourCase { "knobFace",        knobFace,        0xff171412 },
                           ColourCase { "CYN primary",     cyn.primary,     0xffe4f1f3 },
                           ColourCase { "CYN secondary",   cyn.secondary,   0xff8ca3a6 },
                           ColourCase { "CYN line",        cyn.line,        0xff36403f },
                           ColourCase { "CYN accent",      cyn.accent,      0xff35c8de },
                           ColourCase { "MON primary",     mon.primary,     0xffefece6 },
                           ColourCase { "MON secondary",   mon.secondary,   0xff9a948b },
                           ColourCase { "MON line",        mon.line,        0xff3e3a35 },
                           ColourCase { "MON accent",      mon.accent,      0xffefece6 },
                           ColourCase { "RED primary",     red.primary,     0xfff2e9e2 },
                           ColourCase { "RED secondary",   red.secondary,   0xffa89a90 },
                           ColourCase { "RED line",        red.line,        0xff443a34 },
                           ColourCase { "RED accent",      red.accent,      0xffe8402a } })
    {
        EXPECT_EQ (hex (c.actual), hex (juce::Colour (c.expected))) << c.name;
    }
}
