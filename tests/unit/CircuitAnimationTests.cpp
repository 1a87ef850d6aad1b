/*
 * Tests the circuit animation by rendering it at four times its size and sampling pixels. Its
 * clock runs through the fixture's now and its phase through the test access. The fixture owns a
 * processor whose meters the tests write directly, a look and feel whose theme they pick, and the
 * animation, which reads both and calls back for the time. Ticks happen only through tickAt, so
 * every phase step follows from the times a case sets. Cases check dot positions, brightness
 * against the meters, phase steps, repeatable painting and label placement.
 */
#include "EditorTestHelpers.h"
#include "CircuitAnimationTestAccess.h"

#include <gtest/gtest.h>

using namespace EditorTestHelpers;

using Access = CircuitAnimationTestAccess;

namespace
{
    // render draws at this scale; the probe points below are given in the component's own units
    // and passed to pixelAt with the same scale.
    constexpr float scale = 4.0f;

    // An animation of the panel's size whose clock the test sets.
    struct CircuitFixture
    {
        // The start time is the clock's reading until the first tickAt. It is 1000 ms unless a
        // case needs a counter near its wrap.
        explicit CircuitFixture (juce::uint32 startMs = 1000)
            : now (startMs)
        {
            // 270 by 60, the size the probe coordinates in these tests are laid out for.
            circuit.setBounds (0, 0, 270, 60);
        }

        void tickAt (juce::uint32 ms)
        {
            now = ms;
            Access::tick (circuit);
        }

        void setMeters (float in, float wet, float out)
        {
            processor.inputLevel = in;
            processor.wetLevel = wet;
            processor.outputLevel = out;
        }

        juce::uint32 now;
        OrvDelayProcessor processor;
        KovLookAndFeel lookAndFeel;
        // Declared last, so the processor and look and feel are built before it and destroyed
        // after it. The lambda reads now through this, so every later tickAt is seen.
        CircuitAnimation circuit { processor, lookAndFeel, [this] { return now; } };
    };
}

TEST (CircuitAnimation, DotsRunFromTheTapAroundTheLoop)
{
    struct DotCase { double phase; std::array<juce::Point<float>, 4> centres; };

    CircuitFixture f;
    // Wet at 1 puts the dots at full strength; the other meters play no part in them.
    f.setMeters (0.0f, 1.0f, 0.0f);
    const auto& theme = f.lookAndFeel.themes[0];

    // Phase 0 puts the lead dot on the tap at (199.8, 43.2) and the others up the left side of the
    // loop. At 0.5 all four run along the top line at y 16.8, 7 units apart.
    for (const auto& c : { DotCase { 0.0, {{ { 199.8f, 43.2f }, { 48.0f, 30.2f }, { 48.0f, 23.2f }, { 48.6f, 16.8f } }} },
                           DotCase { 0.5, {{ { 126.9f, 16.8f }, { 133.9f, 16.8f }, { 140.9f, 16.8f }, { 147.9f, 16.8f } }} } })
    {
        Access::phase (f.circuit) = c.phase;
        const auto centres = Access::dotCentres (f.circuit);
        const auto image = render (f.circuit, scale);

        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (centres[i].x, c.centres[i].x, 0.01f) << "phase " << c.phase << " dot " << i;
            EXPECT_NEAR (centres[i].y, c.centres[i].y, 0.01f) << "phase " << c.phase << " dot " << i;

            // Painted there, over the loop line (or the tap) at full wet level.
            const auto expected = theme.primary.overlaidWith (theme.accent.withAlpha (1.0f - 0.24f * (float) i));
            EXPECT_LE (colourDistance (pixelAt (image, scale, c.centres[i].x, c.centres[i].y), expected), 2)
                << "phase " << c.phase << " dot " << i;
        }
    }
}

