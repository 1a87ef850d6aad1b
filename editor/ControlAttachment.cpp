#include "ControlAttachment.h"

#include <cmath>

ControlAttachment::ControlAttachment (juce::RangedAudioParameter& parameter, juce::Slider& knob)
    : slider (&knob),
      button (nullptr),
      attachment (parameter, [this] (float newValue) { show (newValue); })
{
    knob.valueFromTextFunction = [&parameter] (const juce::String& text)
    {
        return (double) parameter.convertFrom0to1 (parameter.getValueForText (text));
    };
    knob.textFromValueFunction = [&parameter] (double value)
    {
        return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
    };
    knob.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The knob travels the parameter's own range: its skew, steps and snapping.
    const auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> knobRange { (double) range.start,
                                                (double) range.end,
                                                [range] (double, double, double proportion)
                                                {
                                                    return (double) range.convertFrom0to1 ((float) proportion);
                                                },
                                                [range] (double, double, double value)
                                                {
                                                    return (double) range.convertTo0to1 ((float) value);
                                                },
                                                [range] (double, double, double value)
                                                {
                                                    return (double) range.snapToLegalValue ((float) value);
                                                } };
    knobRange.interval = range.interval;
    knobRange.skew = range.skew;
    knobRange.symmetricSkew = range.symmetricSkew;
    knob.setNormalisableRange (knobRange);

    attachment.sendInitialUpdate();
    knob.addListener (this);
}

ControlAttachment::ControlAttachment (juce::RangedAudioParameter& parameter, juce::Button& toggle)
    : slider (nullptr),
      button (&toggle),
      attachment (parameter, [this] (float newValue) { show (newValue); })
{
    attachment.sendInitialUpdate();
    toggle.addListener (this);
}

// A knob can be let go of during a drag: when the time knob is rebound, or when the
// editor closes. The gesture it began then ends here, on the parameter it began on,
// so that a host in touch or latch mode does not keep that parameter marked.
ControlAttachment::~ControlAttachment()
{
    if (slider != nullptr)
        slider->removeListener (this);
    else
        button->removeListener (this);

    if (gestureOpen)
        attachment.endGesture();
}

void ControlAttachment::show (float newValue)
{
    if (std::isnan (newValue))
        return;

    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);

    if (slider != nullptr)
        slider->setValue (newValue, juce::sendNotificationSync);
    else
        button->setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void ControlAttachment::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture ((float) slider->getValue());
}

void ControlAttachment::sliderDragStarted (juce::Slider*)
{
    if (! gestureOpen)
        attachment.beginGesture();

    gestureOpen = true;
}

// A drag that began before the knob was rebound to this parameter ended its gesture
// on the parameter it began on; no end goes to this one.
void ControlAttachment::sliderDragEnded (juce::Slider*)
{
    if (gestureOpen)
        attachment.endGesture();

    gestureOpen = false;
}

void ControlAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button->getToggleState() ? 1.0f : 0.0f);
}
