/*
 * Checks the processor's parameter layout as a host sees it: order, IDs, names, kinds, ranges,
 * skews, defaults, division tables and the numbers hosts derive from ID strings. A spec table
 * fixes the order and normalised defaults. Local helpers look parameters up, recompute the string
 * hash and turn a division label into a quarter-note length without the framework, so the plugin's
 * tables can be cross-checked.
 */
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
    enum class Kind { floating, boolean, choice };

    struct ParameterSpec
    {
        const char* id;
        const char* name;
        Kind kind;
        const char* label;
        // The default in 0..1 after range and skew. For time, 350 ms in 10..1500 with skew 0.4
        // gives (340/1490)^0.4 ≈ 0.553754; feedback is 0.45 of 0.95 and division is index 11 of
        // 18, both linear.
        double normalisedDefault;
    };

    // Layout order, with the normalised defaults a host reads.
    const ParameterSpec layoutSpecs[] = {
        { "time", "Time", Kind::floating, "ms", 0.553754 },
        { "feedback", "Feedback", Kind::floating, "", 0.45 / 0.95 },
        { "sync", "Sync", Kind::boolean, "", 0.0 },
        { "division", "Division", Kind::choice, "", 11.0 / 18.0 },
        { "tone", "Tone", Kind::floating, "Hz", 0.596339 },
        { "mix", "Mix", Kind::floating, "", 0.35 },
    };

    // Adds a non-fatal failure naming the ID when the lookup returns null.
    juce::RangedAudioParameter& parameter (OrvDelayProcessor& processor, const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    const juce::NormalisableRange<float>& floatRange (OrvDelayProcessor& processor, const char* id)
    {
        return parameter (processor, id).getNormalisableRange();
    }

    // The string hash hosts address parameters by, computed here independently of the framework.
    std::uint32_t idHash (const std::string& id)
    {
        // Each character, read as an unsigned byte, is folded in as hash*31 + c with 32-bit
        // wraparound. For mix: 109, then 109*31+105 = 3484, then 3484*31+120 = 108124.
        std::uint32_t hash = 0;

        for (auto c : id)
            hash = 31u * hash + static_cast<std::uint8_t> (c);

        return hash;
    }

    // The length in quarter notes that a label such as "1/16T" names: a/b of a whole note,
    // two thirds of that for a triplet, half as much again for a dotted value.
    double beatsFromLabel (const std::string& label)
    {
        const auto slash = label.find ('/');
        const auto a = std::stoi (label.substr (0, slash));
        auto rest = label.substr (slash + 1);

        // a/b of a whole note is 4a/b quarter notes; b joins the denominator last, after any
        // suffix is stripped. For 1/16T: 4/1 becomes 8/3, then 8/48 = 1/6.
        auto numerator = 4 * a, denominator = 1;

        if (rest.back() == 'T')
        {
            numerator *= 2;
            denominator *= 3;
            rest.pop_back();
        }
        else if (rest.back() == 'D')
        {
            // A dotted value adds half again, a factor of 3/2; 1/8D gives 12/16 = 0.75.
            numerator *= 3;
            denominator *= 2;
            rest.pop_back();
        }

        denominator *= std::stoi (rest);
        return static_cast<double> (numerator) / static_cast<double> (denominator);
    }
}

//==============================================================================
TEST (ParameterLayout, HoldsTheSixParametersInOrderWithoutBypass)
{
    OrvDelayProcessor processor;
    const auto& parameters = processor.getParameters();
    // The size is asserted first so the loop can index the spec table for each parameter.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (layoutSpecs)));
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& spec = layoutSpecs[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr) << spec.id;

        EXPECT_EQ (p->getParameterID(), spec.id);
        EXPECT_EQ (p->getVersionHint(), 1) << spec.id;
        EXPECT_EQ (p->getName (100), spec.name) << spec.id;
        EXPECT_EQ (p->getLabel(), spec.label) << spec.id;
        EXPECT_TRUE (p->isAutomatable()) << spec.id;
        EXPECT_FALSE (p->isMetaParameter()) << spec.id;
        EXPECT_FALSE (p->isOrientationInverted()) << spec.id;
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter) << spec.id;

        // Exactly one of the three casts must succeed, and it must match the spec's kind.
        const auto isFloat = dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        const auto isBool = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        const auto isChoice = dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr;
        EXPECT_EQ (isFloat, spec.kind == Kind::floating) << spec.id;
        EXPECT_EQ (isBool, spec.kind == Kind::boolean) << spec.id;
        EXPECT_EQ (isChoice, spec.kind == Kind::choice) << spec.id;
    }
}

