/*
 * Checks the built VST3 bundle the way a host first meets it: the module's exported entry points,
 * the factory's vendor and class records in all three info forms against class IDs built here byte
 * by byte, the component's buses, arrangements, sample sizes, tail and latency, the parameter and
 * unit lists, which views it offers, and some real processing. Every test gets its own plug-in
 * instance from SetUp, made from the one module that BundleSuite loads for the whole suite. Tests
 * that process audio call setupProcessing, then setActive, then process, in that order.
 */
#include "BundleSuite.h"

#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
    // One expected factory class: its category string and the two 32-bit words that open its class
    // ID.
    struct ClassCase
    {
        const char* category;
        uint32 firstWord, secondWord;
    };

    // The audio component first, then its edit controller, each named by the two words
    // that the framework puts before the manufacturer and plug-in codes.
    const ClassCase classCases[] = {
        { kVstAudioEffectClass, 0xABCDEF01, 0x9182FAEB },
        { kVstComponentControllerClass, 0xABCDEF01, 0x1234ABCD },
    };

    // A class ID's 16 bytes as hex text, in memory order.
    std::string hexBytes (const TUID id)
    {
        std::string text;

        for (int i = 0; i < 16; ++i)
        {
            char byte[4] {};
            // Each byte goes through uint8 first, so a negative char prints as two hex digits and
            // not sign-extended; the 4-byte buffer holds two digits, a space and the terminator,
            // and the last byte has no trailing space, so 16 bytes give 47 characters.
            std::snprintf (byte, sizeof (byte), i < 15 ? "%02x " : "%02x", (unsigned) (uint8) id[i]);
            text += byte;
        }

        return text;
    }

    // The class ID of two words, laid out as the SDK does away from Windows: each word
    // most significant byte first, then the characters of the manufacturer and
    // plug-in codes in order. Built here byte by byte, not with the SDK's own helpers,
    // so that a fault in how the bundle builds its IDs cannot cancel out.
    void buildClassId (uint32 firstWord, uint32 secondWord, TUID id)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Shifts of 24, 16, 8 and 0 put each word's top byte first: 0xABCDEF01 gives ab cd ef
            // 01 in bytes 0 to 3, and the second word fills bytes 4 to 7 the same way.
            id[i] = (char) (uint8) (firstWord >> (24 - 8 * i));
            id[4 + i] = (char) (uint8) (secondWord >> (24 - 8 * i));
        }

        // The eight characters go in without their terminator and fill bytes 8 to 15, so id must
        // have room for all 16 bytes.
        std::memcpy (id + 8, "KovxOdly", 8);
    }

    std::string expectedClassId (const ClassCase& c)
    {
        TUID id {};
        buildClassId (c.firstWord, c.secondWord, id);
        return hexBytes (id);
    }

    // module comes from BundleSuite's SetUpTestSuite; if that load failed, the assert in SetUp
    // stops each test before anything dereferences the null module.
    class HostIdentity : public BundleSuite
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (module, nullptr);
            std::string error;
            // A fresh instance per test, so a bus layout or activation set in one test cannot
            // carry into the next.
            plugin = vst3host::PluginInstance::create (*module, error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        std::unique_ptr<vst3host::PluginInstance> plugin;
    };
}

