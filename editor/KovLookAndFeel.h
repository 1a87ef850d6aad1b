#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The editor's fixed colours, the same in every theme.
inline const juce::Colour panelBackground { 0xff100e0d };
inline const juce::Colour scopeBackground { 0xff0a0908 };
inline const juce::Colour knobFace        { 0xff171412 };

// One colour theme of the editor.
struct Theme
{
    const char* name;
    juce::Colour primary;
    juce::Colour secondary;
    juce::Colour line;
    juce::Colour accent;
};

// The editor's single look and feel: the colour themes, the two embedded
// typefaces with the fonts made from them, and the drawing of the knobs and
// the switch. Everything else is drawn as juce::LookAndFeel_V4 draws it.
class KovLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    static constexpr int numThemes = 3;

    KovLookAndFeel();
    ~KovLookAndFeel() override;

    // The logo's font: Saira Condensed SemiBold.
    juce::Font titleFont (float height, float kerning) const;

    // The font of every other text: B612 Mono Regular.
    juce::Font monoFont (float height) const;

    // The entry of themes at themeIndex.
    const Theme& currentTheme() const noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::array<Theme, numThemes> themes;

    // Index into themes; its writers keep it within 0 .. numThemes - 1.
    int themeIndex = 0;

private:
    juce::Typeface::Ptr titleTypeface;
    juce::Typeface::Ptr monoTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KovLookAndFeel)
};
