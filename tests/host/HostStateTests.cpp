/*
 * Checks how the plug-in's component stores and restores its state through the test host. Each
 * test makes an activated instance, moves parameters by processing one block of changes, and then
 * reads or writes the stored bytes. The helpers build blocks by hand (processorBlock, privateTree,
 * withPrivateSection) and take stored ones apart (splitStoredState), and both sides use one
 * little-endian layout: processor block, an eight-byte separator, the private tree, its eight-byte
 * size, then the section name. Results are read back from the edit controller, because setState
 * passes the stream on to it after the component accepts it.
 */
#include "BundleSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

using namespace Steinberg;

namespace
{
    const std::string privateSectionName = "JUCEPrivateData";

    // Normalised values far from every default, one per parameter title.
    const std::map<std::string, double> movedNormalised {
        { "Time", 0.8 }, { "Feedback", 0.25 }, { "Sync", 1.0 }, { "Division", 4.0 / 18.0 }, { "Tone", 0.2 }, { "Mix", 0.75 },
    };

    // Builds the value from the highest index down, so p[0] ends up as the low byte; bytes 01 02
    // 00 00 give 0x0201, which is 513.
    std::uint32_t readU32 (const char* p)
    {
        std::uint32_t v = 0;

        for (int i = 3; i >= 0; --i)
            v = (v << 8) | (std::uint8_t) p[i];

        return v;
    }

    std::int64_t readI64 (const char* p)
    {
        // The value is built unsigned so that shifting into the top byte stays defined, and it is
        // only cast to signed at the end.
        std::uint64_t v = 0;

        for (int i = 7; i >= 0; --i)
            v = (v << 8) | (std::uint8_t) p[i];

        return (std::int64_t) v;
    }

    // Writes the low byte first and keeps only numBytes bytes, so 0x1234 with four bytes becomes
    // 34 12 00 00.
    void appendLittleEndian (std::vector<char>& out, std::uint64_t value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            out.push_back ((char) (std::uint8_t) (value >> (8 * i)));
    }

    // The processor's block in the framework's binary XML layout around any text.
    std::vector<char> processorBlock (const std::string& text)
    {
        std::vector<char> block;
        // A fixed four-byte tag, then the text length; the trailing zero is not counted, so a
        // block is always text.size() + 9 bytes long, which the first test relies on.
        appendLittleEndian (block, 0x21324356, 4);
        appendLittleEndian (block, text.size(), 4);
        block.insert (block.end(), text.begin(), text.end());
        block.push_back (0);
        return block;
    }

    // The client's private tree as the framework's binary value-tree form writes it:
    // type, one property "Bypass" holding a boolean, no children.
    std::vector<char> privateTree (bool bypass)
    {
        // The tree's type name is written with the same characters as the section name.
        std::vector<char> tree (privateSectionName.begin(), privateSectionName.end());
        const char rest[] = { 0, 1, 1, 'B', 'y', 'p', 'a', 's', 's', 0, 1, 1, (char) (bypass ? 2 : 3), 0 };
        tree.insert (tree.end(), std::begin (rest), std::end (rest));
        return tree;
    }

    std::vector<char> withPrivateSection (std::vector<char> block, const std::vector<char>& tree)
    {
        // An empty tree still gives sixteen zero bytes plus the name, which is the second case of
        // the test that leaves the bypass alone.
        appendLittleEndian (block, 0, 8);
        block.insert (block.end(), tree.begin(), tree.end());
        appendLittleEndian (block, tree.size(), 8);
        block.insert (block.end(), privateSectionName.begin(), privateSectionName.end());
        return block;
    }

    // The parts of a stored state, read by the layout the client writes.
    struct StoredState
    {
        std::vector<char> processorPart, tree;
        std::int64_t separator = -1;
    };

    // Works backwards from the end: it checks the trailing name, reads the tree size just before
    // it, and derives the rest. With a 20-byte processor block, a 30-byte tree and a 15-byte name
    // the total is 20 + 8 + 30 + 8 + 15 = 81, so processorSize = 81 - 30 - 15 - 16 = 20.
    StoredState splitStoredState (const std::vector<char>& stored)
    {
        StoredState parts;
        const auto nameSize = privateSectionName.size();

        // The stored bytes must hold at least the two eight-byte fields plus the name. Otherwise
        // the failure is recorded and the parts come back empty, with separator left at -1 so that
        // later checks fail too.
        if (stored.size() < nameSize + 16
            || std::string (stored.end() - (std::ptrdiff_t) nameSize, stored.end()) != privateSectionName)
        {
            ADD_FAILURE() << "no private section at the end";
            return parts;
        }

        const auto treeSize = (size_t) readI64 (stored.data() + stored.size() - nameSize - 8);
        const auto processorSize = stored.size() - treeSize - nameSize - 16;
        parts.processorPart.assign (stored.begin(), stored.begin() + (std::ptrdiff_t) processorSize);
        parts.separator = readI64 (stored.data() + processorSize);
        parts.tree.assign (stored.begin() + (std::ptrdiff_t) processorSize + 8,
                           stored.begin() + (std::ptrdiff_t) (processorSize + 8 + treeSize));
        return parts;
    }

