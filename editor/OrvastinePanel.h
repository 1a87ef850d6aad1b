#pragma once

#include "CircuitAnimation.h"
#include "ControlAttachment.h"
#include "KovLookAndFeel.h"
#include "PanelLayout.h"
#include "WaterfallDisplay.h"
#include "processor/OrvDelayProcessor.h"

#include <array>
#include <memory>

// The editor's whole control surface at its logical size of 680 x 420: four
// knobs with their read-outs, the "SYNC" switch, the waterfall and the circuit
// animation, the header with the theme swatches, the indicator strip and the
// info lines. The editor scales it as a whole.
class OrvastinePanel final : public juce::Component,
                             private juce::AudioProcessorValueTreeState::Listener
{
public:
    OrvastinePanel (OrvDelayProcessor&, KovLookAndFeel&);
    ~OrvastinePanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows theme index (limited to the themes there are) and stores it in the
    // saved state, so the next editor opens with it.
    void setTheme (int index);

private:
    friend struct OrvastinePanelTestAccess;

    void updateValueText (int index);
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void rebindTimeKnob();
    void setDoubleClickDefault (juce::Slider&, const juce::String& paramID);
    bool isSyncOn() const noexcept;

    // Made before the "sync" listener is registered: the first safe pointer to a
    // component creates its shared weak-reference record, which must not happen
    // on the audio thread while the message thread does the same.
    const juce::Component::SafePointer<OrvastinePanel> selfPointer { this };

    OrvDelayProcessor& processor;
    KovLookAndFeel& lookAndFeel;

    std::array<juce::Slider, numKnobs> knobs;
    std::array<juce::String, numKnobs> valueTexts;
    std::array<std::unique_ptr<ControlAttachment>, numKnobs> attachments;
    juce::ToggleButton syncButton { "SYNC" };
    std::unique_ptr<ControlAttachment> syncAttachment;
    std::unique_ptr<WaterfallDisplay> waterfall;
    std::unique_ptr<CircuitAnimation> circuit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvastinePanel)
};
