#include "CircuitAnimationTestAccess.h"
#include "EditorTestSupport.h"
#include "ProcessorHarness.h"
#include "Watchdog.h"
#include "WaterfallDisplayTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

using namespace EditorTestSupport;

namespace
{
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();

    // Each parameter moved off its default, so that a value that fell back to the
    // default would show; "sync" on, so that the time knob is on "division".
    struct Moved { const char* id; float value; };

    constexpr Moved movedValues[] { { "time", 812.5f }, { "feedback", 0.7f }, { "sync", 1.0f },
                                    { "division", 4.0f }, { "tone", 1234.5f }, { "mix", 0.8f } };

    juce::uint32 bitsOf (float value)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // What the processor, the editor's displays and the saved state read.
    struct Snapshot
    {
        explicit Snapshot (OrvDelayProcessor& processor)
        {
            for (size_t i = 0; i < std::size (movedValues); ++i)
            {
                auto* parameter = processor.apvts.getParameter (movedValues[i].id);
                rawBits[i] = bitsOf (processor.apvts.getRawParameterValue (movedValues[i].id)->load());
                normalised[i] = parameter->getValue();
                text[i] = parameter->getCurrentValueAsText();
            }

            state = processor.apvts.copyState().toXmlString();
        }

        std::array<juce::uint32, std::size (movedValues)> rawBits;
        std::array<float, std::size (movedValues)> normalised;
        std::array<juce::String, std::size (movedValues)> text;
        juce::String state;
    };

    void expectSame (const Snapshot& before, const Snapshot& after, const char* afterWhat)
    {
        for (size_t i = 0; i < std::size (movedValues); ++i)
        {
            EXPECT_EQ (after.rawBits[i], before.rawBits[i]) << movedValues[i].id << " raw value after " << afterWhat;
            EXPECT_EQ (after.normalised[i], before.normalised[i]) << movedValues[i].id << " after " << afterWhat;
            EXPECT_EQ (after.text[i], before.text[i]) << movedValues[i].id << " after " << afterWhat;
        }

        EXPECT_EQ (after.state, before.state) << "after " << afterWhat;
    }

    void moveAll (OrvDelayProcessor& processor)
    {
        for (const auto& m : movedValues)
            setParameter (processor, m.id, m.value);
    }

    // Every value a knob or the switch was handed, as its listeners hear it.
    struct ControlWatch final : private juce::Slider::Listener,
                                private juce::Button::Listener
    {
        explicit ControlWatch (OrvastinePanel& p) : panel (p)
        {
            for (int i = 0; i < numKnobs; ++i)
                Access::knob (panel, i).addListener (this);

            Access::syncButton (panel).addListener (this);
        }

        ~ControlWatch() override
        {
            for (int i = 0; i < numKnobs; ++i)
                Access::knob (panel, i).removeListener (this);

            Access::syncButton (panel).removeListener (this);
        }

        void sliderValueChanged (juce::Slider* knob) override
        {
            if (! std::isfinite (knob->getValue()))
                ++nonFiniteKnobValues;
        }

        void buttonStateChanged (juce::Button*) override {}
        void buttonClicked (juce::Button*) override { ++switchFlips; }

        OrvastinePanel& panel;
        int nonFiniteKnobValues = 0;
        int switchFlips = 0;
    };
}

TEST (NaNParameter, LeavesEveryParameterAsItWas)
{
    OrvDelayProcessor processor;
    moveAll (processor);
    const Snapshot before (processor);

    for (const auto& m : movedValues)
    {
        auto* parameter = processor.apvts.getParameter (m.id);
        parameter->setValueNotifyingHost (notANumber);
        expectSame (before, Snapshot (processor), m.id);
    }

    auto* division = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("division"));
    ASSERT_NE (division, nullptr);
    EXPECT_EQ (division->getIndex(), 4);
}