    class HostState : public BundleSuite
    {
    protected:
        // Prepares the instance for 48 kHz and 64-sample blocks, then activates it so that process
        // can run. A failed creation is only an expectation failure, so callers get nullptr and
        // must check it.
        static std::unique_ptr<vst3host::PluginInstance> makeInstance()
        {
            std::string error;
            auto instance = vst3host::PluginInstance::create (*module, error);
            EXPECT_NE (instance, nullptr) << error;

            if (instance != nullptr)
            {
                EXPECT_EQ (instance->setupProcessing (48000.0, 64), kResultTrue);
                EXPECT_EQ (instance->setActive (true), kResultOk);
            }

            return instance;
        }

        // Moves every parameter, and the bypass if asked, the way a host automates them.
        static void automate (vst3host::PluginInstance& instance, bool bypass)
        {
            vst3host::ParameterChanges changes;

            // map::at throws for a title that is not in movedNormalised, so every parameter except
            // the bypass needs an entry there.
            for (const auto& p : instance.parameters())
            {
                if ((p.flags & Vst::ParameterInfo::kIsBypass) != 0)
                    changes.add (p.id, bypass ? 1.0 : 0.0);
                else
                    changes.add (p.id, movedNormalised.at (p.title));
            }

            // The changes reach the plug-in only through process, so one 64-sample block of
            // silence is run. ASSERT_EQ returns only from this function.
            vst3host::AudioBlock block (2, 2, 64);
            ASSERT_EQ (instance.process (block, &changes), kResultTrue);
        }

        // The state a host stores for an instance whose parameters were all moved.
        static std::vector<char> movedState (bool bypass)
        {
            auto instance = makeInstance();

            // A failed instance yields an empty state, which splitStoredState then reports.
            if (instance == nullptr)
                return {};

            automate (*instance, bypass);
            return instance->getState();
        }

        // Returns the first parameter flagged as bypass; if there is none, it records a failure
        // and returns 0.
        static Vst::ParamID bypassId (vst3host::PluginInstance& instance)
        {
            for (const auto& p : instance.parameters())
                if ((p.flags & Vst::ParameterInfo::kIsBypass) != 0)
                    return p.id;

            ADD_FAILURE() << "no bypass parameter";
            return 0;
        }

        // What the edit controller shows for every parameter but the bypass.
        static std::map<std::string, double> shownValues (vst3host::PluginInstance& instance)
        {
            std::map<std::string, double> values;

            for (const auto& p : instance.parameters())
                if ((p.flags & Vst::ParameterInfo::kIsBypass) == 0)
                    values[p.title] = instance.controller().getParamNormalized (p.id);

            return values;
        }

        static void expectShown (vst3host::PluginInstance& instance, const std::map<std::string, double>& expected,
                                 const std::string& context)
        {
            // Every shown title must be in expected, or at throws; the values must match within
            // 1e-5.
            for (const auto& [title, value] : shownValues (instance))
                EXPECT_NEAR (value, expected.at (title), 1.0e-5) << context << ": " << title;
        }

        // Whether the component passes its input through unchanged, as it does bypassed.
        static bool passesInputUnchanged (vst3host::PluginInstance& instance)
        {
            // The outputs start at zero, so an exact match with the sine input can only come from
            // the plug-in copying it through.
            vst3host::AudioBlock block (2, 2, 64);

            for (int i = 0; i < 64; ++i)
                block.input (0)[i] = block.input (1)[i] = std::sin ((float) i * 0.3f);

            EXPECT_EQ (instance.process (block), kResultTrue);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    if (block.output (ch)[i] != block.input (ch)[i])
                        return false;

            return true;
        }

    };

}

TEST_F (HostState, StoredStateIsTheProcessorBlockFollowedByThePrivateSection)
{
    // Both bypass settings must give the same layout and differ only in the private tree.
    for (const auto bypass : { false, true })
    {
        const auto stored = movedState (bypass);
        const auto parts = splitStoredState (stored);
        const auto& block = parts.processorPart;

        ASSERT_GT (block.size(), 9u) << "bypass " << bypass;
        EXPECT_EQ (readU32 (block.data()), 0x21324356u);
        // The stored length field must equal the block size minus the 4-byte tag, the 4-byte
        // length and the terminating zero.
        EXPECT_EQ (readU32 (block.data() + 4), block.size() - 9);
        EXPECT_EQ (block.back(), 0);

        const std::string text (block.data() + 8, block.size() - 9);
        // rfind with position 0 can only match at the start, so this is a starts-with check on the
        // XML declaration and the first PARAM.
        EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS><PARAM id=\"division\" value=\"4", 0), 0u) << text;

        EXPECT_EQ (parts.separator, 0);
        EXPECT_EQ (parts.tree, privateTree (bypass)) << "bypass " << bypass;
        // The parts must add up to the whole, so nothing follows the section name.
        EXPECT_EQ (stored.size(), block.size() + 8 + parts.tree.size() + 8 + privateSectionName.size());
    }
}

