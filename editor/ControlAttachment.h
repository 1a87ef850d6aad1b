#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a knob or a switch and a parameter in step both ways, as the framework's
// slider and button attachments do, with one difference: a value that is not a
// number never reaches the control. The processor puts a parameter that is sent NaN
// back to its last value, but the framework first passes the number it was sent to
// every listener of the parameter. A slider handed NaN would notify itself without
// end through its value object, since NaN never equals itself, and a switch would
// show "off".
class ControlAttachment final : private juce::Slider::Listener,
                                private juce::Button::Listener
{
public:
    ControlAttachment (juce::RangedAudioParameter&, juce::Slider&);
    ControlAttachment (juce::RangedAudioParameter&, juce::Button&);
    ~ControlAttachment() override;

private:
    void show (float newValue);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    // Exactly one of the two is set.
    juce::Slider* const slider;
    juce::Button* const button;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;
    bool gestureOpen = false;   // a drag began a gesture on the parameter that has not ended

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlAttachment)
};