// A host's value that comes with a block of audio reaches the parameter without any
// limit. The parameter ends at the nearer end of 0 to 1, and a NaN sent after it
// puts that end back, not the value that was sent.
TEST (NaNParameter, ValuesBeyondZeroToOneEndAtTheNearerEnd)
{
    struct OutCase { float sent; float held; };
    const auto infinity = std::numeric_limits<float>::infinity();

    for (const auto& m : movedValues)
    {
        for (const auto c : { OutCase { infinity, 1.0f }, OutCase { -infinity, 0.0f }, OutCase { 1e30f, 1.0f },
                              OutCase { 1.5f, 1.0f }, OutCase { -0.25f, 0.0f } })
        {
            OrvDelayProcessor processor;
            auto* parameter = processor.apvts.getParameter (m.id);
            const auto expectedRaw = parameter->convertFrom0to1 (c.held);

            for (const auto sent : { c.sent, notANumber })
            {
                parameter->setValueNotifyingHost (sent);
                EXPECT_EQ (parameter->getValue(), c.held) << m.id << " sent " << c.sent << ", then " << sent;
                EXPECT_EQ (processor.apvts.getRawParameterValue (m.id)->load(), expectedRaw)
                    << m.id << " sent " << c.sent << ", then " << sent;
            }
        }
    }
}

// The framework passes the NaN to the editor's controls before the value is set
// back; none of them may take it, or the knob and its value object notify each
// other without end.
TEST (NaNParameter, NeverReachesTheEditorsControlsReadoutsOrDisplays)
{
    OpenEditor open;
    auto& panel = open.panel();
    harness::prepare (open.processor, 48000.0, 512);

    for (const auto syncOn : { false, true })
    {
        SCOPED_TRACE (syncOn ? "sync on" : "sync off");
        moveAll (open.processor);
        setParameter (open.processor, "sync", syncOn ? 1.0f : 0.0f);
        runMessageLoop();

        std::array<double, numKnobs> knobValues;
        std::array<juce::String, numKnobs> texts;

        for (int i = 0; i < numKnobs; ++i)
        {
            knobValues[(size_t) i] = Access::knob (panel, i).getValue();
            texts[(size_t) i] = Access::valueText (panel, i);
        }

        const auto switchOn = Access::syncButton (panel).getToggleState();
        const ControlWatch watch (panel);

        for (const auto& m : movedValues)
            open.processor.apvts.getParameter (m.id)->setValueNotifyingHost (notANumber);

        EXPECT_EQ (watch.switchFlips, 0);
        EXPECT_EQ (watch.nonFiniteKnobValues, 0);

        {
            const Watchdog watchdog (std::chrono::seconds (20), "the message loop");
            runMessageLoop();
        }

        for (int i = 0; i < numKnobs; ++i)
        {
            EXPECT_EQ (Access::knob (panel, i).getValue(), knobValues[(size_t) i]) << "knob " << i;
            EXPECT_EQ (Access::valueText (panel, i), texts[(size_t) i]) << "knob " << i;
        }

        EXPECT_EQ (Access::syncButton (panel).getToggleState(), switchOn);

        // Audio keeps coming: the waterfall cuts it into rows rather than letting it
        // pile up, and the circuit's dots go on moving.
        auto& waterfall = *Access::waterfall (panel);
        auto& circuit = *Access::circuit (panel);
        const auto input = harness::noise (2, 512, 0.5f);
        const auto phaseBefore = CircuitAnimationTestAccess::phase (circuit);

        size_t mostPending = 0;

        for (int block = 0; block < 200; ++block)
        {
            harness::run (open.processor, input, 512);
            WaterfallDisplayTestAccess::tick (waterfall);
            mostPending = std::max (mostPending, WaterfallDisplayTestAccess::pending (waterfall).size());
        }

        EXPECT_LT (mostPending, WaterfallDisplayTestAccess::samplesPerRow (waterfall));

        juce::Thread::sleep (20);
        CircuitAnimationTestAccess::tick (circuit);
        const auto phase = CircuitAnimationTestAccess::phase (circuit);
        EXPECT_TRUE (std::isfinite (phase));
        EXPECT_NE (phase, phaseBefore);
    }
}

