#include "processor/OrvDelayProcessor.h"
#include "processor/StateBlockCheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Restores any bytes as a saved state, the way a host hands the processor its part
// of a project file, and then holds the processor to what a restore promises: no
// crash or sanitizer report on the way, parameters that stay finite and in range,
// a refused block that changes nothing, and, for every block it takes, a save that
// restores again to the same values (up to the rounding of the trip through each
// parameter's normalised range) and, where they are exactly the same, is saved
// again to the same bytes.
namespace
{
    void require (bool condition, const char* promise)
    {
        if (! condition)
        {
            std::fprintf (stderr, "Broken promise: %s\n", promise);
            std::abort();
        }
    }

    juce::MemoryBlock save (OrvDelayProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    bool valuesAreFiniteAndInRange (OrvDelayProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto raw = processor.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();

            if (! std::isfinite (raw) || raw < range.start || raw > range.end)
                return false;
        }

        return true;
    }

    // A parameter takes a restored value through its normalised range, in 32-bit
    // floats, so a value can come back a few of its last bits off: "538" restores
    // as 538.000122, and that as 538.000183. The normalised values stay within one
    // step of float precision.
    enum class Match { exactly, withinRounding, no };

    Match valuesMatch (OrvDelayProcessor& a, OrvDelayProcessor& b)
    {
        auto match = Match::exactly;

        for (auto* parameter : a.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto& range = ranged->getNormalisableRange();
            const auto rawA = a.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto rawB = b.apvts.getRawParameterValue (ranged->paramID)->load();

            if (rawA == rawB)
                continue;

            if (std::abs (range.convertTo0to1 (rawA) - range.convertTo0to1 (rawB)) > std::numeric_limits<float>::epsilon())
                return Match::no;

            match = Match::withinRounding;
        }

        return match;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameter state and timers need the framework's message machinery. It stays up
    // until the process ends: shutting it down from a static destructor would run
    // after the framework's own statics are gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The host's size is an int; larger inputs cannot reach the processor.
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    OrvDelayProcessor processor;
    const auto before = save (processor);
    const auto ids = StateBlockCheck::parameterIdsOf (processor);
    const auto passesCheck = StateBlockCheck::isSafeToParse (data, (int) size, ids);

    processor.setStateInformation (data, (int) size);
    require (valuesAreFiniteAndInRange (processor), "parameters finite and in range");

    const auto after = save (processor);

    if (! passesCheck)
    {
        require (after == before, "a refused block changes nothing");
        return 0;
    }

    // Whatever was taken must be written so that it is taken again, whatever the
    // writer's escaping has made of it, and saved again unchanged.
    require (StateBlockCheck::isSafeToParse (after.getData(), (int) after.getSize(), ids), "a saved state passes the check");

    OrvDelayProcessor restored;
    restored.setStateInformation (after.getData(), (int) after.getSize());
    const auto match = valuesMatch (processor, restored);
    require (match != Match::no, "a saved state restores the same values");

    // A value that came back a bit off is saved as it now is, so only a restore that
    // gave exactly the same values must save the same bytes.
    if (match == Match::exactly)
        require (save (restored) == after, "a restored save is saved to the same bytes");

    return 0;
}
