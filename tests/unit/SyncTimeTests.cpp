/*
 * Checks how the processor turns tempo, the sync value and the division index into the delay time
 * its first smoother aims at, and how that smoother glides toward it. Each table case builds a
 * fresh processor and attaches a fake play head for one of four host situations. It then runs a
 * 0-sample block and reads the target. The glide test feeds blocks of chosen lengths and checks
 * the current value after each one.
 */
#include "ProcessorHarness.h"

using Access = OrvDelayProcessorTestAccess;

namespace
{
    // Only tempo sets a bpm. positionWithoutTempo keeps a position with no bpm set here,
    // noPosition clears the position, and noPlayHead never attaches the play head.
    enum class Host { tempo, positionWithoutTempo, noPosition, noPlayHead };

    struct SyncCase
    {
        const char* name;
        Host host;
        double bpm;
        float sync;
        float division;
        float expectedMs;
    };

    // The delay time a block aims at: the target that a 0-sample block sets.
    float targetDelayMs (const SyncCase& c)
    {
        OrvDelayProcessor processor;
        FakePlayHead playHead;
        playHead.hasPosition = c.host != Host::noPosition;

        if (c.host == Host::tempo)
            playHead.bpm = c.bpm;

        if (c.host != Host::noPlayHead)
            processor.setPlayHead (&playHead);

        // A free time of 350 ms is what every case with sync at or below 0.5 must return.
        harness::setRaw (processor, "time", 350.0f);
        harness::setRaw (processor, "sync", c.sync);
        harness::setRaw (processor, "division", c.division);
        harness::prepare (processor, 44100.0, 512);

        // With zero samples, the block sets the smoother's target without stepping toward it, so
        // the target can be read directly.
        juce::AudioBuffer<float> empty (2, 0);
        harness::processBlock (processor, empty);
        // The play head is a local, and detaching it stops the processor from keeping a pointer to
        // it after this function returns.
        processor.setPlayHead (nullptr);

        return Access::smoothers (processor)[0]->getTargetValue();
    }
}

TEST (SyncTime, FollowsTempoAndDivisionWithinItsLimits)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // At 120 BPM a quarter is 60000 / 120 = 500 ms, and 8/1 is 32 quarters, or 16000 ms. At 60
    // BPM, 8/1 would be 32000 ms but is held at 24000. Tempos under 20 count as 20, so 10 BPM
    // gives 3000 ms per quarter. The lowest entry, 1/256 at 120 BPM, is 500 / 64 = 7.8125 ms, and
    // both negative and NaN divisions fall to it.
    const SyncCase cases[] = {
        { "120 BPM 1/4", Host::tempo, 120.0, 1.0f, 11.0f, 500.0f },
        { "120 BPM 8/1", Host::tempo, 120.0, 1.0f, 18.0f, 16000.0f },
        { "60 BPM 8/1 limited to 24000", Host::tempo, 60.0, 1.0f, 18.0f, 24000.0f },
        { "999 BPM 1/256 limited to 2", Host::tempo, 999.0, 1.0f, 0.0f, 2.0f },
        { "10 BPM counts as 20", Host::tempo, 10.0, 1.0f, 11.0f, 3000.0f },
        { "0 BPM counts as 20", Host::tempo, 0.0, 1.0f, 8.0f, 1500.0f },
        { "97 BPM 1/8T", Host::tempo, 97.0, 1.0f, 6.0f, (float) (60000.0 / 3.0 / 97.0) },
        { "position without tempo means 120", Host::positionWithoutTempo, 0.0, 1.0f, 11.0f, 500.0f },
        { "no position means 120", Host::noPosition, 0.0, 1.0f, 11.0f, 500.0f },
        { "no play head means 120", Host::noPlayHead, 0.0, 1.0f, 11.0f, 500.0f },
        { "a tempo that is not a number means 120", Host::tempo, nan, 1.0f, 11.0f, 500.0f },
        { "division truncated", Host::tempo, 120.0, 1.0f, 11.9f, 500.0f },
        { "division above the table", Host::tempo, 120.0, 1.0f, 30.0f, 16000.0f },
        { "division below the table", Host::tempo, 120.0, 1.0f, -3.0f, 7.8125f },
        { "division beyond int's range", Host::tempo, 120.0, 1.0f, 3.0e9f, 16000.0f },
        { "division that is not a number", Host::tempo, 120.0, 1.0f, std::numeric_limits<float>::quiet_NaN(), 7.8125f },
        { "sync just above 0.5", Host::tempo, 120.0, 0.51f, 11.0f, 500.0f },
        { "sync 0.5 is free time", Host::tempo, 120.0, 0.5f, 11.0f, 350.0f },
        { "free time ignores the tempo", Host::tempo, 60.0, 0.0f, 18.0f, 350.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (targetDelayMs (c), c.expectedMs) << c.name;
}

// After prepareToPlay the delay starts at the raw "time" even in sync mode, and the
// first block glides to the synced time over 0.15 s; a later tempo change glides
// again over a full 0.15 s from wherever the delay is.
TEST (SyncTime, GlidesLinearlyOverAFullRampAfterEachChange)
{
    OrvDelayProcessor processor;
    FakePlayHead playHead;
    harness::syncTo (processor, playHead, 120.0, 11.0f);
    harness::setRaw (processor, "time", 350.0f);
    harness::prepare (processor, 44100.0, 512);

    const auto& delayMs = *Access::smoothers (processor)[0];
    EXPECT_EQ (delayMs.getCurrentValue(), 350.0f);

    struct Step { int numSamples; double bpm; float expectedMs; };
    constexpr double ramp = 6615.0;   // 0.15 s at 44100 Hz

    // From 350 to 500 the glide is linear. After 1 sample it has moved 150 / 6615 ms, after 3307
    // samples about half the distance, and after 6614 it is one sample short; the next sample
    // lands on 500. At 60 BPM the target becomes 1000, and a fresh 6615-sample ramp starts from
    // 500, ending after 512 + 6103 samples.
    const Step steps[] = {
        { 1, 120.0, (float) (350.0 + 150.0 / ramp) },
        { 3306, 120.0, (float) (350.0 + 150.0 * 3307.0 / ramp) },
        { 3307, 120.0, (float) (350.0 + 150.0 * 6614.0 / ramp) },
        { 1, 120.0, 500.0f },
        { 512, 120.0, 500.0f },
        { 512, 60.0, (float) (500.0 + 500.0 * 512.0 / ramp) },
        { 6103, 60.0, 1000.0f },
    };

    juce::AudioBuffer<float> buffer (2, 6615);
    buffer.clear();

    for (const auto& step : steps)
    {
        playHead.bpm = step.bpm;
        // The buffer shrinks within its 6615 allocated samples without reallocating, and the
        // largest step, 6103, fits.
        buffer.setSize (2, step.numSamples, false, true, true);
        harness::processBlock (processor, buffer);
        EXPECT_NEAR (delayMs.getCurrentValue(), step.expectedMs, 0.01f) << step.numSamples << " samples at " << step.bpm;
    }

    EXPECT_FALSE (delayMs.isSmoothing());
    processor.setPlayHead (nullptr);
}
