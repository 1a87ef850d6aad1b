/*
 * Pins down the processor's fixed class-level behaviour through its public interface. It covers
 * which bus layouts the layout rule accepts, the name, MIDI and bus properties it reports, a
 * constant four-second tail, a single unnamed program, the state a new instance starts in, the
 * defaults its raw parameter pointers read, and that editors and the plugin entry point build the
 * right objects. Each test builds its own processor, so no test depends on another's order.
 * Private fields are read through the test-access struct.
 */
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    // One layout-rule case: a bus list for each side and whether the processor should accept it;
    // name labels a failing case in the test output.
    struct BusCase
    {
        const char* name;
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
        bool accepted;
    };

    // Copies both bus lists as given, so an empty inputs list yields a layout with no input bus at
    // all rather than a disabled one.
    juce::AudioProcessor::BusesLayout makeLayout (const BusCase& c)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        return layout;
    }
}

TEST (ProcessorClass, BusRuleAcceptsOnlyMatchingMonoOrStereo)
{
    OrvDelayProcessor processor;

    // Only the two symmetric mono and stereo layouts are expected to pass; discrete 2 has the same
    // channel count as stereo but is a different channel set, and is expected to be refused.
    const BusCase cases[] = {
        { "stereo/stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono/mono", { Set::mono() }, { Set::mono() }, true },
        { "mono/stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo/mono", { Set::stereo() }, { Set::mono() }, false },
        { "disabled/stereo", { Set::disabled() }, { Set::stereo() }, false },
        { "stereo/disabled", { Set::stereo() }, { Set::disabled() }, false },
        { "no input bus/stereo", {}, { Set::stereo() }, false },
        { "discrete 2/discrete 2", { Set::discreteChannels (2) }, { Set::discreteChannels (2) }, false },
        { "5.1/5.1", { Set::create5point1() }, { Set::create5point1() }, false },
    };

    // The rule itself is asked: the framework's own check refuses a layout whose bus
    // counts differ from the processor's before the rule is reached.
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c)), c.accepted) << c.name;
}

TEST (ProcessorClass, ReportsItsFixedProperties)
{
    OrvDelayProcessor processor;

    EXPECT_EQ (processor.getName(), "Orvastine");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // Both main buses start as stereo, the first accepted case above.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorClass, TailIsFourSecondsAtEverySetting)
{
    OrvDelayProcessor processor;
    EXPECT_EQ (processor.getTailLengthSeconds(), 4.0);

    // Every parameter is pushed to the top of its normalised range to show that the tail does not
    // follow the settings.
    for (const auto* id : { "time", "feedback", "sync", "division", "tone", "mix" })
        processor.apvts.getParameter (id)->setValueNotifyingHost (1.0f);

    EXPECT_EQ (processor.getTailLengthSeconds(), 4.0);
    // Preparing at a sample rate must not change it either, so the tail is a fixed number of
    // seconds rather than a sample count.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getTailLengthSeconds(), 4.0);
}

TEST (ProcessorClass, HasOneUnnamedProgram)
{
    OrvDelayProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Indices that are negative or past the single program still give an empty name instead of
    // failing.
    for (auto index : { -1, 0, 5 })
        EXPECT_EQ (processor.getProgramName (index), juce::String()) << index;

    // Switching to a program that does not exist and renaming are both ignored: the index stays 0
    // and the name stays empty.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
}

TEST (ProcessorClass, NewProcessorStartsUnprepared)
{
    OrvDelayProcessor processor;

    // Before prepareToPlay the stored rate is 44100 and the tone filter state holds no channels
    // yet.
    EXPECT_EQ (OrvDelayProcessorTestAccess::lastSampleRate (processor), 44100.0);
    EXPECT_TRUE (OrvDelayProcessorTestAccess::toneState (processor).isEmpty());
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.wetLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
    // The waveform tap starts disabled with nothing queued.
    EXPECT_FALSE (processor.waveform.enabled.load());
    EXPECT_EQ (processor.waveform.fifo.getNumReady(), 0);
}

TEST (ProcessorClass, RawPointersReadTheDefaults)
{
    OrvDelayProcessor processor;
    // Expected raw defaults in the order rawPointers returns them: time, feedback, sync, division,
    // tone, mix.
    const float expected[] = { 350.0f, 0.45f, 0.0f, 11.0f, 4500.0f, 0.35f };
    const auto pointers = OrvDelayProcessorTestAccess::rawPointers (processor);

    for (size_t i = 0; i < pointers.size(); ++i)
    {
        // ASSERT ends the test at a null pointer, since calling load() on it would crash.
        ASSERT_NE (pointers[i], nullptr) << i;
        // The framework derives the raw value from the normalised default, so it may
        // differ from the declared default in the last bits.
        EXPECT_FLOAT_EQ (pointers[i]->load(), expected[i]) << i;
    }
}

TEST (ProcessorClass, EveryEditorRequestMakesAFreshEditor)
{
    OrvDelayProcessor processor;

    // The test owns the editor and calls editorBeingDeleted before deleting it, so that the
    // processor drops its pointer and the next request builds a new editor.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditorIfNeeded());
    ASSERT_NE (first, nullptr);
    processor.editorBeingDeleted (first.get());
    first.reset();

    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditorIfNeeded());
    ASSERT_NE (second, nullptr);
    // The new editor keeps a reference to the processor that made it.
    EXPECT_EQ (&second->processor, &processor);
    // The processor is told before the unique_ptr deletes the editor at the end of the scope.
    processor.editorBeingDeleted (second.get());
}

TEST (ProcessorClass, PluginFilterCreatesTheProcessor)
{
    // createPluginFilter is the entry point a plugin host calls; the caller owns the processor it
    // returns.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<OrvDelayProcessor*> (processor.get()), nullptr);
}
