#include "StateTestHelpers.h"
#include "processor/StateBlockCheck.h"

#include <gtest/gtest.h>

#include <functional>

using namespace StateTestHelpers;

namespace
{
    // A root whose first child would set "time" to 700, followed by elements nested
    // the given number of levels below the root.
    std::string nestedBelowRoot (int levels)
    {
        return "<PARAMS><PARAM id=\"time\" value=\"700\"/>" + repeated ("<a>", levels) + repeated ("</a>", levels) + "</PARAMS>";
    }

    std::string nestedElements (int levels)
    {
        return repeated ("<a>", levels) + repeated ("</a>", levels);
    }

    // A root holding the given count of empty children.
    std::string emptyChildren (int count)
    {
        return "<PARAMS>" + repeated ("<a/>", count) + "</PARAMS>";
    }

    // A root holding empty children of the given count of distinct names.
    std::string distinctChildren (int count)
    {
        std::string text = "<PARAMS>";

        for (int i = 0; i < count; ++i)
            text += "<n" + std::to_string (i) + "/>";

        return text + "</PARAMS>";
    }

    juce::MemoryBlock withoutFinalZero (juce::MemoryBlock block)
    {
        block.setSize (block.getSize() - 1);
        return block;
    }

    struct TextCase
    {
        const char* name;
        std::string text;
        bool accepted;
    };
}

