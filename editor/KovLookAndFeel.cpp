#include "KovLookAndFeel.h"

KovLookAndFeel::KovLookAndFeel() = default;
KovLookAndFeel::~KovLookAndFeel() = default;

juce::Font KovLookAndFeel::titleFont (float height, float) const { return juce::Font (height); }
juce::Font KovLookAndFeel::monoFont (float height) const { return juce::Font (height); }
const Theme& KovLookAndFeel::currentTheme() const noexcept { return themes[(size_t) themeIndex]; }

void KovLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) {}
void KovLookAndFeel::drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) {}