//==============================================================================
TEST_F (HostIdentity, ModuleExportsTheLinuxEntryPoints)
{
    // All three names must be found in the loaded module.
    for (const auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (module->findSymbol (name), nullptr) << name;

    // The Windows entry points have no Linux counterpart under these names.
    for (const auto* name : { "InitDll", "ExitDll" })
        EXPECT_EQ (module->findSymbol (name), nullptr) << name;

    // A second host of the same module enters and leaves it without disturbing the first.
    std::string error;
    // A second Module on the same path, loaded while the suite's module stays loaded.
    auto second = vst3host::Module::load (vst3host::builtBundlePath(), error);
    ASSERT_NE (second, nullptr) << error;
    EXPECT_EQ (second->factory().countClasses(), 2);
    // exit() on the second must succeed while the first is still in use; afterwards the first's
    // factory must still count two classes and still make instances.
    EXPECT_TRUE (second->exit());
    second.reset();

    EXPECT_EQ (module->factory().countClasses(), 2);
    EXPECT_NE (vst3host::PluginInstance::create (*module, error), nullptr) << error;
}

TEST_F (HostIdentity, FactoryNamesTheVendorWithUnicodeClassInfo)
{
    PFactoryInfo info {};
    ASSERT_EQ (module->factory().getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Kov");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // The flags are checked both by the named constant and by its raw value 0x10.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ (info.flags, 0x10);
}

TEST_F (HostIdentity, FactoryListsComponentAndControllerInEveryForm)
{
    auto& factory = module->factory();
    auto factory2 = module->factory2();
    auto factory3 = module->factory3();
    // Both extended factory interfaces must be present before their getClassInfo calls below.
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);
    ASSERT_EQ (factory.countClasses(), 2);

    // Indexes 0 and 1 follow classCases: the component, then its controller.
    for (int32 i = 0; i < 2; ++i)
    {
        const auto& c = classCases[i];
        SCOPED_TRACE (c.category);
        const auto expectedId = expectedClassId (c);

        PClassInfo plain {};
        ASSERT_EQ (factory.getClassInfo (i, &plain), kResultOk);
        EXPECT_EQ (hexBytes (plain.cid), expectedId);
        EXPECT_EQ (plain.cardinality, PClassInfo::kManyInstances);
        // As with the factory flags, the cardinality is checked by name and by raw value.
        EXPECT_EQ (plain.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (plain.category, c.category);
        EXPECT_STREQ (plain.name, "Orvastine");

        PClassInfo2 extended {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &extended), kResultOk);
        EXPECT_EQ (hexBytes (extended.cid), expectedId);
        EXPECT_EQ (extended.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (extended.category, c.category);
        EXPECT_STREQ (extended.name, "Orvastine");
        EXPECT_EQ (extended.classFlags, 0u);
        EXPECT_STREQ (extended.subCategories, "Fx");
        EXPECT_STREQ (extended.vendor, "Kov");
        EXPECT_STREQ (extended.version, "0.1.0");
        // Compared with the macro of the SDK these tests are built against; the next test pins the
        // literal text.
        EXPECT_STREQ (extended.sdkVersion, kVstVersionString);

        PClassInfoW unicode {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &unicode), kResultOk);
        EXPECT_EQ (hexBytes (unicode.cid), expectedId);
        EXPECT_EQ (unicode.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (unicode.category, c.category);
        // The unicode record's strings are 16-bit, so they go through toUtf8 before comparing.
        EXPECT_EQ (vst3host::toUtf8 (unicode.name), "Orvastine");
        EXPECT_EQ (unicode.classFlags, 0u);
        EXPECT_STREQ (unicode.subCategories, "Fx");
        EXPECT_EQ (vst3host::toUtf8 (unicode.vendor), "Kov");
        EXPECT_EQ (vst3host::toUtf8 (unicode.version), "0.1.0");
        EXPECT_EQ (vst3host::toUtf8 (unicode.sdkVersion), kVstVersionString);
    }

    // No index past the count is asked for: the framework's factory reads its class list there unchecked.
}

TEST_F (HostIdentity, ReportsTheSdkVersionOfTheBundledSdk)
{
    PClassInfo2 info {};
    ASSERT_EQ (module->factory2()->getClassInfo2 (0, &info), kResultOk);
    EXPECT_STREQ (info.sdkVersion, "VST 3.7.2");
    // Puts the reported version into the test's recorded output as a property.
    RecordProperty ("sdkVersion", info.sdkVersion);
}

TEST_F (HostIdentity, ClassIdsDifferOnlyInTheSecondWordAndEndWithTheCodes)
{
    PClassInfo component {}, controller {};
    ASSERT_EQ (module->factory().getClassInfo (0, &component), kResultOk);
    ASSERT_EQ (module->factory().getClassInfo (1, &controller), kResultOk);

    // The component's ID as literal text, the same bytes buildClassId makes from the first
    // classCases entry, so this still fails if classCases and buildClassId were changed together.
    EXPECT_EQ (hexBytes (component.cid), "ab cd ef 01 91 82 fa eb 4b 6f 76 78 4f 64 6c 79");

    for (const auto* id : { component.cid, controller.cid })
        EXPECT_EQ (std::memcmp (id + 8, "KovxOdly", 8), 0);

    // Both IDs share the first word and must differ in the second.
    EXPECT_EQ (std::memcmp (component.cid, controller.cid, 4), 0);
    EXPECT_NE (std::memcmp (component.cid + 4, controller.cid + 4, 4), 0);

    // The component names the factory's controller class as its own.
    TUID named {};
    // The controller ID the component gives must match both the factory's record and the ID built
    // independently.
    ASSERT_EQ (plugin->component().getControllerClassId (named), kResultTrue);
    EXPECT_EQ (hexBytes (named), hexBytes (controller.cid));
    EXPECT_EQ (hexBytes (named), expectedClassId (classCases[1]));
}

TEST_F (HostIdentity, ComponentAnswersForTheFrameworksPrivateProcessorInterface)
{
    TUID privateId {};
    // Built with buildClassId, so this ID also ends with the same eight characters as the
    // plug-in's own class IDs.
    buildClassId (0x0101ABAB, 0xABCDEF01, privateId);

    void* object = nullptr;
    ASSERT_EQ (plugin->component().queryInterface (privateId, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    // A successful queryInterface hands back a counted reference, so it is released here to keep
    // the instance's count balanced.
    static_cast<FUnknown*> (object)->release();
}

//==============================================================================
TEST_F (HostIdentity, HasOneAudioBusEachWayAndNoEventBus)
{
    auto& component = plugin->component();

    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kOutput), 0);

    struct BusCase { Vst::BusDirection direction; const char* name; };

    // Each direction must have its single main bus named as given, two channels and active by
    // default.
    for (const auto& c : { BusCase { Vst::kInput, "Input" }, BusCase { Vst::kOutput, "Output" } })
    {
        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (Vst::kAudio, c.direction, 0, info), kResultTrue) << c.name;
        EXPECT_EQ (vst3host::toUtf8 (info.name), c.name);
        EXPECT_EQ (info.busType, Vst::kMain) << c.name;
        EXPECT_EQ (info.channelCount, 2) << c.name;
        // kDefaultActive is one bit of flags; other bits may be set as well.
        EXPECT_NE (info.flags & Vst::BusInfo::kDefaultActive, 0u) << c.name;

        Vst::SpeakerArrangement arrangement = 0;
        // The arrangement reported before any setBusArrangements call: stereo on both sides.
        ASSERT_EQ (plugin->processor().getBusArrangement (c.direction, 0, arrangement), kResultTrue);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo) << c.name;
    }
}

