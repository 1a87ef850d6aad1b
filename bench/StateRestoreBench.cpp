#include "processor/OrvDelayProcessor.h"
#include "processor/StateBlockCheck.h"
#include "tests/StateBlockText.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// Restoring a saved state on the host's thread: the processor's own block, and the
// slowest kinds of text the state check lets through, each once as large as fits
// in 64 KiB and once as large as the check accepts. The ones at the bound should
// take a small multiple of the ones of 64 KiB.
namespace
{
    using namespace StateBlockText;
    using TextOfCount = std::function<std::string (int)>;

    // The text of the largest count that is accepted and no longer than maxBytes.
    std::string largestText (const TextOfCount& textOf, const juce::StringArray& ids, size_t maxBytes)
    {
        return textOf (largestCount ([&] (int n)
        {
            const auto text = textOf (n);
            return text.size() <= maxBytes && passesCheck (text, ids);
        }));
    }

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    // Each kind is slow in its own way: elements by their number, references by the
    // parser's work on each, raw quotes by what the writer makes of them, names by
    // the framework's pool of them.
    const TextOfCount kinds[] {
        [] (int n) { return header + "<PARAMS>" + repeated ("<a/>", n) + "</PARAMS>"; },
        [] (int n) { return header + "<PARAMS>" + repeated ("<a b='" + repeated ("&#9;", 1000) + "'/>", n) + "</PARAMS>"; },
        [] (int n) { return header + "<PARAMS note='" + repeated ("\"", n) + "'/>"; },
        [] (int n) { return header + "<PARAMS" + attributes (59) + ">" + repeated ("<a0" + attributes (59) + "/>", n) + "</PARAMS>"; },
    };

    const char* const kindNames[] { "elements", "references", "raw quotes", "names at the limit" };
}

// Arguments: the kind of text, and 0 for 64 KiB or 1 for the bound.
static void BM_RestoreState (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    OrvDelayProcessor processor;
    const auto ids = StateBlockCheck::parameterIdsOf (processor);
    const auto atBound = state.range (1) != 0;
    const auto text = largestText (kinds[state.range (0)], ids, atBound ? std::string::npos : (size_t) 64 * 1024);
    const auto block = makeBlock (text);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    state.SetLabel (std::string (kindNames[state.range (0)]) + ", " + std::to_string (text.size()) + " bytes");
}

// The processor's own block, and one with thousands of distinct names, which the
// check refuses before the parser sees it.
static void BM_RestoreOwnAndRefusedState (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    OrvDelayProcessor processor;
    juce::MemoryBlock block;

    if (state.range (0) == 0)
    {
        processor.getStateInformation (block);
    }
    else
    {
        // 200 elements of 255 attributes, every name new and three letters long.
        const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const auto size = letters.size();
        std::string text = header + "<PARAMS>";
        size_t name = 0;

        for (int i = 0; i < 200; ++i)
        {
            text += "<e" + std::to_string (i);

            for (int k = 0; k < 255; ++k, ++name)
                text += std::string (" ") + letters[name / (size * size) % size] + letters[name / size % size] + letters[name % size] + "=''";

            text += "/>";
        }

        block = makeBlock (text + "</PARAMS>");
    }

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    state.SetLabel ((state.range (0) == 0 ? "own, " : "many names, refused, ") + std::to_string (block.getSize()) + " bytes");
}

BENCHMARK (BM_RestoreState)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreOwnAndRefusedState)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
