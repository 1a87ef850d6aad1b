/*
 * Forwards to CircuitAnimation's private timer step, phase, last tick time and dot layout, so
 * tests can set the phase, tick by hand and check where dots go.
 */
#pragma once

#include "editor/CircuitAnimation.h"

// Lets tests reach the display's private steps and state.
struct CircuitAnimationTestAccess
{
    static void tick (CircuitAnimation& c) { c.timerCallback(); }
    static double& phase (CircuitAnimation& c) { return c.phase; }
    static std::int64_t lastTickMs (const CircuitAnimation& c) { return c.lastTickMs; }
    static auto dotCentres (const CircuitAnimation& c) { return CircuitAnimation::dotCentres ((float) c.getWidth(), (float) c.getHeight(), c.phase); }
};