// A value set on the audio thread reaches a knob later, through a posted update.
// A NaN that follows before the update runs must not leave the knob on its old value.
TEST (NaNParameter, AfterANewValueFromAnotherThreadTheKnobShowsTheNewValue)
{
    OpenEditor open;
    auto& panel = open.panel();
    auto* mix = open.processor.apvts.getParameter ("mix");
    const auto mixKnob = 3;

    std::thread audioThread ([mix]
    {
        mix->setValueNotifyingHost (0.9f);
        mix->setValueNotifyingHost (notANumber);
    });
    audioThread.join();

    {
        const Watchdog watchdog (std::chrono::seconds (20), "the message loop");
        runMessageLoop();
    }

    EXPECT_FLOAT_EQ (open.processor.apvts.getRawParameterValue ("mix")->load(), 0.9f);
    EXPECT_FLOAT_EQ ((float) Access::knob (panel, mixKnob).getValue(), 0.9f);
    EXPECT_EQ (Access::valueText (panel, mixKnob), juce::String ("90 %"));
}

// A host that sends NaN from the message thread and the audio thread at once can
// leave a raw value NaN for a moment, before the parameter is set back. Both displays
// keep the row length and the pace they had while a raw value is not a finite number,
// and follow it again once it is.
TEST (NaNParameter, DisplaysKeepTheirTimingWhileARawValueIsNotFinite)
{
    constexpr int tickMs = 16;
    constexpr int samplesPerTick = 48 * tickMs;

    OrvDelayProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    KovLookAndFeel lookAndFeel;
    juce::uint32 now = 1000;
    WaterfallDisplay waterfall (processor, lookAndFeel);
    CircuitAnimation circuit (processor, lookAndFeel, [&now] { return now; });
    const std::vector<float> audio ((size_t) samplesPerTick, 0.5f);

    struct Goods { const char* id; float value; };
    constexpr Goods goods[] { { "time", 350.0f }, { "division", 11.0f } };   // 8400 or 12000 samples a row

    // One tick of both displays; the circuit must move on as for a 350 ms loop.
    const auto tick = [&] (const std::string& what)
    {
        processor.waveform.write (audio.data(), samplesPerTick);
        WaterfallDisplayTestAccess::tick (waterfall);

        const auto phaseBefore = CircuitAnimationTestAccess::phase (circuit);
        now += tickMs;
        CircuitAnimationTestAccess::tick (circuit);
        const auto phase = CircuitAnimationTestAccess::phase (circuit);

        ASSERT_TRUE (std::isfinite (phase)) << what;
        EXPECT_NEAR (std::fmod (phase - phaseBefore + 1.0, 1.0), tickMs / 350.0, 1e-9) << what;
    };

    for (const auto syncOn : { false, true })
    {
        for (const auto& g : goods)
            harness::setRaw (processor, g.id, g.value);

        harness::setRaw (processor, "sync", syncOn ? 1.0f : 0.0f);
        tick ("before");
        const auto rowLength = WaterfallDisplayTestAccess::samplesPerRow (waterfall);
        EXPECT_EQ (rowLength, syncOn ? 12000u : 8400u);

        for (const auto bad : { notANumber, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        {
            for (const auto* id : { "time", "division", "sync" })
            {
                const auto what = std::string (syncOn ? "sync on, " : "sync off, ") + id + " " + std::to_string (bad);
                const auto good = processor.apvts.getRawParameterValue (id)->load();
                harness::setRaw (processor, id, bad);

                // Long enough for a row of any length the display could wrongly take up.
                for (int t = 0; t < 30; ++t)
                {
                    tick (what);
                    EXPECT_LT (WaterfallDisplayTestAccess::pending (waterfall).size(), rowLength) << what;
                }

                EXPECT_EQ (WaterfallDisplayTestAccess::samplesPerRow (waterfall), rowLength) << what;

                harness::setRaw (processor, id, good);
                tick (what + ", restored");
                EXPECT_EQ (WaterfallDisplayTestAccess::samplesPerRow (waterfall), rowLength) << what << ", restored";
            }
        }
    }
}
