#include "CircuitAnimation.h"

#include <cmath>

namespace
{
    // The diagram's layout, in the component's own units.
    struct Diagram
    {
        float signalLineY = 0.72f;     // of the height
        float loopTopY = 0.28f;        // of the height
        float outputInset = 10.0f;     // from the right edge to the output node's centre
        float boxLeft = 0.38f;         // of the width
        float boxWidth = 52.0f;
        int boxHalfHeight = 7;
        float tapX = 0.74f;            // of the width
        float sumX = 48.0f;
        float inputX = 10.0f;
        float nodeRadius = 3.0f;
        float sumRadius = 5.0f;
        float tapRadius = 2.5f;
        float signalThickness = 1.2f;
        float loopThickness = 1.0f;
        float loopGapAboveTap = 3.0f;
        float loopGapAboveSum = 6.0f;  // to the arrow's tip, 1 unit above the summing node
        float arrowHalfWidth = 3.5f;
        float arrowLength = 5.0f;
        int labelGap = 7;              // from the signal line to the top of a node's label
        int labelHeight = 8;
        juce::Rectangle<int> inputLabel { 2, 0, 20, 0 };
        int outputLabelWidth = 24;
        float fontHeight = 7.0f;
        float nodeAlpha = 0.9f;
        float boxAlpha = 0.9f;
    };

    struct Dots
    {
        float spacing = 7.0f;          // along the loop, between neighbouring dots
        float leadRadius = 1.8f;
        float trailingRadiusScale = 0.7f;
        float fadePerDot = 0.24f;
    };

    struct Brightness
    {
        float gain = 1.4f;
        float floor = 0.3f;
        float dotGain = 1.6f;
        float dotFloor = 0.12f;
    };

    constexpr int timerHz = 60;
    constexpr double longestTickSeconds = 0.1;   // a stall moves the dots on by no more
    constexpr double shortestLoopSeconds = 0.02;

    const Diagram diagram;
    constexpr Dots dots;
    constexpr Brightness brightness;

    // Limits to [floor, 1]; a NaN meter counts as full scale rather than poisoning the colour.
    float limitAlpha (float value, float floor) noexcept
    {
        return value < floor ? floor : std::min (1.0f, value);
    }

    float lineAlpha (float meter) noexcept
    {
        return limitAlpha (brightness.gain * meter + brightness.floor, brightness.floor);
    }
}

CircuitAnimation::CircuitAnimation (OrvDelayProcessor& p, KovLookAndFeel& lf, MillisecondClock c)
    : processor (p),
      lookAndFeel (lf),
      clock (std::move (c))
{
    setInterceptsMouseClicks (false, false);
    lastTickMs = (std::int64_t) clock();
    startTimerHz (timerHz);
}

CircuitAnimation::~CircuitAnimation() = default;

void CircuitAnimation::timerCallback()
{
    // The counter wraps after 2^32 ms; a reading below the last one counts as no time.
    const auto now = (std::int64_t) clock();
    const auto elapsed = juce::jlimit (0.0, longestTickSeconds, (double) (now - lastTickMs) * 0.001);
    lastTickMs = now;

    // The time is NaN for a moment while a host sends NaN from two threads at once;
    // the dots then keep the pace they had.
    const auto timeMs = (double) processor.apvts.getRawParameterValue ("time")->load();

    if (std::isfinite (timeMs))
        loopSeconds = juce::jmax (0.001 * timeMs, shortestLoopSeconds);

    phase = std::fmod (phase + elapsed / loopSeconds, 1.0);

    repaint();
}

std::array<juce::Point<float>, CircuitAnimation::numDots> CircuitAnimation::dotCentres (float width, float height,
                                                                                      double phase)
{
    const auto yM = diagram.signalLineY * height;
    const auto yT = diagram.loopTopY * height;
    const auto xT = diagram.tapX * width;
    const auto xS = diagram.sumX;

    const std::array<juce::Point<float>, 4> corners {{ { xT, yM }, { xT, yT }, { xS, yT }, { xS, yM - diagram.loopGapAboveSum } }};
    std::array<float, 3> lengths;
    auto loopLength = 0.0f;

    for (size_t k = 0; k < lengths.size(); ++k)
    {
        lengths[k] = std::hypot (corners[k + 1].x - corners[k].x, corners[k + 1].y - corners[k].y);
        loopLength += lengths[k];
    }

    std::array<juce::Point<float>, numDots> centres;

    for (int i = 0; i < numDots; ++i)
    {
        auto distance = (float) phase * loopLength - dots.spacing * (float) i;

        while (distance < 0.0f)
            distance += loopLength;

        // Rounding may leave the distance a hair beyond the loop; the dot then sits at its end.
        auto centre = corners.back();
        auto walked = 0.0f;

        for (size_t k = 0; k < lengths.size(); ++k)
        {
            if (walked + lengths[k] >= distance)
            {
                const auto t = (distance - walked) / juce::jmax (lengths[k], 1.0f);
                centre = { corners[k].x + (corners[k + 1].x - corners[k].x) * t,
                           corners[k].y + (corners[k + 1].y - corners[k].y) * t };
                break;
            }

            walked += lengths[k];
        }

        centres[(size_t) i] = centre;
    }

    return centres;
}

