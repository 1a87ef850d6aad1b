/*
 * Holds the editor's colour themes and its two embedded typefaces, and draws the knobs and the
 * switch with them. The constructor copies the fixed theme table into the public themes array. It
 * loads each typeface, falling back to a framework typeface when the embedded data can't be read.
 * Each drawing call looks up currentTheme when it runs, so a new themeIndex followed by a repaint
 * draws the knobs and the switch in the new colours.
 */
#include "KovLookAndFeel.h"

#include "FontHelper.h"

#include <BinaryData.h>

namespace
{
    // Each entry gives name, primary, secondary, line and accent, in the order of Theme's fields;
    // the constructor copies the table, so later changes to a look and feel's themes leave it as
    // it is.
    const std::array<Theme, KovLookAndFeel::numThemes> themeTable {{
        { "CYN", juce::Colour (0xffe4f1f3), juce::Colour (0xff8ca3a6), juce::Colour (0xff36403f), juce::Colour (0xff35c8de) },
        { "MON", juce::Colour (0xffefece6), juce::Colour (0xff9a948b), juce::Colour (0xff3e3a35), juce::Colour (0xffefece6) },
        { "RED", juce::Colour (0xfff2e9e2), juce::Colour (0xffa89a90), juce::Colour (0xff443a34), juce::Colour (0xffe8402a) },
    }};

    // The knob's drawing, in units of the area it is given.
    struct KnobGeometry
    {
        // For a 120 x 120 knob area the body's radius is 60 - 12 = 48; for a 68 x 68 area it is 34
        // - 12 = 22.
        float rimInset = 12.0f;           // from half the shorter side to the body's radius
        float radiusForFineMarks = 45.0f; // larger bodies get 40 mark steps instead of 20
        int fineMarkSteps = 40;
        int coarseMarkSteps = 20;
        int minorMarksPerMajor = 4;       // major marks split the scale into four
        float markGap = 3.0f;             // from the body's rim to the inner end of a mark
        float majorMarkLength = 6.0f;
        float minorMarkLength = 3.0f;
        float majorMarkAlpha = 0.9f;
        float minorMarkAlpha = 0.32f;
        float majorMarkThickness = 1.1f;
        float minorMarkThickness = 0.6f;
        float outlineAlpha = 0.9f;
        float outlineThickness = 1.1f;
        float pointerShortfall = 2.0f;    // from the rim to the pointer's tip
        float pointerThickness = 1.6f;
        float centreDotRadius = 2.0f;
    };

    constexpr KnobGeometry knob;

    constexpr float switchFontHeight = 7.5f;

    // The point at the given angle (clockwise from 12 o'clock) and distance from centre.
    juce::Point<float> pointOnDial (juce::Point<float> centre, float angle, float distance) noexcept
    {
        // Screen y grows downward, hence the minus: angle 0 gives the point straight above the
        // centre, and pi / 2 the point to its right.
        return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
    }
}

KovLookAndFeel::KovLookAndFeel()
    : themes (themeTable)
{
    // Each load falls back to the framework's sans-serif or monospaced typeface when the embedded
    // data isn't a readable font.
    titleTypeface = FontHelper::typefaceFromData (BinaryData::SairaCondensedSemiBold_ttf, (size_t) BinaryData::SairaCondensedSemiBold_ttfSize, false);
    monoTypeface  = FontHelper::typefaceFromData (BinaryData::B612MonoRegular_ttf, (size_t) BinaryData::B612MonoRegular_ttfSize, true);
}

KovLookAndFeel::~KovLookAndFeel()
{
    monoTypeface = nullptr;
    titleTypeface = nullptr;
}

juce::Font KovLookAndFeel::titleFont (float height, float kerning) const
{
    return FontHelper::makeFont (titleTypeface, height).withExtraKerningFactor (kerning);
}

juce::Font KovLookAndFeel::monoFont (float height) const
{
    return FontHelper::makeFont (monoTypeface, height);
}

const Theme& KovLookAndFeel::currentTheme() const noexcept
{
    // Its writers keep the index in range; the limit only guards the array.
    return themes[(size_t) juce::jlimit (0, numThemes - 1, themeIndex)];
}

void KovLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider&)
{
    const auto primary = currentTheme().primary;
    const auto w = (float) width;
    const auto h = (float) height;
    const auto radius = juce::jmin (w, h) * 0.5f - knob.rimInset;
    const juce::Point<float> centre { (float) x + w * 0.5f, (float) y + h * 0.5f };

    const auto steps = radius > knob.radiusForFineMarks ? knob.fineMarkSteps : knob.coarseMarkSteps;
    // The count is divided by four: 40 steps give a major mark every 10 and 20 steps every 5, so
    // both scales carry five major marks at 0, 1/4, 1/2, 3/4 and the full sweep.
    const auto stepsPerMajor = steps / knob.minorMarksPerMajor;
    const auto sweep = rotaryEndAngle - rotaryStartAngle;

    // The <= draws steps + 1 marks, so both ends of the sweep get a major mark.
    for (int i = 0; i <= steps; ++i)
    {
        const auto angle = rotaryStartAngle + (float) i * sweep / (float) steps;
        const auto major = i % stepsPerMajor == 0;
        const auto inner = radius + knob.markGap;
        // Marks start markGap beyond the body's rim, so the body filled next never covers them.
        const auto outer = inner + (major ? knob.majorMarkLength : knob.minorMarkLength);

        g.setColour (primary.withAlpha (major ? knob.majorMarkAlpha : knob.minorMarkAlpha));
        g.drawLine (juce::Line<float> (pointOnDial (centre, angle, inner), pointOnDial (centre, angle, outer)),
                    major ? knob.majorMarkThickness : knob.minorMarkThickness);
    }

    const auto body = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (knobFace);
    g.fillEllipse (body);

    g.setColour (primary.withAlpha (knob.outlineAlpha));
    g.drawEllipse (body, knob.outlineThickness);

    // sliderPos runs 0 to 1 over the sweep; with the panel's 1.25 pi to 2.75 pi, a sweep of 1.5
    // pi, a position of 0.5 gives 2 pi, straight up.
    const auto pointerAngle = rotaryStartAngle + sliderPos * sweep;
    g.setColour (primary);
    g.drawLine (juce::Line<float> (centre, pointOnDial (centre, pointerAngle, radius - knob.pointerShortfall)),
                knob.pointerThickness);
    // The centre dot goes last, over the pointer's inner end.
    g.fillEllipse (juce::Rectangle<float> (knob.centreDotRadius * 2.0f, knob.centreDotRadius * 2.0f).withCentre (centre));
}

// When on, the switch is a solid accent block with text in the panel background colour; when off,
// it is an outline in the line colour with secondary text. The highlight and down flags are
// ignored.
void KovLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto& theme = currentTheme();
    const auto bounds = button.getLocalBounds();
    juce::Colour textColour;

    if (button.getToggleState())
    {
        g.setColour (theme.accent);
        g.fillRect (bounds);
        textColour = panelBackground;
    }
    else
    {
        g.setColour (theme.line);
        g.drawRect (bounds, 1);
        textColour = theme.secondary;
    }

    g.setColour (textColour);
    g.setFont (monoFont (switchFontHeight));
    g.drawText (button.getButtonText(), bounds, juce::Justification::centred, true);
}