// The check on its own: what it lets through to the framework's parser and what
// it stops.
TEST (StateBlockCheck, AcceptsWellFormedTextAndStopsWhatHarmsTheParser)
{
    const auto maxDepth = StateBlockCheck::limits.maxNestingDepth;
    const auto maxElements = StateBlockCheck::limits.maxElements;
    // Besides the root's, the names a save may add count from the start: PARAM, id,
    // value and theme.
    const auto freeNames = StateBlockCheck::limits.maxDistinctNames - 5;
    const auto maxValueBytes = StateBlockCheck::limits.maxAttributeValueBytes;

    const TextCase cases[] = {
        { "empty root", "<PARAMS/>", true },
        { "spaces, comments and instructions around the markup",
          "\n<!-- by hand -->\r\n<?xml-stylesheet x?>\t<PARAMS >\n  <PARAM id='time' value = '700' />\n<!-- c -->x</PARAMS >\n", true },
        { "predefined and character references",
          "<PARAMS a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;&#10;&#1114111;\">x &amp; y &#x41;</PARAMS>", true },
        { "CDATA holding markup characters", "<PARAMS><![CDATA[<a> & </b>]]></PARAMS>", true },
        { "UTF-8 text", "<PARAMS name=\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x8e\xb5\">\xc3\xa9</PARAMS>", true },
        { "greater-than sign in a value", "<PARAMS a=\"1 > 0\"/>", true },
        { "anything after the root is never parsed", "<PARAMS/><junk <<< &bad;", true },
        { "nesting at the limit", nestedElements (maxDepth), true },
        { "elements at the limit with the six children a save appends", emptyChildren (maxElements - 7), true },
        { "distinct attribute names at the limit", "<PARAMS" + attributes (freeNames) + "/>", true },
        { "distinct element names at the limit", distinctChildren (freeNames), true },
        { "names at the limit, each used again in other elements and as a tag",
          "<PARAMS" + attributes (freeNames) + "><a0" + attributes (freeNames) + "/><PARAM id='mix' value='1' theme=''"
              + attributes (freeNames) + "/></PARAMS>", true },
        { "attribute value at the limit", "<PARAMS a='" + std::string ((size_t) maxValueBytes, 'x') + "'/>", true },
        { "attribute value of references at the limit", "<PARAMS a='" + repeated ("&#65536;", maxValueBytes / 4) + "'/>", true },

        { "document type declaration", "<!DOCTYPE PARAMS><PARAMS/>", false },
        { "document type declaration with entities", "<!DOCTYPE PARAMS [<!ENTITY t \"700\">]><PARAMS a=\"&t;\"/>", false },
        { "nesting one beyond the limit", nestedElements (maxDepth + 1), false },
        { "elements one beyond the limit with the six children a save appends", emptyChildren (maxElements - 6), false },
        { "distinct attribute names one beyond the limit", "<PARAMS" + attributes (freeNames + 1) + "/>", false },
        { "distinct element names one beyond the limit", distinctChildren (freeNames + 1), false },
        { "names one beyond the limit in another element", "<PARAMS" + attributes (freeNames) + "><a0 b=''/></PARAMS>", false },
        { "thousands of distinct names", distinctChildren (5000), false },
        { "attribute value one byte beyond the limit", "<PARAMS a='" + std::string ((size_t) maxValueBytes + 1, 'x') + "'/>", false },
        { "attribute value of references beyond the limit", "<PARAMS a='x" + repeated ("&#65536;", maxValueBytes / 4) + "'/>", false },
        { "empty element one beyond the limit", repeated ("<a>", maxDepth) + "<b/>" + repeated ("</a>", maxDepth), false },
        { "unknown entity", "<PARAMS>&nbsp;</PARAMS>", false },
        { "markup inside an unknown reference", "<PARAMS>&<a><b></b></a>;</PARAMS>", false },
        { "reference without semicolon", "<PARAMS a=\"&amp\"/>", false },
        { "hex reference cut by the end of the text", "<PARAMS a=\"&#x", false },
        { "reference to code point 0", "<PARAMS a=\"&#0;\"/>", false },
        { "reference to a surrogate", "<PARAMS a=\"&#xD800;\"/>", false },
        { "reference beyond U+10FFFF", "<PARAMS a=\"&#x110000;\"/>", false },
        { "reference without digits", "<PARAMS a=\"&#x;\"/>", false },
        { "reference with nine digits", "<PARAMS a=\"&#000000065;\"/>", false },
        { "overlong UTF-8", "<PARAMS a=\"\xc0\xaf\"/>", false },
        { "overlong less-than sign", "<PARAMS>\xc0\xbc" "a/></PARAMS>", false },
        { "stray continuation byte", "<PARAMS a=\"\x80\"/>", false },
        { "UTF-8 surrogate", "<PARAMS a=\"\xed\xa0\x80\"/>", false },
        { "binary attribute", "<PARAMS base64:blob=\"4.AAAAAA\"/>", false },
        { "repeated attribute", "<PARAMS><PARAM id=\"mix\" value=\"0.2\" value=\"0.7\"/></PARAMS>", false },
        { "less-than sign in a value", "<PARAMS a=\"<b/>\"/>", false },
        { "unquoted value", "<PARAMS a=1/>", false },
        { "attributes without space between", "<PARAMS a=\"1\"b=\"2\"/>", false },
        { "end tag of another element", "<PARAMS></PARAMZ>", false },
        { "text before the root", "x<PARAMS/>", false },
        { "space after the opening bracket", "< PARAMS/>", false },
        { "comment inside a tag", "<PARAMS <!-- c --> />", false },
        { "instruction inside an element", "<PARAMS><?pi?><a/></PARAMS>", false },
        { "unterminated comment", "<!-- <PARAMS/>", false },
        { "unclosed root", "<PARAMS><PARAM id=\"time\"/>", false },
        { "nothing but a zero byte", std::string (1, '\0'), false },
    };

    for (const auto& c : cases)
    {
        const auto block = makeBlock (c.text);
        EXPECT_EQ (StateBlockCheck::isSafeToParse (block.getData(), (int) block.getSize(), idArray()), c.accepted) << c.name;
    }

    OrvDelayProcessor processor;
    const auto ownBlock = saveState (processor);
    EXPECT_TRUE (StateBlockCheck::isSafeToParse (ownBlock.getData(), (int) ownBlock.getSize(), idArray())) << "the processor's own block";
}