TEST_F (HostState, FreshInstanceTakesBackParametersAndTheBypassOnlyFromThePrivateSection)
{
    struct Case
    {
        const char* name;
        std::vector<char> block;
        bool bypassed;
    };

    // The state is stored with the bypass on, so each case shows whether the bypass came back or
    // stayed at its default.
    const auto stored = movedState (true);
    const auto processorPart = splitStoredState (stored).processorPart;

    const Case cases[] = {
        { "as stored", stored, true },
        { "without the private section", processorPart, false },
    };

    for (const auto& c : cases)
    {
        auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        // Without the private section the parameters still come back from the processor part, but
        // the bypass stays off and audio is processed.
        ASSERT_EQ (instance->setState (c.block), kResultTrue) << c.name;

        expectShown (*instance, movedNormalised, c.name);
        EXPECT_EQ (instance->controller().getParamNormalized (bypassId (*instance)), c.bypassed ? 1.0 : 0.0) << c.name;
        EXPECT_EQ (passesInputUnchanged (*instance), c.bypassed) << c.name;

        // Storing again must reproduce the processor part byte for byte, and the tree must record
        // the bypass that was restored.
        const auto restored = splitStoredState (instance->getState());
        EXPECT_EQ (restored.processorPart, processorPart) << c.name;
        EXPECT_EQ (restored.tree, privateTree (c.bypassed)) << c.name;
    }
}

// Without a private tree to read, the client hands the processor its part and
// leaves the bypass alone.
TEST_F (HostState, BlockWithoutPrivateTreeLeavesTheBypassAsItWas)
{
    struct Case
    {
        const char* name;
        std::vector<char> block;
    };

    const auto processorPart = splitStoredState (movedState (false)).processorPart;

    const Case cases[] = {
        { "no private section", processorPart },
        { "private section with an empty tree", withPrivateSection (processorPart, {}) },
    };

    for (const auto& c : cases)
    {
        auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        // Turns the bypass on through a private tree first, so that each case block can show it
        // stays on.
        ASSERT_EQ (instance->setState (withPrivateSection (processorBlock ("<PARAMS/>"), privateTree (true))), kResultTrue);
        ASSERT_EQ (instance->setState (c.block), kResultTrue) << c.name;

        expectShown (*instance, movedNormalised, c.name);
        EXPECT_EQ (instance->controller().getParamNormalized (bypassId (*instance)), 1.0) << c.name;
    }
}

// Blocks from a hostile project file, as a host hands them over with the private
// section; the parameters keep what they had and the bypass is still restored.
TEST_F (HostState, HostileProcessorBlocksChangeNoParameter)
{
    struct Case
    {
        const char* name;
        std::string text;
    };

    // A valid PARAM comes first, followed by 100000 nested opening and closing elements.
    std::string deep = "<PARAMS><PARAM id=\"time\" value=\"10\"/>";

    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    for (int i = 0; i < 100000; ++i)
        deep += "</a>";

    const Case cases[] = {
        { "nesting of 100000 levels", deep + "</PARAMS>" },
        { "four megabytes", "<PARAMS><PARAM id=\"time\" value=\"10\"/>" + std::string (4 << 20, ' ') + "</PARAMS>" },
        { "document type declaration",
          "<!DOCTYPE PARAMS [<!ENTITY t \"10\">]><PARAMS><PARAM id=\"time\" value=\"&t;\"/></PARAMS>" },
    };

    for (const auto& c : cases)
    {
        auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        // The parameters are moved first, so any value the block managed to set would show as a
        // difference from movedNormalised.
        automate (*instance, false);

        // The private tree carries the bypass on, so the check below shows that the private
        // section was still applied.
        ASSERT_EQ (instance->setState (withPrivateSection (processorBlock (c.text), privateTree (true))), kResultTrue) << c.name;
        expectShown (*instance, movedNormalised, c.name);
        EXPECT_EQ (instance->controller().getParamNormalized (bypassId (*instance)), 1.0) << c.name;
    }
}

TEST_F (HostState, NanThroughTheHostGivesTheDefaultAndInfinityTheEndOfTheRange)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    automate (*instance, false);

    // Captures each parameter's declared default, which automate leaves unchanged.
    const auto defaults = [&]
    {
        std::map<std::string, double> values;

        for (const auto& p : instance->parameters())
            values[p.title] = p.defaultNormalizedValue;

        return values;
    }();

    // Only the processor block is given, with no private section.
    ASSERT_EQ (instance->setState (processorBlock ("<PARAMS><PARAM id=\"time\" value=\"nan\"/><PARAM id=\"mix\" value=\"inf\"/></PARAMS>")),
               kResultTrue);

    // Time is expected back at its default and Mix at the top of the normalised range; every other
    // value stays as it was moved.
    auto expected = movedNormalised;
    expected["Time"] = defaults.at ("Time");
    expected["Mix"] = 1.0;
    expectShown (*instance, expected, "nan and inf");
}
