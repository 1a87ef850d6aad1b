#pragma once

#include "KovLookAndFeel.h"
#include "OrvastinePanel.h"
#include "processor/OrvDelayProcessor.h"

// The plug-in's window. It shows the 680 x 420 panel scaled as a whole by one
// of six quarter steps from 0.75 to 2, chosen from the window's width.
class OrvDelayEditor final : public juce::AudioProcessorEditor
{
public:
    explicit OrvDelayEditor (OrvDelayProcessor&);
    ~OrvDelayEditor() override;

    void resized() override;

private:
    // The panel draws with the look and feel from its first line on, so the look
    // and feel is built first and goes last.
    KovLookAndFeel lookAndFeel;
    OrvastinePanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvDelayEditor)
};