void CircuitAnimation::paint (juce::Graphics& g)
{
    const auto aIn = lineAlpha (processor.inputLevel.load());
    const auto wet = processor.wetLevel.load();
    const auto aWet = lineAlpha (wet);
    const auto aOut = lineAlpha (processor.outputLevel.load());
    const auto dotStrength = limitAlpha (brightness.dotGain * wet, brightness.dotFloor);

    const auto& theme = lookAndFeel.currentTheme();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    const auto yM = diagram.signalLineY * height;
    const auto yT = diagram.loopTopY * height;
    const auto xO = width - diagram.outputInset;
    const auto xB = diagram.boxLeft * width;
    const auto xR = xB + diagram.boxWidth;
    const auto xT = diagram.tapX * width;
    const auto xS = diagram.sumX;
    const auto labelTop = (int) yM + diagram.labelGap;

    const auto circle = [] (float cx, float cy, float r) { return juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r); };
    const auto text = [&g] (const char* s, juce::Rectangle<int> area) { g.drawText (s, area, juce::Justification::centred, true); };

    // The two end nodes and their labels.
    g.setColour (theme.secondary.withAlpha (diagram.nodeAlpha));
    g.setFont (lookAndFeel.monoFont (diagram.fontHeight));
    g.drawEllipse (circle (diagram.inputX, yM, diagram.nodeRadius), 1.0f);
    text ("IN", diagram.inputLabel.withY (labelTop).withHeight (diagram.labelHeight));
    g.drawEllipse (circle (xO, yM, diagram.nodeRadius), 1.0f);
    text ("OUT", { (int) xO - diagram.outputLabelWidth / 2, labelTop, diagram.outputLabelWidth, diagram.labelHeight });

    // The signal line, each stretch as bright as the meter of its signal.
    const auto signalLine = [&] (float alpha, float x1, float x2)
    {
        g.setColour (theme.primary.withAlpha (alpha));
        g.drawLine (x1, yM, x2, yM, diagram.signalThickness);
    };

    signalLine (aIn, diagram.inputX + diagram.nodeRadius, xS - diagram.sumRadius);
    signalLine (aIn, xS + diagram.sumRadius, xB);
    signalLine (aWet, xR, xT);
    signalLine (aOut, xT, xO - diagram.nodeRadius);

    g.setColour (theme.secondary);
    g.drawEllipse (circle (xS, yM, diagram.sumRadius), 1.0f);
    const auto sumSize = (int) (2.0f * diagram.sumRadius);
    text ("+", { (int) xS - sumSize / 2, (int) yM - sumSize / 2, sumSize, sumSize });

    g.setColour (theme.primary.withAlpha (diagram.boxAlpha));
    const juce::Rectangle<int> box { (int) xB, (int) yM - diagram.boxHalfHeight, (int) (xR - xB), 2 * diagram.boxHalfHeight };
    g.drawRect (box);
    g.setFont (lookAndFeel.monoFont (diagram.fontHeight));
    text ("DELAY", box);

    // The tap and the feedback loop back into the summing node.
    g.setColour (theme.primary.withAlpha (aWet));
    g.fillEllipse (circle (xT, yM, diagram.tapRadius));
    g.drawLine (xT, yM - diagram.loopGapAboveTap, xT, yT, diagram.loopThickness);
    g.drawLine (xT, yT, xS, yT, diagram.loopThickness);
    g.drawLine (xS, yT, xS, yM - diagram.loopGapAboveSum, diagram.loopThickness);

    const auto arrowTip = yM - diagram.loopGapAboveSum;
    juce::Path arrow;
    arrow.addTriangle (xS - diagram.arrowHalfWidth, arrowTip - diagram.arrowLength,
                       xS + diagram.arrowHalfWidth, arrowTip - diagram.arrowLength,
                       xS, arrowTip);
    g.fillPath (arrow);

    const auto centres = dotCentres (width, height, phase);

    for (int i = 0; i < numDots; ++i)
    {
        const auto radius = i == 0 ? dots.leadRadius : dots.leadRadius * dots.trailingRadiusScale;
        g.setColour (theme.accent.withAlpha ((1.0f - dots.fadePerDot * (float) i) * dotStrength));
        g.fillEllipse (circle (centres[(size_t) i].x, centres[(size_t) i].y, radius));
    }
}
