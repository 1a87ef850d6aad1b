#pragma once

#include "KovLookAndFeel.h"
#include "processor/OrvDelayProcessor.h"

#include <array>
#include <cstdint>
#include <functional>

// The signal-flow diagram of the delay: input, summing node, delay box, tap and
// output, with dots running around the feedback loop once per delay time and
// brightness that follows the processor's level meters.
class CircuitAnimation final : public juce::Component,
                               private juce::Timer
{
public:
    // Reads a free-running millisecond counter that wraps after 2^32 ms.
    using MillisecondClock = std::function<juce::uint32()>;

    CircuitAnimation (OrvDelayProcessor&, KovLookAndFeel&,
                      MillisecondClock clock = juce::Time::getMillisecondCounter);
    ~CircuitAnimation() override;

    void paint (juce::Graphics&) override;

private:
    friend struct CircuitAnimationTestAccess;

    static constexpr int numDots = 4;

    void timerCallback() override;

    // Where the dots sit on the feedback loop of a diagram of the given size.
    static std::array<juce::Point<float>, numDots> dotCentres (float width, float height, double phase);

    OrvDelayProcessor& processor;
    KovLookAndFeel& lookAndFeel;
    MillisecondClock clock;
    double phase = 0.0;
    double loopSeconds = 1.0;   // once round the loop, as last worked out
    std::int64_t lastTickMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitAnimation)
};
