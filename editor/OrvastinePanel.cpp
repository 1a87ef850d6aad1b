#include "OrvastinePanel.h"
#include "processor/SavedNumber.h"

#include <cmath>

OrvastinePanel::OrvastinePanel (OrvDelayProcessor& p, KovLookAndFeel& lf)
    : processor (p),
      lookAndFeel (lf)
{
    // A restored state holds the number as text, which may come from anywhere; it
    // is read without the framework's integer or number readers, which overflow on
    // long digits or exponents. Infinity ends at the last theme, NaN gives the first.
    const auto storedTheme = SavedNumber::read (processor.apvts.state.getProperty ("theme", 0));
    lookAndFeel.themeIndex = std::isnan (storedTheme)
                                 ? 0
                                 : static_cast<int> (juce::jlimit (0.0, (double) KovLookAndFeel::numThemes - 1.0, storedTheme));

    // 270 degrees clockwise from half past seven to half past four, through twelve.
    const auto pi = juce::MathConstants<float>::pi;
    const auto rotaryStart = pi * 1.25f;
    const auto rotaryEnd = pi * 2.75f;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& spec = knobSpecs[i];
        auto& knob = knobs[i];

        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRotaryParameters (rotaryStart, rotaryEnd, true);
        addAndMakeVisible (knob);

        attachments[i] = std::make_unique<ControlAttachment> (*processor.apvts.getParameter (spec.paramID), knob);
        setDoubleClickDefault (knob, spec.paramID);

        // Installed after the attachment, so the value it gives the knob is
        // formatted by the call below instead.
        knob.onValueChange = [this, index = (int) i]
        {
            updateValueText (index);
            repaint (knobSpecs[(size_t) index].valueBox.expanded (2));
        };

        updateValueText ((int) i);
    }

    addAndMakeVisible (syncButton);
    syncAttachment = std::make_unique<ControlAttachment> (*processor.apvts.getParameter ("sync"), syncButton);

    processor.apvts.addParameterListener ("sync", this);
    rebindTimeKnob();

    waterfall = std::make_unique<WaterfallDisplay> (processor, lookAndFeel);
    waterfall->onNewRow = [this] { repaint (indicatorStripBounds); };
    addAndMakeVisible (*waterfall);

    circuit = std::make_unique<CircuitAnimation> (processor, lookAndFeel);
    addAndMakeVisible (*circuit);

    setSize (680, 420);
}

// No notification may reach the panel while its members go, so the listener is
// removed first; the members then go in reverse order, displays first, each
// attachment before the control it drives.
OrvastinePanel::~OrvastinePanel()
{
    processor.apvts.removeParameterListener ("sync", this);
}

void OrvastinePanel::resized()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setBounds (knobSpecs[i].knobBounds);

    syncButton.setBounds (syncBounds);

    if (waterfall != nullptr)
        waterfall->setBounds (waterfallBounds);

    if (circuit != nullptr)
        circuit->setBounds (circuitBounds);
}

// A double-click, or a click with Alt held, returns the knob to the parameter's
// default, mapped through the parameter's own range.
void OrvastinePanel::setDoubleClickDefault (juce::Slider& knob, const juce::String& paramID)
{
    const auto range = processor.apvts.getParameterRange (paramID);

    if (auto* parameter = processor.apvts.getParameter (paramID))
        knob.setDoubleClickReturnValue (true, (double) range.convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
}