TEST (CircuitAnimation, BrightnessFollowsTheMeters)
{
    struct MeterCase { float in, wet, out; float aIn, aWet, aOut, dots; };

    CircuitFixture f;
    Access::phase (f.circuit) = 0.5;  // the dots on the top line, away from the tap
    const auto& theme = f.lookAndFeel.themes[0];
    const auto p = theme.primary;

    // The expected line alphas fit 0.3 + 1.4 times the meter, capped at 1: 0.25 gives 0.65, 0.1
    // gives 0.44, 0.625 gives 1.175 and 3 gives 4.5, both capped to 1. At zero, lines keep 0.3 and
    // dots 0.12.
    for (auto c : { MeterCase { 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.3f, 0.12f },
                    MeterCase { 0.25f, 0.1f, 0.0f, 0.65f, 0.44f, 0.3f, 0.16f },
                    MeterCase { 0.5f, 0.625f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f } })
    {
        f.setMeters (c.in, c.wet, c.out);
        const auto image = render (f.circuit, scale);

        struct Probe { const char* what; float x, y; juce::Colour expected; };

        // Lines before the box follow the input meter; the delayed line, tap and loop follow wet;
        // the output line follows out. The box and the nodes keep fixed colours whatever the
        // meters.
        const Probe probes[] = {
            { "input line", 30.0f, 43.2f, p.withAlpha (c.aIn) },
            { "line into the box", 75.0f, 43.2f, p.withAlpha (c.aIn) },
            { "delayed line", 175.0f, 43.2f, p.withAlpha (c.aWet) },
            { "output line", 230.0f, 43.2f, p.withAlpha (c.aOut) },
            { "tap", 199.8f, 41.6f, p.withAlpha (c.aWet) },
            { "loop up", 199.8f, 30.0f, p.withAlpha (c.aWet) },
            { "loop top", 100.0f, 16.8f, p.withAlpha (c.aWet) },
            { "loop down", 48.0f, 25.0f, p.withAlpha (c.aWet) },
            { "arrow", 46.0f, 33.0f, p.withAlpha (c.aWet) },
            { "delay box", 102.5f, 40.0f, p.withAlpha (0.9f) },
            { "summing node", 43.2f, 43.2f, theme.secondary },
            { "input node", 7.2f, 43.2f, theme.secondary.withAlpha (0.9f) },
            { "output node", 262.8f, 43.2f, theme.secondary.withAlpha (0.9f) },
        };

        for (const auto& probe : probes)
            EXPECT_LE (colourDistance (pixelAt (image, scale, probe.x, probe.y), probe.expected), 2)
                << probe.what << " at meters " << c.in << " " << c.wet << " " << c.out;

        // Each dot over the loop line, fading by 0.24 of the lead's strength per place.
        const auto centres = Access::dotCentres (f.circuit);

        for (size_t i = 0; i < 4; ++i)
        {
            // Each dot is laid over the loop line, which is itself drawn at the wet alpha.
            const auto expected = p.withAlpha (c.aWet).overlaidWith (theme.accent.withAlpha ((1.0f - 0.24f * (float) i) * c.dots));
            EXPECT_LE (colourDistance (pixelAt (image, scale, centres[i].x, centres[i].y), expected), 2)
                << "dot " << i << " at wet " << c.wet;
        }
    }
}

TEST (CircuitAnimation, TickAdvancesByElapsedTimeOverLoopTime)
{
    struct TickCase { const char* name; float timeMs; bool sync; juce::uint32 start, now; double phaseBefore, phaseAfter; };

    // Traced: 250 ms elapsed is capped at 100, giving 100 / 500 = 0.2. A 10 ms time is raised to
    // 20 ms, so 16 / 20 = 0.8, and from 0.5 that gives 1.3, wrapping to 0.3. Sync adds 100 / 500 =
    // 0.2 whatever division 18 is. A reading that steps back or wraps leaves the phase alone.
    for (auto c : { TickCase { "a stall counts as 100 ms", 500.0f, false, 1000, 1250, 0.0, 0.2 },
                    TickCase { "shortest loop is 20 ms", 10.0f, false, 1000, 1016, 0.0, 0.8 },
                    TickCase { "wraps past the loop's end", 10.0f, false, 1000, 1016, 0.5, 0.3 },
                    TickCase { "sync leaves the speed to time", 500.0f, true, 1000, 1100, 0.1, 0.3 },
                    TickCase { "counter stepped back", 500.0f, false, 5000, 4000, 0.3, 0.3 },
                    TickCase { "counter wrapped", 500.0f, false, 0xffffff00u, 0x10u, 0.3, 0.3 } })
    {
        CircuitFixture f (c.start);
        setParameter (f.processor, "time", c.timeMs);
        setParameter (f.processor, "sync", c.sync ? 1.0f : 0.0f);
        setParameter (f.processor, "division", 18.0f);
        Access::phase (f.circuit) = c.phaseBefore;

        f.tickAt (c.now);

        EXPECT_NEAR (Access::phase (f.circuit), c.phaseAfter, 1.0e-6) << c.name;
        // Every tick stores its reading, even one that did not move the phase.
        EXPECT_EQ (Access::lastTickMs (f.circuit), (std::int64_t) c.now) << c.name;
    }
}