TEST_F (HostIdentity, AcceptsOnlyMatchingMonoOrStereoArrangements)
{
    using namespace Vst::SpeakerArr;

    struct ArrangementCase
    {
        const char* name;
        Vst::SpeakerArrangement input, output;
        bool accepted;
    };

    // Only equal layouts of one or two channels pass; a mismatch, an empty side or more channels
    // is refused.
    const ArrangementCase cases[] = {
        { "stereo/stereo", kStereo, kStereo, true },
        { "mono/mono", kMono, kMono, true },
        { "mono/stereo", kMono, kStereo, false },
        { "stereo/mono", kStereo, kMono, false },
        { "empty/stereo", kEmpty, kStereo, false },
        { "stereo/empty", kStereo, kEmpty, false },
        { "5.1/5.1", k51, k51, false },
        { "LCR/LCR", k30Cine, k30Cine, false },
    };

    for (const auto& c : cases)
    {
        // Compares the boolean outcome, so any result other than kResultTrue counts as a refusal.
        EXPECT_EQ (plugin->setBusArrangements (c.input, c.output) == kResultTrue, c.accepted) << c.name;

        if (c.accepted)
        {
            Vst::SpeakerArrangement input = 0, output = 0;
            // For an accepted case the processor must report exactly the requested layouts back.
            plugin->processor().getBusArrangement (Vst::kInput, 0, input);
            plugin->processor().getBusArrangement (Vst::kOutput, 0, output);
            EXPECT_EQ (input, c.input) << c.name;
            EXPECT_EQ (output, c.output) << c.name;
        }

        // A refused request may leave the nearest supported layout behind; start each case afresh.
        ASSERT_EQ (plugin->setBusArrangements (kStereo, kStereo), kResultTrue);
    }
}

