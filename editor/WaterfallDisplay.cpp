#include "WaterfallDisplay.h"

WaterfallDisplay::WaterfallDisplay (OrvDelayProcessor& p, KovLookAndFeel& lf)
    : processor (p), waveform (&p.waveform), lookAndFeel (lf)
{
}

WaterfallDisplay::~WaterfallDisplay() = default;

void WaterfallDisplay::paint (juce::Graphics&) {}
void WaterfallDisplay::timerCallback() {}
bool WaterfallDisplay::advance (bool) { return false; }
std::uint64_t WaterfallDisplay::samplesPerRow() const { return 2000; }
void WaterfallDisplay::pushRow (const float*, std::uint64_t) {}