TEST (CircuitAnimation, TicksAfterACounterStepBackStartFromTheNewReading)
{
    // The counter starts near its top, so the first tick reads a value that wrapped past zero.
    CircuitFixture f (0xffffff00u);
    setParameter (f.processor, "time", 500.0f);

    f.tickAt (0x10u);
    // The wrapped reading moves nothing but becomes the new base, so the next 50 ms gives 50 / 500
    // = 0.1.
    EXPECT_EQ (Access::phase (f.circuit), 0.0);

    f.tickAt (0x10u + 50);
    EXPECT_NEAR (Access::phase (f.circuit), 0.1, 1.0e-9);

    // Changing the division while synced leaves the speed alone; changing time does not.
    setParameter (f.processor, "sync", 1.0f);
    setParameter (f.processor, "division", 0.0f);
    // 50 ms more at the 500 ms time adds 0.1, reaching 0.2, even though the division changed.
    f.tickAt (0x10u + 100);
    EXPECT_NEAR (Access::phase (f.circuit), 0.2, 1.0e-6);

    setParameter (f.processor, "time", 1000.0f);
    // 50 ms over the new 1000 ms time adds 0.05, reaching 0.25.
    f.tickAt (0x10u + 150);
    EXPECT_NEAR (Access::phase (f.circuit), 0.25, 1.0e-6);
}

TEST (CircuitAnimation, PaintDependsOnlyOnPhaseMetersAndTheme)
{
    CircuitFixture f;
    f.setMeters (0.2f, 0.3f, 0.4f);
    Access::phase (f.circuit) = 0.37;

    const auto first = render (f.circuit, scale);
    // Two renders of unchanged state must match pixel for pixel.
    const auto second = render (f.circuit, scale);

    auto differing = 0;
    auto drawn = 0;

    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
            drawn += first.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
    // More than 1000 visible pixels keeps a blank image from passing the comparison above.
    EXPECT_GT (drawn, 1000);

    // No background: the corners stay transparent for the panel beneath to show.
    EXPECT_EQ (first.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (first.getPixelAt (first.getWidth() - 1, first.getHeight() - 1).getAlpha(), 0);

    // A change of theme shows at the next paint.
    f.lookAndFeel.themeIndex = 2;
    // Only themeIndex was written, with no repaint call; the next render must already use it.
    const auto red = render (f.circuit, scale);
    EXPECT_LE (rgbDistance (pixelAt (red, scale, 102.5f, 40.0f), f.lookAndFeel.themes[2].primary), 2);
}

TEST (CircuitAnimation, LabelsAreCentredInTheirRectangles)
{
    struct LabelCase { const char* text; juce::Rectangle<float> area; float minWidth; };

    CircuitFixture f;
    // Rendered with the fixture's default meters and phase.
    const auto image = render (f.circuit, scale);

    // "DELAY" is measured inside the box's outline.
    for (auto c : { LabelCase { "IN", { 2.0f, 50.0f, 20.0f, 8.0f }, 4.0f },
                    LabelCase { "OUT", { 248.0f, 50.0f, 24.0f, 8.0f }, 8.0f },
                    LabelCase { "DELAY", { 103.0f, 37.0f, 50.0f, 12.0f }, 15.0f } })
    {
        juce::Rectangle<float> lit;

        // Scans the area in steps of one pixel (1 / scale units), growing the bounding box of
        // every pixel with alpha above 128.
        for (auto y = c.area.getY(); y < c.area.getBottom(); y += 1.0f / scale)
            for (auto x = c.area.getX(); x < c.area.getRight(); x += 1.0f / scale)
                if (pixelAt (image, scale, x, y).getAlpha() > 128)
                    lit = lit.isEmpty() ? juce::Rectangle<float> (x, y, 1.0f / scale, 1.0f / scale)
                                        : lit.getUnion ({ x, y, 1.0f / scale, 1.0f / scale });

        // The minimum width rules out a stray speck; the centre must lie within 1 unit of the
        // area's centre on both axes.
        EXPECT_GT (lit.getWidth(), c.minWidth) << c.text;
        EXPECT_NEAR (lit.getCentreX(), c.area.getCentreX(), 1.0f) << c.text;
        EXPECT_NEAR (lit.getCentreY(), c.area.getCentreY(), 1.0f) << c.text;
    }
}
