#pragma once

#include "StateBlockText.h"
#include "processor/OrvDelayProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

// Building and reading saved-state blocks for the state tests.
namespace StateTestHelpers
{
    // The parameter IDs in layout order; every array of values below follows it.
    inline const std::array<const char*, 6> parameterIds { "time", "feedback", "sync", "division", "tone", "mix" };

    using Values = std::array<float, 6>;

    inline const Values defaultValues { 350.0f, 0.45f, 0.0f, 11.0f, 4500.0f, 0.35f };

    // Far from every default, so that a parameter that falls back is seen.
    inline const Values movedValues { 900.0f, 0.8f, 1.0f, 3.0f, 1200.0f, 0.9f };

    inline juce::StringArray idArray()
    {
        return { parameterIds.data(), (int) parameterIds.size() };
    }

    inline Values rawValues (OrvDelayProcessor& processor)
    {
        Values values {};

        for (size_t i = 0; i < parameterIds.size(); ++i)
            values[i] = processor.apvts.getRawParameterValue (parameterIds[i])->load();

        return values;
    }

    inline void setRawValues (OrvDelayProcessor& processor, const Values& values)
    {
        for (size_t i = 0; i < parameterIds.size(); ++i)
        {
            auto* parameter = processor.apvts.getParameter (parameterIds[i]);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
        }
    }

    // Equal up to the 32-bit rounding of the trip through each normalised range.
    inline void expectValues (const Values& actual, const Values& expected, const juce::String& context)
    {
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-5f * (std::abs (expected[i]) + 1.0f)) << context << ": " << parameterIds[i];
    }

    inline juce::MemoryBlock saveState (OrvDelayProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    inline void restoreState (OrvDelayProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    using StateBlockText::attributes;
    using StateBlockText::makeBlock;
    using StateBlockText::repeated;

    inline juce::MemoryBlock makeBlock (const juce::String& text)
    {
        return makeBlock (text.toStdString());
    }

    inline juce::MemoryBlock makeBlock (const char* text)
    {
        return makeBlock (std::string (text));
    }

    // The block with its length field replaced.
    inline juce::MemoryBlock withLengthField (juce::MemoryBlock block, juce::uint32 length)
    {
        auto* field = static_cast<juce::uint8*> (block.getData()) + 4;

        for (int i = 0; i < 4; ++i)
            field[i] = (juce::uint8) (length >> (8 * i));

        return block;
    }

    // The XML text of a block, without the header and the final zero byte.
    inline juce::String textOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // A PARAMS root holding one child per value given, in layout order; an empty
    // text leaves that child out.
    inline juce::String paramsXml (const std::array<juce::String, 6>& values, const juce::String& rootTag = "PARAMS")
    {
        juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + ">";

        for (size_t i = 0; i < parameterIds.size(); ++i)
            if (values[i].isNotEmpty())
                xml << "<PARAM id=\"" << parameterIds[i] << "\" " << values[i] << "/>";

        return xml + "</" + rootTag + ">";
    }

    // The attribute text that sets each of the given values.
    inline std::array<juce::String, 6> valueAttributes (const Values& values)
    {
        std::array<juce::String, 6> attributes;

        for (size_t i = 0; i < values.size(); ++i)
            attributes[i] = "value=\"" + juce::String (values[i]) + "\"";

        return attributes;
    }
}
