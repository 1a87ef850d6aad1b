#include "OrvastinePanel.h"
#include "ValueReadout.h"

bool OrvastinePanel::isSyncOn() const noexcept
{
    return processor.apvts.getRawParameterValue ("sync")->load() > 0.5f;
}

// The time knob's mode follows "sync" as it is now, not the parameter the knob
// happens to be attached to, so a read-out is never stale after a rebind.
void OrvastinePanel::updateValueText (int index)
{
    valueTexts[(size_t) index] = formatValueText (index, knobs[(size_t) index].getValue(), isSyncOn());
}

// May run on any thread, the audio thread included: it only posts the rebind to
// the message thread, which reads "sync" itself when the rebind runs.
void OrvastinePanel::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != "sync")
        return;

    juce::MessageManager::callAsync ([panel = selfPointer]
    {
        if (panel != nullptr)
            panel->rebindTimeKnob();
    });
}

void OrvastinePanel::rebindTimeKnob()
{
    const juce::String paramID = isSyncOn() ? "division" : "time";
    auto& knob = knobs[timeKnobIndex];
    auto& attachment = attachments[timeKnobIndex];

    // The old link lets go of the knob before the new one takes it.
    attachment.reset();
    attachment = std::make_unique<ControlAttachment> (*processor.apvts.getParameter (paramID), knob);

    setDoubleClickDefault (knob, paramID);
    updateValueText (timeKnobIndex);
    repaint();
}
