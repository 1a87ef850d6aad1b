/*
 * Checks how the processor's state is saved and restored. It covers the binary block
 * getStateInformation writes, whether every number written as text reads back to the same float,
 * how a restore applies, keeps or defaults each of the six parameters and the theme property, and
 * that malformed blocks change nothing. Blocks are built and read with the StateTestHelpers
 * functions, which handle the framework's header of magic bytes and little-endian length and the
 * trailing zero byte around the XML text. Snapshot compares the whole saved block and the raw
 * values, so a refused restore that altered any saved text or any value shows up.
 */
#include "StateTestHelpers.h"
#include "processor/SavedNumber.h"

#include <gtest/gtest.h>

using namespace StateTestHelpers;

namespace
{
    // Everything a restore could change: the block the processor would save now
    // holds the whole tree, "theme" included, and the raw values are what the
    // audio path reads.
    struct Snapshot
    {
        // The full bytes getStateInformation writes at the moment the Snapshot is built.
        juce::MemoryBlock block;
        // The six raw parameter values, in the helpers' layout order.
        Values values;

        // Taking both at once lets a test build one Snapshot before a call and one after to prove
        // the call changed nothing.
        explicit Snapshot (OrvDelayProcessor& processor)
            : block (saveState (processor)), values (rawValues (processor)) {}

        // The blocks must match byte for byte, so even changed spacing or attribute order counts
        // as a change.
        bool operator== (const Snapshot& other) const { return block == other.block && values == other.values; }
    };
}

TEST (SavedState, NewProcessorWritesTheFrameworkBlockOfItsDefaults)
{
    OrvDelayProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // The size is checked before any byte is indexed; 9 bytes are the 8-byte header plus the final
    // zero.
    ASSERT_GT (block.getSize(), 9u);
    // The first four bytes must be the framework's fixed magic bytes.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // Bytes 4 to 7 hold the text length little-endian: the whole size minus the 8 header bytes and
    // the trailing zero, so a 300-byte block gives 291.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    // One space separates the declaration from the root, and no line breaks, tabs or double spaces
    // appear, so the XML is written on one line.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t")) << text;
    EXPECT_FALSE (text.contains ("  ")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // A new processor writes no root attributes; theme appears only once it has been set.
    EXPECT_EQ (xml->getNumAttributes(), 0);

    // Children come out sorted alphabetically by id, not in layout order.
    const char* expectedOrder[] = { "division", "feedback", "mix", "sync", "time", "tone" };
    ASSERT_EQ (xml->getNumChildElements(), 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getAttributeValue (0), expectedOrder[i]);
    }

    // Values are looked up by id because the written order differs from the layout order of
    // defaultValues.
    for (size_t i = 0; i < parameterIds.size(); ++i)
        EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", parameterIds[i])->getDoubleAttribute ("value"), defaultValues[i])
            << parameterIds[i];
}

TEST (SavedState, RestoringASavedBlockBringsBackAllSixValues)
{
    OrvDelayProcessor processor;
    setRawValues (processor, movedValues);
    const auto saved = saveState (processor);

    // A third set overwrites the saved one, so the restore has to change every value back;
    // restoring into a fresh processor then shows nothing depends on the old instance.
    setRawValues (processor, { 20.0f, 0.1f, 0.0f, 17.0f, 9000.0f, 0.05f });
    restoreState (processor, saved);
    expectValues (rawValues (processor), movedValues, "same processor");

    OrvDelayProcessor fresh;
    restoreState (fresh, saved);
    expectValues (rawValues (fresh), movedValues, "fresh processor");
}

