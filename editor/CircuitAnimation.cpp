#include "CircuitAnimation.h"

CircuitAnimation::CircuitAnimation (OrvDelayProcessor& p, KovLookAndFeel& lf, MillisecondClock c)
    : processor (p), lookAndFeel (lf), clock (std::move (c))
{
}

CircuitAnimation::~CircuitAnimation() = default;

void CircuitAnimation::paint (juce::Graphics&) {}
void CircuitAnimation::timerCallback() {}

std::array<juce::Point<float>, CircuitAnimation::numDots> CircuitAnimation::dotCentres (float, float, double)
{
    return {};
}