TEST (StateBlockCheck, ReadsTheTextAsTheFrameworkDoes)
{
    // Cut by the length field: what follows is not part of the text.
    const auto shortened = withLengthField (makeBlock ("<PARAMS/>\xff\xff"), 9);
    EXPECT_TRUE (StateBlockCheck::isSafeToParse (shortened.getData(), (int) shortened.getSize(), idArray()));

    // What follows the root is never parsed, whatever it holds.
    const auto junkAfterRoot = withoutFinalZero (makeBlock ("<PARAMS/>\xf0\x9f"));
    EXPECT_TRUE (StateBlockCheck::isSafeToParse (junkAfterRoot.getData(), (int) junkAfterRoot.getSize(), idArray()));

    // A sequence cut by the end of the data, inside the root.
    const auto cutSequence = withoutFinalZero (makeBlock ("<PARAMS a=\"\xf0\x9f"));
    EXPECT_FALSE (StateBlockCheck::isSafeToParse (cutSequence.getData(), (int) cutSequence.getSize(), idArray()));

    // Cut by a zero byte: the parser stops there, so a root closed only after it is unclosed.
    const auto zeroInside = makeBlock (std::string ("<PARAMS>\0</PARAMS>", 18));
    EXPECT_FALSE (StateBlockCheck::isSafeToParse (zeroInside.getData(), (int) zeroInside.getSize(), idArray()));

    // The size limit counts the text the framework reads, up to the length field or
    // the first zero byte, and none of the bytes after it. Spaces before the root
    // are read but never written back, so only the text's own length is at stake.
    const auto limit = (size_t) StateBlockCheck::limits.maxTextBytes;
    const auto textOfLength = [] (size_t length) { return std::string (length - 9, ' ') + "<PARAMS/>"; };

    const auto atLimit = makeBlock (textOfLength (limit));
    EXPECT_TRUE (StateBlockCheck::isSafeToParse (atLimit.getData(), (int) atLimit.getSize(), idArray()));

    const auto overLimit = makeBlock (textOfLength (limit + 1));
    EXPECT_FALSE (StateBlockCheck::isSafeToParse (overLimit.getData(), (int) overLimit.getSize(), idArray()));

    auto bytesAfterTheZero = atLimit;
    bytesAfterTheZero.append (std::string (1 << 20, 'x').data(), 1 << 20);
    EXPECT_TRUE (StateBlockCheck::isSafeToParse (bytesAfterTheZero.getData(), (int) bytesAfterTheZero.getSize(), idArray()));

    const auto cutByTheLengthField = withLengthField (withoutFinalZero (makeBlock (textOfLength (limit) + std::string (1 << 20, ' '))),
                                                      (juce::uint32) limit);
    EXPECT_TRUE (StateBlockCheck::isSafeToParse (cutByTheLengthField.getData(), (int) cutByTheLengthField.getSize(), idArray()));
}

namespace
{
    struct HostileCase
    {
        const char* name;
        juce::MemoryBlock block;
    };

    class HostileBlock : public ::testing::TestWithParam<HostileCase> {};

    std::string printCaseName (const ::testing::TestParamInfo<HostileCase>& info)
    {
        return info.param.name;
    }
}

// Each of these would crash, read out of bounds or change "time" if it reached
// the framework; each case is its own test so that its time is reported.
TEST_P (HostileBlock, ChangesNothing)
{
    OrvDelayProcessor processor;
    setRawValues (processor, movedValues);
    processor.apvts.state.setProperty ("theme", 1, nullptr);
    const auto before = saveState (processor);
    const auto valuesBefore = rawValues (processor);

    restoreState (processor, GetParam().block);

    EXPECT_EQ (rawValues (processor), valuesBefore);
    EXPECT_TRUE (saveState (processor) == before);
}

INSTANTIATE_TEST_SUITE_P (SavedState, HostileBlock, ::testing::Values (
    HostileCase { "Nesting100000Levels", makeBlock (nestedBelowRoot (100000)) },
    HostileCase { "Nesting9000LevelsWithinTheSizeLimit", makeBlock (nestedBelowRoot (9000)) },
    HostileCase { "NestingHiddenInAnUnknownReference",
                  makeBlock ("<PARAMS><PARAM id=\"time\" value=\"700\"/>&" + nestedElements (9000) + ";</PARAMS>") },
    HostileCase { "FourMegabyteBlock",
                  makeBlock ("<PARAMS><PARAM id=\"time\" value=\"700\"/>" + repeated ("<x/>", 1 << 20) + "</PARAMS>") },
    HostileCase { "DocumentTypeWithEntity",
                  makeBlock ("<?xml version=\"1.0\"?><!DOCTYPE PARAMS [<!ENTITY t \"700\">]>"
                             "<PARAMS><PARAM id=\"time\" value=\"&t;\"/></PARAMS>") },
    HostileCase { "DocumentTypeWithSelfReferringEntity",
                  makeBlock ("<!DOCTYPE PARAMS [<!ENTITY a \"&a;&a;\">]><PARAMS><PARAM id=\"time\" value=\"&a;\"/></PARAMS>") },
    HostileCase { "MarkupInAnUnknownReference", makeBlock ("<PARAMS>&<PARAM id=\"time\" value=\"700\"/>;</PARAMS>") },
    HostileCase { "HexReferenceCutByTheEndOfTheData",
                  withoutFinalZero (makeBlock ("<PARAMS><PARAM id=\"time\" value=\"700\" a=\"&#x")) },
    HostileCase { "InstructionBeforeTextInsideTheRoot", makeBlock ("<PARAMS><PARAM id=\"time\" value=\"700\"/><?pi?>x</PARAMS>") },
    HostileCase { "RepeatedValueAttribute", makeBlock ("<PARAMS><PARAM id=\"time\" value=\"10\" value=\"700\"/></PARAMS>") },
    HostileCase { "BinaryAttributeDeclaringTwoGigabytes",
                  makeBlock ("<PARAMS base64:b=\"2000000000.A\"><PARAM id=\"time\" value=\"700\"/></PARAMS>") },
    HostileCase { "OverlongLessThanSignHidingAnElement",
                  makeBlock ("<PARAMS>\xc0\xbcPARAM id=\"time\" value=\"700\"/></PARAMS>") }),
    printCaseName);