TEST (ParameterLayout, NormalisedDefaultsAreWhatAHostReads)
{
    OrvDelayProcessor processor;

    for (const auto& spec : layoutSpecs)
    {
        auto& p = parameter (processor, spec.id);
        EXPECT_NEAR (p.getDefaultValue(), spec.normalisedDefault, 1.0e-6) << spec.id;
        // A fresh processor holds each parameter at its default.
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << spec.id;
    }
}

TEST (ParameterLayout, FloatRangesAreContinuousAndUnsnapped)
{
    OrvDelayProcessor processor;

    struct RangeCase { const char* id; float start, end; };
    const RangeCase cases[] = {
        { "time", 10.0f, 1500.0f },
        { "feedback", 0.0f, 0.95f },
        { "tone", 400.0f, 16000.0f },
        { "mix", 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto& range = floatRange (processor, c.id);
        EXPECT_EQ (range.start, c.start) << c.id;
        EXPECT_EQ (range.end, c.end) << c.id;
        // Interval 0 means no snapping, which lets time and tone hold values such as 350.5 below.
        EXPECT_EQ (range.interval, 0.0f) << c.id;
        EXPECT_FALSE (range.symmetricSkew) << c.id;
    }

    EXPECT_EQ (floatRange (processor, "feedback").skew, 1.0f);
    EXPECT_EQ (floatRange (processor, "mix").skew, 1.0f);
}

TEST (ParameterLayout, SkewsAreTheExactThirtyTwoBitValues)
{
    OrvDelayProcessor processor;

    EXPECT_EQ (floatRange (processor, "time").skew, 0.4f);

    // Evaluated as the framework does for a centre of 3000, in 32-bit floats throughout.
    const auto toneSkew = std::log (0.5f) / std::log ((3000.0f - 400.0f) / (16000.0f - 400.0f));
    EXPECT_EQ (floatRange (processor, "tone").skew, toneSkew);
    EXPECT_NEAR (floatRange (processor, "tone").skew, std::log (0.5) / std::log (1.0 / 6.0), 1.0e-7);
    EXPECT_NEAR (floatRange (processor, "tone").skew, 0.3868528, 1.0e-7);
}

TEST (ParameterLayout, NormalisedPositionsMapToTheseValues)
{
    OrvDelayProcessor processor;

    struct MappingCase { const char* id; float normalised; double expected; double tolerance; };
    // Time at 0.5 is 10 + 1490*0.5^(1/0.4) = 10 + 1490*0.17678 ≈ 273.40, and at 0.25 it is 10 +
    // 1490*0.03125 = 56.5625. Tone at 0.5 hits the 3000 centre and at 0.25 gives 400 + 15600/36 ≈
    // 833.333; feedback and mix are linear.
    const MappingCase cases[] = {
        { "time", 0.5f, 10.0 + 1490.0 * std::pow (0.5, 2.5), 1.0e-3 },
        { "time", 0.25f, 56.5625, 1.0e-4 },
        { "time", 0.0f, 10.0, 0.0 },
        { "time", 1.0f, 1500.0, 0.0 },
        { "tone", 0.5f, 3000.0, 1.0e-3 },
        { "tone", 0.25f, 833.333, 1.0e-2 },
        { "tone", 0.0f, 400.0, 0.0 },
        { "tone", 1.0f, 16000.0, 0.0 },
        { "feedback", 0.5f, 0.475, 1.0e-7 },
        { "feedback", 1.0f, 0.95f, 0.0 },
        { "mix", 0.25f, 0.25, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (floatRange (processor, c.id).convertFrom0to1 (c.normalised), c.expected, c.tolerance)
            << c.id << " at " << c.normalised;

    EXPECT_NEAR (floatRange (processor, "time").convertFrom0to1 (0.5f), 273.40, 0.005);
}

TEST (ParameterLayout, FeedbackTopsOutBelowUnity)
{
    OrvDelayProcessor processor;
    auto& feedback = parameter (processor, "feedback");

    // The normalised maximum lands on exactly 0.95, keeping feedback below 1.
    feedback.setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("feedback")->load(), 0.95f);
    EXPECT_LT (processor.apvts.getRawParameterValue ("feedback")->load(), 1.0f);
}

TEST (ParameterLayout, TimeAndToneAreNeverSnapped)
{
    OrvDelayProcessor processor;

    struct SnapCase { const char* id; float value; };

    for (const auto& c : { SnapCase { "time", 350.5f }, SnapCase { "time", 10.25f }, SnapCase { "tone", 1234.5f } })
    {
        auto& p = parameter (processor, c.id);
        // A round trip through normalised form; with interval 0, the value comes back within one
        // part in a million.
        p.setValueNotifyingHost (p.convertTo0to1 (c.value));
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.value, c.value * 1.0e-6f) << c.id;
    }
}

TEST (ParameterLayout, DivisionStepsSelectEntriesOfBothTables)
{
    OrvDelayProcessor processor;
    auto& asHostSeesIt = parameter (processor, "division");
    auto* division = dynamic_cast<juce::AudioParameterChoice*> (&asHostSeesIt);
    ASSERT_NE (division, nullptr);
    ASSERT_EQ (division->choices.size(), numDivisions);

    const auto* raw = processor.apvts.getRawParameterValue ("division");

    for (int i = 0; i < numDivisions; ++i)
    {
        // Index i of 19 maps to i/18, and the choice parameter rounds back to the same index.
        const auto normalised = static_cast<float> (i) / static_cast<float> (numDivisions - 1);
        division->setValueNotifyingHost (normalised);

        EXPECT_EQ (division->getIndex(), i);
        EXPECT_EQ (raw->load(), static_cast<float> (i));
        EXPECT_EQ (asHostSeesIt.getText (normalised, 100), divisionNames[(size_t) i]) << i;
        EXPECT_EQ (division->getCurrentValueAsText(), divisionNames[(size_t) i]) << i;
        // The raw value is the index as a float, so it can index divisionBeats directly; the
        // length must equal the one recomputed from the label.
        EXPECT_EQ (divisionBeats[static_cast<size_t> (raw->load())], beatsFromLabel (divisionNames[(size_t) i])) << i;
    }

    // The default normalised value, 11/18, displays as 1/4.
    EXPECT_EQ (asHostSeesIt.getText (asHostSeesIt.getDefaultValue(), 100), "1/4");
}

//==============================================================================
TEST (DivisionTables, ListNineteenRisingLengthsThatMatchTheirLabels)
{
    // Both table sizes are checked at compile time, so a size mismatch fails the build.
    static_assert (divisionNames.size() == 19 && divisionBeats.size() == 19);

    for (size_t i = 0; i < divisionBeats.size(); ++i)
    {
        EXPECT_EQ (divisionBeats[i], beatsFromLabel (divisionNames[i])) << divisionNames[i];

        // Lengths must rise strictly, from 0.015625 up to 32 quarter notes.
        if (i > 0)
            EXPECT_LT (divisionBeats[i - 1], divisionBeats[i]) << divisionNames[i];
    }

    EXPECT_STREQ (divisionNames[4], "1/16T");
    EXPECT_EQ (divisionBeats[4], 1.0 / 6.0);
    EXPECT_STREQ (divisionNames[11], "1/4");
    EXPECT_EQ (divisionBeats[11], 1.0);
    EXPECT_EQ (divisionBeats.front(), 0.015625);
    EXPECT_EQ (divisionBeats.back(), 32.0);
}

//==============================================================================
TEST (ParameterLayout, HostNumbersAreTheStringHashWithTheTopBitCleared)
{
    // hashHasTopBit marks IDs whose 32-bit hash has bit 31 set; only feedback does, so only its
    // host number differs from its hash.
    struct NumberCase { const char* id; std::uint32_t hostNumber; bool hashHasTopBit; };

    const NumberCase cases[] = {
        { "time", 3560141u, false },
        { "feedback", 1955982213u, true },
        { "sync", 3545755u, false },
        { "division", 364720301u, false },
        { "tone", 3565938u, false },
        { "mix", 108124u, false },
    };

    for (const auto& c : cases)
    {
        const auto hash = idHash (c.id);
        // The host number is the hash with bit 31 masked off, which keeps it non-negative as a
        // signed 32-bit value.
        EXPECT_EQ (hash & 0x7fffffffu, c.hostNumber) << c.id;
        EXPECT_EQ ((hash & 0x80000000u) != 0, c.hashHasTopBit) << c.id;
        EXPECT_EQ (hash != c.hostNumber, c.hashHasTopBit) << c.id;

        // The framework derives the number from its own string hash; both must agree.
        EXPECT_EQ (static_cast<std::uint32_t> (juce::String (c.id).hashCode()), hash) << c.id;
    }
}
