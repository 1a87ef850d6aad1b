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
// restores again to the same values and is saved again to the same bytes.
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

    bool valuesMatch (OrvDelayProcessor& a, OrvDelayProcessor& b)
    {
        for (auto* parameter : a.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (a.apvts.getRawParameterValue (ranged->paramID)->load() != b.apvts.getRawParameterValue (ranged->paramID)->load())
                return false;
        }

        return true;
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
    require (valuesMatch (processor, restored), "a saved state restores the same values");
    require (save (restored) == after, "a restored save is saved to the same bytes");

    return 0;
}
