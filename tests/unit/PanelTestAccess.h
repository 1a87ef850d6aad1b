/*
 * Static helpers give tests direct references to the panel's four knobs, its per-knob value
 * strings, the sync toggle and the two display children. They also let tests run the panel's
 * value-text refresh and its parameter-change callback on demand.
 */
#pragma once

#include "editor/OrvastinePanel.h"

// Lets tests reach the panel's controls and read-outs without widening its interface.
struct OrvastinePanelTestAccess
{
    static juce::Slider& knob (OrvastinePanel& p, int index) { return p.knobs[(size_t) index]; }
    static juce::String& valueText (OrvastinePanel& p, int index) { return p.valueTexts[(size_t) index]; }
    static void updateValueText (OrvastinePanel& p, int index) { p.updateValueText (index); }
    static juce::ToggleButton& syncButton (OrvastinePanel& p) { return p.syncButton; }
    static WaterfallDisplay* waterfall (OrvastinePanel& p) { return p.waterfall.get(); }
    static CircuitAnimation* circuit (OrvastinePanel& p) { return p.circuit.get(); }

    static void notify (OrvastinePanel& p, const juce::String& parameterID)
    {
        // Calls through the listener base class, so the panel's override runs as the value tree
        // would run it. The tests vary only the ID, so the value passed is a fixed 1.0.
        static_cast<juce::AudioProcessorValueTreeState::Listener&> (p).parameterChanged (parameterID, 1.0f);
    }
};