TEST_F (HostIdentity, RefusesSixtyFourBitProcessing)
{
    auto& processor = plugin->processor();

    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample64), kResultFalse);
    // EXPECT_NE, so any failing result counts as refused; 32-bit setup must then still succeed on
    // the same instance.
    EXPECT_NE (plugin->setupProcessing (48000.0, 512, Vst::kSample64), kResultTrue);
    EXPECT_EQ (plugin->setupProcessing (48000.0, 512, Vst::kSample32), kResultTrue);
}

TEST_F (HostIdentity, ReportsFourSecondsOfTailAndNoLatencyWhateverTheParameters)
{
    struct RateCase { double sampleRate; uint32 tailSamples; };
    // Four seconds at each rate: 4 × 48000 = 192000, 4 × 44100 = 176400, 4 × 96000 = 384000.
    const RateCase rates[] = { { 48000.0, 192000 }, { 44100.0, 176400 }, { 96000.0, 384000 } };

    for (const auto& r : rates)
    {
        ASSERT_EQ (plugin->setupProcessing (r.sampleRate, 256), kResultTrue);
        EXPECT_EQ (plugin->processor().getTailSamples(), r.tailSamples) << r.sampleRate;
        EXPECT_EQ (plugin->processor().getLatencySamples(), 0u) << r.sampleRate;
    }

    // Every parameter at its far end, delivered the way a host automates them.
    ASSERT_EQ (plugin->setupProcessing (48000.0, 256), kResultTrue);
    ASSERT_EQ (plugin->setActive (true), kResultOk);

    vst3host::ParameterChanges changes;

    // Every parameter but the bypass goes to normalised 1.0, its top end; the bypass stays off.
    for (const auto& p : plugin->parameters())
        if ((p.flags & Vst::ParameterInfo::kIsBypass) == 0)
            changes.add (p.id, 1.0);

    vst3host::AudioBlock block (2, 2, 256);
    ASSERT_EQ (plugin->process (block, &changes), kResultTrue);
    // With every parameter at its top end the tail is still 4 × 48000.
    EXPECT_EQ (plugin->processor().getTailSamples(), 192000u);
}

