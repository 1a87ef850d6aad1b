#pragma once

#include "processor/StateBlockCheck.h"

#include <functional>
#include <string>

// Texts of saved states and the blocks that carry them, for the state tests and the
// restore benchmark.
namespace StateBlockText
{
    inline std::string repeated (const std::string& piece, int times)
    {
        std::string result;
        result.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += piece;

        return result;
    }

    // The given count of distinct attributes, for an element's start tag.
    inline std::string attributes (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=''";

        return text;
    }

    // A block in the framework's binary XML layout around any bytes, whether or not
    // they are XML or even UTF-8.
    inline juce::MemoryBlock makeBlock (const std::string& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        out.flush();
        return block;
    }

    // Whether the state check takes the block around the text, for these parameter IDs.
    inline bool passesCheck (const std::string& text, const juce::StringArray& parameterIds)
    {
        const auto block = makeBlock (text);
        return StateBlockCheck::isSafeToParse (block.getData(), (int) block.getSize(), parameterIds);
    }

    // The largest count for which holds is true, when it is true for 0 and false from
    // some count on: found by doubling, then halving.
    inline int largestCount (const std::function<bool (int)>& holds)
    {
        int good = 0, bad = 1;

        while (holds (bad))
            bad *= 2;

        while (bad - good > 1)
        {
            const auto middle = good + (bad - good) / 2;
            (holds (middle) ? good : bad) = middle;
        }

        return good;
    }
}