// A value that is no number counts as missing: its parameter takes the default.
// Any other value is read as the number its text stands for, however many digits
// and zeros it has and however far its exponent: an infinite or overflowing one
// ends at the nearer end of the range, a vanishing one reads as 0. Every other
// child still applies, and the next save holds a value that restores to the same.
TEST (SavedState, ValuesBeyondEveryRangeEndAtTheNearerEndAndNoNumberActsAsMissing)
{
    struct Case
    {
        size_t parameter;
        const char* value;
        float expected;
    };

    const Case cases[] = {
        { 0, "nan", 350.0f }, { 4, "NaN", 4500.0f }, { 5, " nan", 0.35f }, { 1, nullptr, 0.45f },
        { 1, "inf", 0.95f }, { 2, "-inf", 0.0f }, { 3, "1e39", 18.0f }, { 5, "-1e39", 0.0f }, { 0, "3.5e38", 1500.0f },
        { 4, "-Infinity", 400.0f }, { 1, "0.5e99999999999", 0.95f }, { 3, "2e-2147483648", 0.0f },
        { 0, "1e99999999999", 1500.0f }, { 0, "1e-99999999999", 10.0f }, { 4, "-1e99999999999", 400.0f },
        { 0, "1234567890123456789012e2147483647", 1500.0f }, { 0, "1234567890123456789012e2147483643", 1500.0f },
        { 3, "1e2147483648", 18.0f }, { 5, "-0.000e-99999999999", 0.0f },
        { 0, "0e99999999999", 10.0f }, { 0, "0.0e99999999999", 10.0f }, { 0, "-0e99999999999", 10.0f },
        { 0, "0.0000000000000000001e21", 100.0f }, { 0, "0.0000000000000000000000000000007e33", 700.0f },
        { 0, "000000000000000000000000000000.7e3", 700.0f }, { 4, "12345678901234567890123e-19", 1234.5679f },
        { 0, "+7e2", 700.0f }, { 0, "+-7e2", 10.0f }, { 0, "  \t 7e2xyz", 700.0f }, { 3, "7.", 7.0f },
    };

    const auto given = Values { 700.0f, 0.3f, 1.0f, 15.0f, 2500.0f, 0.6f };

    // Starting from the defaults too: the framework writes back only the values
    // that changed, so there the next save must still hold one for every child.
    for (const auto& c : cases)
    for (const auto startMoved : { true, false })
    {
        OrvDelayProcessor processor;

        if (startMoved)
            setRawValues (processor, movedValues);

        // No value text at all leaves the child with its "id" alone.
        auto attributes = valueAttributes (given);
        attributes[c.parameter] = c.value != nullptr ? juce::String ("value=\"") + c.value + "\"" : juce::String (" ");
        restoreState (processor, makeBlock (paramsXml (attributes)));

        const auto context = juce::String (parameterIds[c.parameter]) + " = " + (c.value != nullptr ? c.value : "(none)")
                           + (startMoved ? ", from moved values" : ", from the defaults");
        auto expected = given;
        expected[c.parameter] = c.expected;
        expectValues (rawValues (processor), expected, context);

        const auto saved = saveState (processor);
        const auto xml = juce::parseXML (textOf (saved));
        ASSERT_NE (xml, nullptr) << context;
        const auto* child = xml->getChildByAttribute ("id", parameterIds[c.parameter]);
        ASSERT_NE (child, nullptr) << context;
        ASSERT_TRUE (child->hasAttribute ("value")) << context;

        OrvDelayProcessor next;
        restoreState (next, saved);
        expectValues (rawValues (next), expected, context + ", saved and restored");
    }
}

TEST (SavedState, LargestFiniteValueIsKept)
{
    OrvDelayProcessor processor;
    auto attributes = valueAttributes (movedValues);
    attributes[0] = "value=\"3.4028234e38\"";
    restoreState (processor, makeBlock (paramsXml (attributes)));

    EXPECT_EQ (rawValues (processor)[0], 1500.0f);
}