// A restore reads each value as the number its text stands for, and a parameter
// takes it as a 32-bit float. Every value the processor writes gives exactly the
// float that the framework's own reader gives (which keeps only 18 digits, and so
// can be a last bit of a double off), so a saved project restores to the very
// values it did before.
TEST (SavedState, WrittenValuesReadAsTheFrameworkReadsThem)
{
    OrvDelayProcessor processor;
    juce::Random random (7);
    // Counter of value attributes checked, compared at the end to prove no save dropped a child.
    constexpr int steps = 2048;
    int valuesRead = 0;

    // Even steps over each normalised range, its defaults, then random points.
    for (int i = -1; i <= 2 * steps; ++i)
    {
        // At i = -1 each parameter takes its default, from 0 to 2048 it steps by 1/2048 (i = 1024
        // gives 0.5), and above that it takes random points.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (i < 0 ? parameter->getDefaultValue()
                                              : i <= steps ? (float) i / (float) steps
                                                          : random.nextFloat());

        const auto xml = juce::parseXML (textOf (saveState (processor)));
        ASSERT_NE (xml, nullptr);

        for (const auto* child : xml->getChildIterator())
        {
            const auto text = child->getStringAttribute ("value");
            ASSERT_TRUE (text.isNotEmpty());
            // Both readers go through the same cast, so this compares the floats a parameter would
            // hold, not the doubles.
            EXPECT_EQ ((float) SavedNumber::read (text), (float) text.getDoubleValue())
                << child->getStringAttribute ("id") << " = " << text;
            ++valuesRead;
        }
    }

    // There are 2 * 2048 + 2 = 4098 saves of six children each, so 24588 values.
    EXPECT_EQ (valuesRead, 6 * (2 * steps + 2));
}

TEST (SavedState, ThemeTravelsAsTheRootsOnlyAttribute)
{
    OrvDelayProcessor processor;
    // A property on the tree's root is written as an attribute of the root element.
    processor.apvts.state.setProperty ("theme", 2, nullptr);
    const auto saved = saveState (processor);

    // Theme sits on the root, and the first PARAM follows with no space in between.
    EXPECT_TRUE (textOf (saved).contains ("<PARAMS theme=\"2\"><PARAM ")) << textOf (saved);

    OrvDelayProcessor fresh;
    restoreState (fresh, saved);
    // The fallback of -1 keeps a lost theme from passing as 2.
    EXPECT_EQ ((int) fresh.apvts.state.getProperty ("theme", -1), 2);
}

// Each block is restored into a processor whose values were all moved away from
// their defaults, so that a value kept, applied or reset can be told apart.
TEST (SavedState, AcceptedBlocksApplyTheirChildren)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        Values expected;
    };

    const auto given = Values { 700.0f, 0.3f, 0.0f, 15.0f, 2500.0f, 0.6f };
    const auto givenBlock = makeBlock (paramsXml (valueAttributes (given)));
    auto withoutMix = valueAttributes (given);
    // An empty attribute text makes paramsXml leave the mix child out entirely.
    withoutMix[5] = {};
    auto timeTooLong = valueAttributes (given);
    // 5000 lies past the top of the time range, and 1500 is the value it is expected to clamp to.
    timeTooLong[0] = "value=\"5000\"";
    auto feedbackWithoutValue = valueAttributes (given);
    // The feedback child stays but has no value attribute.
    feedbackWithoutValue[1] = "extra=\"1\"";
    // Every value lies below its range; a tone of 0 is below the 400 the range starts at.
    const auto belowRanges = valueAttributes ({ -5.0f, -1.0f, -3.0f, -4.0f, 0.0f, -0.5f });

    // The root tag matches whatever its case; a missing child keeps its current value while a
    // child without a value takes the default. A length field beyond the data is still accepted,
    // even with the final zero byte cut off, so the text is read from what the block holds.
    const Case cases[] = {
        { "all six given", givenBlock, given },
        { "root in small letters", makeBlock (paramsXml (valueAttributes (given), "params")), given },
        { "root with other capitals", makeBlock (paramsXml (valueAttributes (given), "Params")), given },
        { "mix missing keeps mix", makeBlock (paramsXml (withoutMix)), { 700.0f, 0.3f, 0.0f, 15.0f, 2500.0f, movedValues[5] } },
        { "time 5000 ends at 1500", makeBlock (paramsXml (timeTooLong)), { 1500.0f, 0.3f, 0.0f, 15.0f, 2500.0f, 0.6f } },
        { "child without value takes the default", makeBlock (paramsXml (feedbackWithoutValue)), { 700.0f, 0.45f, 0.0f, 15.0f, 2500.0f, 0.6f } },
        { "values below the ranges end at the starts", makeBlock (paramsXml (belowRanges)), { 10.0f, 0.0f, 0.0f, 0.0f, 400.0f, 0.0f } },
        { "no children keeps everything", makeBlock (paramsXml ({})), movedValues },
        { "length field beyond the data", withLengthField (givenBlock, (juce::uint32) givenBlock.getSize() + 1000), given },
        { "length field beyond the data, no zero byte",
          withLengthField (juce::MemoryBlock (givenBlock.getData(), givenBlock.getSize() - 1), 100000), given },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh processor moved off its defaults, so nothing carries over from
        // the case before.
        OrvDelayProcessor processor;
        setRawValues (processor, movedValues);
        restoreState (processor, c.block);
        expectValues (rawValues (processor), c.expected, c.name);
    }
}

