/*
 * Checks the text shown under each knob in three ways: the formatter alone on a table of values,
 * the texts a freshly opened editor shows, and the panel following parameter changes. As the calls
 * below pair them, knob 0 is feedback, 1 is time or division, 2 is tone and 3 is mix.
 */
#include "EditorTestSupport.h"
#include "editor/ValueReadout.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;

TEST (ValueReadout, FormatsEachKnobInItsUnit)
{
    struct Case { int knob; double value; bool syncOn; const char* text; };

    // Percent values round halves to even, so 12.5 gives 12 and 37.5 gives 38. Milliseconds and
    // hertz switch to seconds and kilohertz based on the unrounded value, so 999.6 still reads
    // "1000 ms". When synced, the division rounds half away from zero and is clamped to the table:
    // 10.5 becomes 11, shown as "1/4", and -0.5 becomes -1, shown as "1/256".
    const Case cases[] {
        { 0, 0.45, false, "45 %" },   { 3, 0.35, false, "35 %" },  { 0, 0.95, false, "95 %" },
        { 3, 1.0, false, "100 %" },   { 3, 0.0, false, "0 %" },
        { 3, 0.125, false, "12 %" },  { 3, 0.375, false, "38 %" },                  // halves to even
        { 1, 10.0, false, "10 ms" },  { 1, 350.0, false, "350 ms" }, { 1, 999.4, false, "999 ms" },
        { 1, 999.6, false, "1000 ms" },                                             // below the threshold
        { 1, 1000.0, false, "1.00 s" }, { 1, 1500.0, false, "1.50 s" },
        { 2, 400.0, false, "400 Hz" }, { 2, 999.6, false, "1000 Hz" }, { 2, 1000.0, false, "1.0 kHz" },
        { 2, 4500.0, false, "4.5 kHz" }, { 2, 16000.0, false, "16.0 kHz" },
        { 1, 11.0, true, "1/4" },     { 1, 0.0, true, "1/256" },   { 1, 18.0, true, "8/1" },
        { 1, 18.5, true, "8/1" },     { 1, 40.0, true, "8/1" },    { 1, -0.5, true, "1/256" }, { 1, -7.0, true, "1/256" },
        { 1, 10.5, true, "1/4" },     { 1, 10.49, true, "1/8D" },  { 1, 0.5, true, "1/128" },    // halves away from zero
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatValueText (c.knob, c.value, c.syncOn), c.text) << c.knob << " " << c.value << " " << c.syncOn;
}

TEST (ValueReadout, EveryKnobHasItsTextRightAfterConstruction)
{
    OpenEditor open;
    // These are the defaults: feedback 0.45, time 350 ms, tone 4500 Hz and mix 0.35.
    const char* expected[] { "45 %", "350 ms", "4.5 kHz", "35 %" };

    for (int i = 0; i < numKnobs; ++i)
        EXPECT_EQ (Access::valueText (open.panel(), i), expected[i]) << i;
}

TEST (ValueReadout, FollowParameterChanges)
{
    OpenEditor open;

    setParameter (open.processor, "mix", 0.125f);
    setParameter (open.processor, "tone", 999.6f);
    setParameter (open.processor, "feedback", 0.0f);

    EXPECT_EQ (Access::valueText (open.panel(), 3), "12 %");
    EXPECT_EQ (Access::valueText (open.panel(), 2), "1000 Hz");
    EXPECT_EQ (Access::valueText (open.panel(), 0), "0 %");
}

TEST (ValueReadout, TheTimeKnobFollowsTheRawSyncValueWithHalfCountingAsOff)
{
    OpenEditor open;
    auto& panel = open.panel();
    // Storing through the raw atomic sends no change notice, so each case asks the panel to
    // refresh knob 1 before reading its text.
    auto* sync = open.processor.apvts.getRawParameterValue ("sync");

    struct Case { float sync; const char* text; };

    // Knob 1 stays on "time" at 350 ms throughout; only the raw "sync" value decides the form.
    for (auto c : { Case { 0.5f, "350 ms" }, Case { 0.0f, "350 ms" }, Case { 0.5000001f, "8/1" }, Case { 1.0f, "8/1" } })
    {
        sync->store (c.sync);
        Access::updateValueText (panel, timeKnobIndex);
        EXPECT_EQ (Access::valueText (panel, timeKnobIndex), c.text) << c.sync;
    }
}