namespace
{
    bool passesCheck (const std::string& text)
    {
        return StateBlockText::passesCheck (text, idArray());
    }

    // The largest count of repeated pieces that the check still lets through.
    int largestCountAccepted (const std::function<std::string (int)>& textWithCount)
    {
        return StateBlockText::largestCount ([&] (int n) { return passesCheck (textWithCount (n)); });
    }

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    // A state whose root holds an unknown attribute of the given text.
    std::string withNote (const std::string& note)
    {
        return header + "<PARAMS note='" + note + "'><PARAM id=\"time\" value=\"700\"/></PARAMS>";
    }

    // As many repeats of the piece as make a block of the given size.
    std::string noteFillingBlock (const std::string& piece, size_t blockBytes)
    {
        const auto room = blockBytes - 9 - withNote ({}).size();
        return withNote (repeated (piece, (int) (room / piece.size())) + std::string (room % piece.size(), 'x'));
    }
}

// Whatever a restore takes is saved as a block that the next restore takes again,
// to the same values and the same bytes, even where the writer's escaping grows the
// text up to six times; a text that would be saved beyond the bound is refused at
// once instead of being lost at the next load.
TEST (SavedState, EveryAcceptedBlockIsSavedAsOneThatRestoresAgain)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::function<std::string (int)> textWithCount = {};   // when given, repeated up to the bound instead
    };

    const auto escapes = std::string ("\"\x7f^\n>\t`\xf4\x8f\xbf\xbf\xdf\xbf");

    const Case cases[] = {
        { "12,000-byte block of raw quotes", noteFillingBlock ("\"", 12000) },
        { "64 KiB block of raw quotes", noteFillingBlock ("\"", 64 * 1024) },
        { "64 KiB block of characters written as references", noteFillingBlock (escapes, 64 * 1024) },
        { "raw quotes up to the bound", {}, [] (int n) { return withNote (repeated ("\"", n)); } },
        { "raw quotes in an empty root up to the bound", {}, [] (int n) { return "<PARAMS note='" + repeated ("\"", n) + "'/>"; } },
        { "elements up to the limit", {}, [] (int n) { return emptyChildren (n); } },
        { "all the names there may be in every element up to the bound", {},
          [] (int n) { return "<PARAMS" + attributes (59) + ">" + repeated ("<a0" + attributes (59) + "/>", n) + "</PARAMS>"; } },
        { "characters written as references up to the bound", {}, [escapes] (int n) { return withNote (repeated (escapes, n)); } },
        { "children without values up to the bound", {},
          [] (int n) { return header + "<PARAMS>" + repeated ("<PARAM id=\"mix\"/>", n) + "</PARAMS>"; } },
        { "children with short values up to the bound", {},
          [] (int n) { return "<params>" + repeated ("<a id='tone' value='1'/><b id='division'/>", n) + "</params>"; } },
        { "theme and every parameter missing", "<PARAMS/>" },
        { "values beyond every range",
          "<PARAMS theme=\"1e99999999999\"><PARAM id=\"time\" value=\"1234567890123456789012e2147483647\"/>"
                 "<PARAM id=\"tone\" value=\"-inf\"/><PARAM id=\"mix\" value=\"1e-99999999999\"/>"
                 "<PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"feedback\" value=\"3.5e38\"/></PARAMS>" },
    };

    for (const auto& c : cases)
    {
        auto text = c.text;

        if (c.textWithCount)
        {
            const auto count = largestCountAccepted (c.textWithCount);
            ASSERT_GT (count, 100) << c.name;
            EXPECT_FALSE (passesCheck (c.textWithCount (count + 1))) << c.name << ": one more repeat";
            text = c.textWithCount (count);
        }

        ASSERT_TRUE (passesCheck (text)) << c.name;

        OrvDelayProcessor first;
        restoreState (first, makeBlock (text));
        const auto saved = saveState (first);
        EXPECT_LE ((int) saved.getSize() - 9, StateBlockCheck::limits.maxTextBytes) << c.name;
        EXPECT_TRUE (StateBlockCheck::isSafeToParse (saved.getData(), (int) saved.getSize(), idArray())) << c.name;

        OrvDelayProcessor second;
        restoreState (second, saved);
        EXPECT_EQ (rawValues (second), rawValues (first)) << c.name;
        EXPECT_TRUE (saveState (second) == saved) << c.name;
    }
}