TEST (SavedState, RootInSmallLettersIsWrittenBackAsItCame)
{
    OrvDelayProcessor processor;
    // A root in small letters is accepted and kept in the tree as it came.
    restoreState (processor, makeBlock (paramsXml (valueAttributes (movedValues), "params")));

    const auto saved = textOf (saveState (processor));
    EXPECT_TRUE (saved.contains ("?> <params>")) << saved;
    EXPECT_TRUE (saved.endsWith ("</params>")) << saved;

    OrvDelayProcessor next;
    // The written-back block must restore as well, with its small-letter root.
    restoreState (next, makeBlock (saved));
    expectValues (rawValues (next), movedValues, "restored from the written-back block");
}

TEST (SavedState, MissingChildIsWrittenAgainOnTheNextSave)
{
    OrvDelayProcessor processor;
    setRawValues (processor, movedValues);

    auto withoutMix = valueAttributes (defaultValues);
    withoutMix[5] = {};
    // Mix is left out of the restored block while the processor holds its moved value.
    restoreState (processor, makeBlock (paramsXml (withoutMix)));

    const auto xml = juce::parseXML (textOf (saveState (processor)));
    ASSERT_NE (xml, nullptr);
    // The save still writes six children, the missing one taken from the current value.
    EXPECT_EQ (xml->getNumChildElements(), 6);

    const auto* mix = xml->getChildByAttribute ("id", "mix");
    ASSERT_NE (mix, nullptr);
    // The kept moved value is written, not the default the restored block held for the others.
    EXPECT_FLOAT_EQ ((float) mix->getDoubleAttribute ("value"), movedValues[5]);
}

TEST (SavedState, RefusedBlocksChangeNothingAtAll)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };

    const auto valid = makeBlock (paramsXml (valueAttributes (defaultValues)));

    juce::MemoryBlock randomBytes (512);
    juce::Random random (0x5eed);
    // Fixed seed, so a failing case repeats the same bytes.
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    auto wrongMagic = valid;
    // Changing only the last magic byte must be enough to refuse the block.
    static_cast<char*> (wrongMagic.getData())[3] = 0x22;

    // Refused headers are shorter than 8 bytes, have zero length, set the length's top bit or
    // carry wrong magic; refused texts are not XML, are unclosed or have a root other than PARAMS.
    const Case cases[] = {
        { "empty block", {} },
        { "8 bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "magic with length 0", withLengthField (valid, 0) },
        { "length field with its top bit set", withLengthField (valid, 0x80000000u | (juce::uint32) valid.getSize()) },
        { "wrong magic", wrongMagic },
        { "random bytes", randomBytes },
        { "text that is not XML", makeBlock ("time=700 feedback=0.3") },
        { "unclosed root", makeBlock ("<PARAMS><PARAM id=\"time\" value=\"700\"/>") },
        { "root STATE", makeBlock (paramsXml (valueAttributes (defaultValues), "STATE")) },
    };

    for (const auto& c : cases)
    {
        OrvDelayProcessor processor;
        setRawValues (processor, movedValues);
        // Theme is set so that a refused block that cleared or replaced it would show in the saved
        // block.
        processor.apvts.state.setProperty ("theme", 1, nullptr);
        const Snapshot before (processor);

        restoreState (processor, c.block);
        EXPECT_TRUE (Snapshot (processor) == before) << c.name;
    }

    OrvDelayProcessor processor;
    const Snapshot before (processor);
    // Null data and a negative size must both be refused, even when the data pointer is a valid
    // block.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), -1);
    EXPECT_TRUE (Snapshot (processor) == before) << "null data or negative size";
}