//==============================================================================
TEST_F (HostIdentity, PresentsSixParametersUnderHashedNumbersThenTheBypass)
{
    // One expected entry, in the order the controller lists its parameters.
    struct ParameterCase
    {
        Vst::ParamID id;
        const char* title;
        const char* units;
        int32 stepCount;
        double defaultValue;
        int32 flags;
    };

    constexpr auto automatable = Vst::ParameterInfo::kCanAutomate;

    // Numbers are the 32-bit string hash of the ID with the top bit cleared; the bypass
    // number is the framework's own constant.
    const ParameterCase expected[] = {
        { 3560141, "Time", "ms", 0, 0.553754, automatable },
        { 1955982213, "Feedback", "", 0, 0.45 / 0.95, automatable },
        { 3545755, "Sync", "", 1, 0.0, automatable },
        { 364720301, "Division", "", 18, 11.0 / 18.0, automatable },
        { 3565938, "Tone", "Hz", 0, 0.596339, automatable },
        { 108124, "Mix", "", 0, 0.35, automatable },
        { 1652125811, "Bypass", "", 1, 0.0, automatable | Vst::ParameterInfo::kIsBypass },
    };

    const auto parameters = plugin->parameters();
    // The count must match before indexing, so a short list fails here instead of reading past
    // expected or parameters.
    ASSERT_EQ (parameters.size(), std::size (expected));

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.title);

        EXPECT_EQ (p.id, e.id);
        EXPECT_EQ (p.title, e.title);
        EXPECT_EQ (p.units, e.units);
        EXPECT_EQ (p.stepCount, e.stepCount);
        // A tolerance of 1e-6 because Time and Tone are given as rounded decimals; Division's
        // 11/18 is step 11 of its 18 steps.
        EXPECT_NEAR (p.defaultNormalizedValue, e.defaultValue, 1.0e-6);
        EXPECT_EQ (p.flags, e.flags);
        EXPECT_EQ (p.unitId, Vst::kRootUnitId);
        // A fresh controller must report each default as its current value.
        EXPECT_DOUBLE_EQ (plugin->controller().getParamNormalized (p.id), p.defaultNormalizedValue);
    }
}

TEST_F (HostIdentity, HasOneRootUnitWithOneFactoryPresetList)
{
    auto units = plugin->unitInfo();
    // unitInfo must be available before the unit queries below.
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getUnitCount(), 1);

    Vst::UnitInfo unit {};
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultTrue);
    EXPECT_EQ (unit.id, Vst::kRootUnitId);
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    EXPECT_EQ (vst3host::toUtf8 (unit.name), "Root Unit");
    // The root unit points at its program list by the same ID that getProgramListInfo reports
    // next.
    EXPECT_EQ (unit.programListId, 1886548852);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.id, 1886548852);
    EXPECT_EQ (vst3host::toUtf8 (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 programName {};
    // The buffer starts with 'x', so an empty result shows that getProgramName wrote its own
    // terminator at the start rather than leaving the buffer untouched.
    programName[0] = 'x';
    ASSERT_EQ (units->getProgramName (list.id, 0, programName), kResultTrue);
    EXPECT_EQ (vst3host::toUtf8 (programName), "");
}

//==============================================================================
TEST_F (HostIdentity, OffersAViewOnlyOfTypeEditor)
{
    // The type match is exact: an empty string, a different case, a trailing space or another type
    // gets no view.
    for (const auto* name : { "", "Editor", "editor ", "parameters", "HWND" })
        EXPECT_EQ (plugin->createView (name).get(), nullptr) << '"' << name << '"';

    EXPECT_EQ (plugin->createView (nullptr).get(), nullptr);

    auto view = plugin->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);

    // Only the X11 embed window type is accepted; HWND, NSView, HIView and an empty type are
    // refused.
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

    for (const auto* type : { kPlatformTypeHWND, kPlatformTypeNSView, kPlatformTypeHIView, "" })
        EXPECT_EQ (view->isPlatformTypeSupported (type), kResultFalse) << type;

    // Attaching to a window of a refused platform type fails before touching the window.
    int notAWindow = 0;
    // A plain int stands where a window would go; the call must return kResultFalse for the HWND
    // type without using it.
    EXPECT_EQ (view->attached (&notAWindow, kPlatformTypeHWND), kResultFalse);
}

