/*
 * Drives the editor's panel through its test access helpers and checks layout, knob behaviour,
 * parameter binding, theme handling and host gesture bookkeeping against a real processor. Most
 * tests open a fresh editor, act on a child with synthetic mouse events or parameter writes, then
 * pump the message loop wherever the panel defers work to it. The time knob is the shared piece:
 * it drives either the time or the division parameter depending on sync. Several tests check that
 * this rebind happens only once the posted call runs, ignores other notifications, survives the
 * editor closing and keeps gestures balanced.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace EditorTestSupport;

namespace
{
    // Copies the float's bytes into an integer so angles can be compared bit for bit. memcpy is
    // the defined way to reinterpret bytes in C++, where a pointer cast would break strict
    // aliasing.
    juce::uint32 bitsOf (float value)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // Moves the knob with a synchronous notification, so the parameter is written before this
    // returns. It then reports whether the parameter holds value within a relative tolerance of
    // 1e-5; a mismatch means the knob drives another parameter or none. With a value of 0 the
    // tolerance would be zero, so every caller passes a non-zero value.
    bool parameterLinked (juce::Slider& knob, OrvDelayProcessor& processor, const juce::String& paramID, double value)
    {
        knob.setValue (value, juce::sendNotificationSync);
        // Parameters hold their value normalised, so skewed ranges lose a little on the way.
        return std::abs (processor.apvts.getRawParameterValue (paramID)->load() - value) <= std::abs (value) * 1.0e-5;
    }
}

TEST (Panel, PlacesItsChildrenInOrderAfterResized)
{
    OpenEditor open;
    auto& panel = open.panel();

    // Expected child order is the four knobs, then the sync toggle, the waterfall and the circuit;
    // the loop below compares by index, so order matters.
    const juce::Component* expectedChildren[] {
        &Access::knob (panel, 0), &Access::knob (panel, 1), &Access::knob (panel, 2), &Access::knob (panel, 3),
        &Access::syncButton (panel), Access::waterfall (panel), Access::circuit (panel)
    };
    // Bounds in parent coordinates, paired by index with expectedChildren; the sync toggle's
    // 14-pixel strip ends at y 264, just above the second knob row at 266.
    const juce::Rectangle<int> expectedBounds[] {
        { 48, 82, 120, 120 }, { 48, 266, 68, 68 }, { 158, 266, 68, 68 }, { 268, 266, 68, 68 },
        { 94, 250, 36, 14 }, { 192, 68, 470, 162 }, { 392, 244, 270, 60 }
    };

    // Asserting the count first keeps the fixed seven-step loop from asking for children that are
    // not there.
    ASSERT_EQ (panel.getNumChildComponents(), 7);

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (panel.getChildComponent (i), expectedChildren[i]);
        EXPECT_EQ (panel.getChildComponent (i)->getBounds(), expectedBounds[i]);
        EXPECT_TRUE (panel.getChildComponent (i)->isVisible());
    }

    EXPECT_EQ (Access::syncButton (panel).getButtonText(), "SYNC");
}

TEST (Panel, KnobsSweepClockwiseAndStopAtTheirEnds)
{
    OpenEditor open;

    for (int i = 0; i < numKnobs; ++i)
    {
        SCOPED_TRACE (i);
        auto& knob = Access::knob (open.panel(), i);
        const auto rotary = knob.getRotaryParameters();

        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // Angles are compared by exact bit pattern rather than a tolerance, so any rounding
        // difference in how they are computed fails the test.
        EXPECT_EQ (bitsOf (rotary.startAngleRadians), 0x407B53D2u);
        EXPECT_EQ (bitsOf (rotary.endAngleRadians), 0x410A3AE7u);
        EXPECT_TRUE (rotary.stopAtEnd);

        // Values far beyond each end must be clamped by the slider to its range, not kept.
        knob.setValue (knob.getMaximum() + 1000.0, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValue(), knob.getMaximum());
        knob.setValue (knob.getMinimum() - 1000.0, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValue(), knob.getMinimum());
    }
}

TEST (Panel, KnobsDriveTheirParametersAndReturnToTheDefaultOnDoubleClick)
{
    // other is a non-default value set first so the double-click has something to undo;
    // defaultValue is in plain units, so tolerances scale with it.
    struct Case { int knob; const char* paramID; double other; double defaultValue; };

    for (auto c : { Case { 0, "feedback", 0.8, 0.45 }, Case { 1, "time", 1200.0, 350.0 },
                    Case { 2, "tone", 900.0, 4500.0 }, Case { 3, "mix", 0.9, 0.35 } })
    {
        SCOPED_TRACE (c.paramID);
        OpenEditor open;
        auto& knob = Access::knob (open.panel(), c.knob);

        EXPECT_TRUE (parameterLinked (knob, open.processor, c.paramID, c.other));
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), c.defaultValue, c.defaultValue * 1.0e-6);

        // After the double-click, the parameter itself, not only the slider, must read the
        // default; this shows the return travels through the knob's link to the parameter.
        knob.mouseDoubleClick (mouseEventAt (knob, { 10, 10 }, 2));
        EXPECT_NEAR (open.processor.apvts.getRawParameterValue (c.paramID)->load(), c.defaultValue, c.defaultValue * 1.0e-6);
    }
}

// A single click with the alt key held returns a knob to its parameter's default, the
// time knob in sync mode to the default division; a plain click leaves the value.
TEST (Panel, AltClickReturnsEachKnobToItsDefault)
{
    // expected is the parameter value after the click: the default for alt clicks, or other
    // unchanged for the plain click, which guards against a bare click resetting the knob.
    struct Case { const char* name; int knob; bool sync; const char* paramID; double other; int modifiers; double expected; };

    const auto alt = juce::ModifierKeys::altModifier;
    const auto left = juce::ModifierKeys::leftButtonModifier;

    for (auto c : { Case { "feedback", 0, false, "feedback", 0.8, alt | left, 0.45 },
                    Case { "time", 1, false, "time", 1200.0, alt | left, 350.0 },
                    Case { "division", 1, true, "division", 3.0, alt | left, 11.0 },
                    Case { "tone", 2, false, "tone", 900.0, alt | left, 4500.0 },
                    Case { "mix", 3, false, "mix", 0.9, alt | left, 0.35 },
                    Case { "mix, plain click", 3, false, "mix", 0.9, left, 0.9 } })
    {
        SCOPED_TRACE (c.name);
        OpenEditor open;

        if (c.sync)
        {
            // The rebind to division is posted, so the loop must run before the knob is looked up
            // and moved; the division case then expects index 11 as its default.
            setParameter (open.processor, "sync", 1.0f);
            runMessageLoop();
        }

        auto& knob = Access::knob (open.panel(), c.knob);
        ASSERT_TRUE (parameterLinked (knob, open.processor, c.paramID, c.other));

        // Down and up with one event form a single click; the left-button flag is set in every
        // case, so only the alt key differs between them.
        const auto click = mouseEventAt (knob, { 34, 34 }, 1, juce::ModifierKeys (c.modifiers));
        knob.mouseDown (click);
        knob.mouseUp (click);

        EXPECT_NEAR (open.processor.apvts.getRawParameterValue (c.paramID)->load(), c.expected, c.expected * 1.0e-5);
        EXPECT_NEAR (knob.getValue(), c.expected, c.expected * 1.0e-5);
    }
}

TEST (Panel, ReadsTheStoredThemeBackLimitedToTheThemesThereAre)
{
    // stored is written verbatim into the state tree; a void var leaves the property absent, which
    // must read as theme 0.
    struct Case { juce::var stored; int expected; };

    // Every value must land in 0..2: large numbers and overflowing exponents clamp to 2,
    // negatives, nan and underflowing values read as 0, and the string 1e-19 times 1e19 reads as
    // 1.
    for (const auto& c : { Case { {}, 0 }, Case { 2, 2 }, Case { 7, 2 }, Case { -3, 0 }, Case { "2", 2 }, Case { "1", 1 },
                          Case { "-2147483648", 0 }, Case { "99999999999999999999", 2 }, Case { "nan", 0 },
                          Case { "inf", 2 }, Case { "-inf", 0 }, Case { "1e99999999999", 2 }, Case { "-1e99999999999", 0 },
                          Case { "1e-99999999999", 0 }, Case { "1234567890123456789012e2147483647", 2 },
                          Case { "0e99999999999", 0 }, Case { "0.0000000000000000001e19", 1 } })
    {
        SCOPED_TRACE (c.stored.toString().toStdString());
        OrvDelayProcessor processor;

        if (! c.stored.isVoid())
            processor.apvts.state.setProperty ("theme", c.stored, nullptr);

        // The property is set before the editor is built, because the editor picks its theme up
        // during construction.
        OrvDelayEditor editor (processor);
        EXPECT_EQ (dynamic_cast<KovLookAndFeel&> (editor.getLookAndFeel()).themeIndex, c.expected);

        // Reading the theme back stores nothing.
        EXPECT_EQ (processor.apvts.state.getProperty ("theme"), c.stored);
    }
}

TEST (Panel, OpensWithTheTimeKnobOnTheParameterThatSyncSelects)
{
    for (auto syncOn : { false, true })
    {
        SCOPED_TRACE (syncOn);
        OrvDelayProcessor processor;
        // All three parameters are set before the editor exists, so the panel must choose the
        // knob's binding and text from current values at construction, not from a notification.
        setParameter (processor, "sync", syncOn ? 1.0f : 0.0f);
        setParameter (processor, "division", 5.0f);
        setParameter (processor, "time", 250.0f);

        OrvDelayEditor editor (processor);
        auto& panel = dynamic_cast<OrvastinePanel&> (*editor.getChildComponent (0));
        auto& knob = Access::knob (panel, timeKnobIndex);

        EXPECT_NEAR (knob.getValue(), syncOn ? 5.0 : 250.0, 1.0e-3);
        EXPECT_EQ (Access::valueText (panel, timeKnobIndex), syncOn ? "1/16" : "250 ms");
        // Moving the knob afterwards proves which parameter it is bound to: division in sync mode,
        // time otherwise.
        EXPECT_TRUE (parameterLinked (knob, processor, syncOn ? "division" : "time", syncOn ? 7.0 : 600.0));
    }
}

TEST (Panel, TogglingSyncRebindsTheTimeKnobOnceThePostedCallRuns)
{
    OpenEditor open;
    auto& panel = open.panel();
    auto& knob = Access::knob (panel, timeKnobIndex);
    // 1250 ms formats as seconds with two decimals, the reading expected again once sync is turned
    // back off.
    setParameter (open.processor, "time", 1250.0f);
    ASSERT_EQ (Access::valueText (panel, timeKnobIndex), "1.25 s");

    // The switch sets the parameter; the rebind waits for the message loop.
    Access::syncButton (panel).setToggleState (true, juce::sendNotificationSync);
    ASSERT_GT (open.processor.apvts.getRawParameterValue ("sync")->load(), 0.5f);
    // Still the time range 10..1500, because the toggle only posts the rebind.
    EXPECT_EQ (knob.getMaximum(), 1500.0);

    runMessageLoop();

    // Once the loop runs, the knob spans division indices 0..18, shows the current division (the
    // default 11), and uses 11 as its double-click target.
    EXPECT_EQ (knob.getRange(), juce::Range<double> (0.0, 18.0));
    EXPECT_EQ (knob.getValue(), 11.0);
    EXPECT_EQ (Access::valueText (panel, timeKnobIndex), "1/4");
    EXPECT_EQ (knob.getDoubleClickReturnValue(), 11.0);
    EXPECT_TRUE (parameterLinked (knob, open.processor, "division", 3.0));
    // The rebind must not write the time parameter, which keeps the 1250 set earlier.
    EXPECT_NEAR (open.processor.apvts.getRawParameterValue ("time")->load(), 1250.0f, 1.0e-2f);

    setParameter (open.processor, "sync", 0.0f);
    runMessageLoop();

    EXPECT_EQ (knob.getRange(), juce::Range<double> (10.0, 1500.0));
    EXPECT_NEAR (knob.getValue(), 1250.0, 1.0e-2);
    EXPECT_EQ (Access::valueText (panel, timeKnobIndex), "1.25 s");
    EXPECT_NEAR (knob.getDoubleClickReturnValue(), 350.0, 350.0e-6);
    EXPECT_TRUE (parameterLinked (knob, open.processor, "time", 40.0));
    // Likewise the division value 3 set while bound survives the rebind back to time.
    EXPECT_EQ (open.processor.apvts.getRawParameterValue ("division")->load(), 3.0f);
}

TEST (Panel, SyncChangesFromAnotherThreadOnlyPostTheRebind)
{
    OpenEditor open;
    auto& knob = Access::knob (open.panel(), timeKnobIndex);

    // The join ensures the change has finished off the message thread before the knob is read, so
    // an unchanged maximum shows the panel only queued the rebind.
    std::thread hostThread ([&] { setParameter (open.processor, "sync", 1.0f); });
    hostThread.join();

    EXPECT_EQ (knob.getMaximum(), 1500.0);
    runMessageLoop();
    EXPECT_EQ (knob.getMaximum(), 18.0);
}

TEST (Panel, NotificationsForOtherParametersAreIgnored)
{
    OpenEditor open;
    auto& knob = Access::knob (open.panel(), timeKnobIndex);

    // Sync is on but nothing has asked for a rebind yet.
    open.processor.apvts.getRawParameterValue ("sync")->store (1.0f);
    Access::notify (open.panel(), "time");
    // The ID match is case-sensitive: SYNC, like time, queues nothing.
    Access::notify (open.panel(), "SYNC");
    runMessageLoop();
    EXPECT_EQ (knob.getMaximum(), 1500.0);

    // Only the exact sync ID queues a rebind, which then switches the knob to the 0..18 division
    // range.
    Access::notify (open.panel(), "sync");
    runMessageLoop();
    EXPECT_EQ (knob.getMaximum(), 18.0);
}

TEST (Panel, ARebindPostedBeforeTheEditorClosesDoesNothing)
{
    OpenEditor open;
    // Queues a rebind while the editor is open, then destroys the editor before the queue is
    // drained.
    setParameter (open.processor, "sync", 1.0f);
    open.editor.reset();

    // Neither the queued call nor a later change may reach the closed panel.
    runMessageLoop();
    setParameter (open.processor, "sync", 0.0f);
    runMessageLoop();

    // A new editor still opens normally on the same processor.
    open.editor = std::make_unique<OrvDelayEditor> (open.processor);
    // 350 ms is the time default, so the new panel binds to time from the current sync-off state.
    EXPECT_EQ (Access::valueText (open.panel(), timeKnobIndex), "350 ms");
}

// A host in touch or latch mode keeps a parameter marked as touched from a gesture's
// begin to its end. A drag of the time knob that loses its parameter halfway, to a
// rebind or to the editor closing, still ends the gesture on the parameter it began
// on, and the release that follows ends nothing it did not begin.
TEST (Panel, ADragThatLosesItsParameterEndsTheGestureWhereItBegan)
{
    // Records gesture begins and ends by parameter ID in arrival order; value changes are ignored.
    struct GestureLog final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override { add (p, index, "begin "); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override   { add (p, index, "end "); }

        void add (juce::AudioProcessor* p, int index, const char* what)
        {
            // The index is looked up in the processor's parameter list and cast to a parameter
            // with an ID to name the event.
            events.add (what + dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index])->paramID);
        }

        juce::StringArray events;
    };

    enum class Midway { syncOn, syncOff, editorCloses };
    struct Case { const char* name; bool syncBefore; Midway midway; juce::StringArray expected; };

    // Each case expects exactly one begin and one end, both on the parameter bound when the drag
    // started.
    for (const auto& c : { Case { "rebound to division", false, Midway::syncOn, { "begin time", "end time" } },
                           Case { "rebound to time", true, Midway::syncOff, { "begin division", "end division" } },
                           Case { "editor closes", false, Midway::editorCloses, { "begin time", "end time" } } })
    {
        SCOPED_TRACE (c.name);
        OpenEditor open;
        setParameter (open.processor, "sync", c.syncBefore ? 1.0f : 0.0f);
        runMessageLoop();

        GestureLog log;
        open.processor.addListener (&log);
        auto& knob = Access::knob (open.panel(), timeKnobIndex);

        // Pressing and then dragging 10 pixels upward starts a gesture on whichever parameter the
        // knob is bound to at that moment.
        knob.mouseDown (mouseEventAt (knob, { 34, 34 }));
        knob.mouseDrag (mouseEventAt (knob, { 34, 24 }));

        if (c.midway == Midway::editorCloses)
        {
            // Closing the editor mid-drag must end the open gesture itself, since no mouse-up will
            // reach the knob.
            open.editor.reset();
        }
        else
        {
            // The rebind runs mid-drag; the drag and release that follow must neither begin a
            // gesture on the new parameter nor end one there.
            setParameter (open.processor, "sync", c.midway == Midway::syncOn ? 1.0f : 0.0f);
            runMessageLoop();
            knob.mouseDrag (mouseEventAt (knob, { 34, 14 }));
            knob.mouseUp (mouseEventAt (knob, { 34, 14 }));
        }

        open.processor.removeListener (&log);
        EXPECT_EQ (log.events.joinIntoString (", "), c.expected.joinIntoString (", "));
    }
}

TEST (Panel, SwatchesAreClickedWithinTheirFramesGrownByThree)
{
    struct Case { int x, y, theme; };    // theme -1: no swatch hit

    // Fixed cases cover the first swatch's corners, the gaps between swatches and points just past
    // the top and bottom edges.
    std::vector<Case> cases { { 553, 17, 0 }, { 570, 34, 0 }, { 571, 20, -1 }, { 611, 20, -1 },
                              { 560, 16, -1 }, { 560, 35, -1 }, { 573, 17, 1 }, { 593, 17, 2 } };

    // Every swatch, just inside and just outside each edge.
    for (int i = 0; i < 3; ++i)
    {
        // Swatches step 20 pixels from x 553, and each hit area spans left to left+17 and y 17 to
        // 34 inclusive. For i = 1 that is 573..590, leaving 571 and 572 as a gap.
        const auto left = 553 + 20 * i;
        cases.insert (cases.end(), { { left, 25, i }, { left + 17, 25, i }, { left + 8, 17, i }, { left + 8, 34, i },
                                     { left - 1, 25, -1 }, { left + 18, 25, -1 }, { left + 8, 16, -1 }, { left + 8, 35, -1 } });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        OpenEditor open;
        // Starting from theme 1 makes a miss detectable: it must leave both the look-and-feel and
        // the state untouched.
        open.lookAndFeel().themeIndex = 1;

        open.panel().mouseDown (mouseEventAt (open.panel(), { c.x, c.y }));

        const auto& state = open.processor.apvts.state;

        if (c.theme < 0)
        {
            EXPECT_EQ (open.lookAndFeel().themeIndex, 1);
            EXPECT_FALSE (state.hasProperty ("theme"));
        }
        else
        {
            EXPECT_EQ (open.lookAndFeel().themeIndex, c.theme);
            EXPECT_EQ (state.getProperty ("theme"), juce::var (c.theme));
            // The state must hold an int var, so the equality above is not passing through a type
            // conversion.
            EXPECT_TRUE (state.getProperty ("theme").isInt());
        }
    }
}

TEST (Panel, SetThemeLimitsTheIndex)
{
    OpenEditor open;

    // 5 clamps to 2 and -1 to 0; each call stores the clamped index, not the requested one, in the
    // state.
    for (auto [index, expected] : { std::pair { 5, 2 }, std::pair { -1, 0 }, std::pair { 1, 1 } })
    {
        open.panel().setTheme (index);
        EXPECT_EQ (open.lookAndFeel().themeIndex, expected);
        EXPECT_EQ (open.processor.apvts.state.getProperty ("theme"), juce::var (expected));
    }
}

TEST (Panel, AChosenThemeIsSavedAndTheNextEditorOpensWithIt)
{
    juce::MemoryBlock saved;

    {
        OpenEditor open;
        auto& panel = open.panel();
        // Clicks the centre of swatch 2 so the theme is in the state before it is serialised.
        panel.mouseDown (mouseEventAt (panel, PanelGeometry::swatchFill (2).getCentre()));
        open.processor.getStateInformation (saved);
    }

    OrvDelayProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    OrvDelayEditor editor (restored);
    auto& lookAndFeel = dynamic_cast<KovLookAndFeel&> (editor.getLookAndFeel());
    EXPECT_EQ (lookAndFeel.themeIndex, 2);

    // The swatch of the restored theme is the one framed in its primary colour.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto& theme = lookAndFeel.themes[2];

    // Samples each swatch frame's left edge at y 25: only the restored swatch 2 is drawn in the
    // theme's primary colour, the others in its line colour.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (image.getPixelAt (PanelGeometry::swatchFrame (i).getX(), 25).getARGB(),
                   (i == 2 ? theme.primary : theme.line).getARGB()) << i;
}

TEST (Panel, ARestoreWhileOpenChangesTheStoredThemeButNotTheOneShown)
{
    OpenEditor open;
    open.panel().setTheme (1);

    OrvDelayProcessor other;
    other.apvts.state.setProperty ("theme", 2, nullptr);
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    // The restore replaces the stored theme, while the open look-and-feel keeps the theme it
    // already shows.
    open.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ ((int) open.processor.apvts.state.getProperty ("theme"), 2);
    EXPECT_EQ (open.lookAndFeel().themeIndex, 1);
}