//==============================================================================
TEST_F (HostIdentity, ProcessesAnImpulseIntoDryAndDelayedOutput)
{
    ASSERT_EQ (plugin->setBusArrangements (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo), kResultTrue);
    ASSERT_EQ (plugin->setupProcessing (48000.0, 512), kResultTrue);
    ASSERT_EQ (plugin->setActive (true), kResultOk);

    // At the default 350 ms the first repeat lands 16800 samples after the impulse.
    constexpr int blockSize = 512, numBlocks = 40, repeatAt = 16800;
    // The 40 blocks are joined into 20480 samples per channel, so the repeat at 16800 falls in
    // block 32 (16800 / 512 = 32.8).
    std::vector<float> left, right;

    for (int b = 0; b < numBlocks; ++b)
    {
        vst3host::AudioBlock block (2, 2, blockSize);

        // One unit impulse on both channels in the very first sample; every other input sample is
        // zero.
        if (b == 0)
            block.input (0)[0] = block.input (1)[0] = 1.0f;

        ASSERT_EQ (plugin->process (block), kResultTrue) << b;
        left.insert (left.end(), block.output (0), block.output (0) + blockSize);
        right.insert (right.end(), block.output (1), block.output (1) + blockSize);
    }

    EXPECT_NEAR (left[0], 0.65f, 1.0e-6f);
    // Left and right must match sample for sample, since both inputs carry the same impulse.
    EXPECT_EQ (left, right);

    float silenceBetween = 0.0f, repeatPeak = 0.0f;

    for (size_t i = 1; i < left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i])) << i;
        // Samples 1 to 16795 feed silenceBetween and from 16796 on feed repeatPeak, so the repeat
        // may start up to four samples early.
        auto& peak = (int) i < repeatAt - 4 ? silenceBetween : repeatPeak;
        peak = std::max (peak, std::abs (left[i]));
    }

    // Exactly zero: nothing may come out between the dry impulse and the repeat.
    EXPECT_EQ (silenceBetween, 0.0f);
    EXPECT_GT (repeatPeak, 0.01f);
}

TEST_F (HostIdentity, HostBypassPassesTheInputUnchanged)
{
    ASSERT_EQ (plugin->setupProcessing (48000.0, 256), kResultTrue);
    ASSERT_EQ (plugin->setActive (true), kResultOk);

    vst3host::ParameterChanges bypassOn;
    // The bypass number from the parameter list test; 1.0 switches it on, sent only with the first
    // block, and it must stay on through the next three blocks.
    bypassOn.add (1652125811, 1.0);

    for (int b = 0; b < 4; ++b)
    {
        vst3host::AudioBlock block (2, 2, 256);

        // A continuous sine across blocks, with phase (b × 256 + i) × 0.05.
        for (int i = 0; i < 256; ++i)
            block.input (0)[i] = block.input (1)[i] = std::sin ((float) (b * 256 + i) * 0.05f);

        ASSERT_EQ (plugin->process (block, b == 0 ? &bypassOn : nullptr), kResultTrue);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (block.output (ch)[i], block.input (ch)[i]) << "block " << b << " channel " << ch << " sample " << i;
    }
}

TEST_F (HostIdentity, ProcessesMonoAfterAMonoArrangement)
{
    // Mono is set before setupProcessing and setActive, then a one-channel block is processed.
    ASSERT_EQ (plugin->setBusArrangements (Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono), kResultTrue);
    ASSERT_EQ (plugin->setupProcessing (44100.0, 128), kResultTrue);
    ASSERT_EQ (plugin->setActive (true), kResultOk);

    vst3host::AudioBlock block (1, 1, 128);
    block.input (0)[0] = 1.0f;

    ASSERT_EQ (plugin->process (block), kResultTrue);
    EXPECT_NEAR (block.output (0)[0], 0.65f, 1.0e-6f);

    // The rest of the block must be zero; at the default 350 ms the first repeat would land 0.35 ×
    // 44100 = 15435 samples later, far past these 128.
    for (int i = 1; i < 128; ++i)
        EXPECT_EQ (block.output (0)[i], 0.0f) << i;
}
