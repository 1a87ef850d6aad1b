// Loads the built bundle through the framework's own VST3 hosting, the road every
// JUCE-based host takes, without linking any of the plug-in's code.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
    class FrameworkHost : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            format.findAllTypesForFile (descriptions, ORV_VST3_BUNDLE_PATH);
            ASSERT_EQ (descriptions.size(), 1);

            juce::String error;
            // Receives the framework's message when creation fails, which the assertion below
            // prints.
            plugin = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST_F (FrameworkHost, DescribesThePlugIn)
{
    const auto& d = *descriptions[0];

    EXPECT_EQ (d.name, "Orvastine");
    EXPECT_EQ (d.manufacturerName, "Kov");
    EXPECT_EQ (d.version, "0.1.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (FrameworkHost, InstantiatesWithItsNameParametersAndBuses)
{
    EXPECT_EQ (plugin->getName(), "Orvastine");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    // Number is the string the hosted parameter reports as its ID; name and label are the texts it
    // must show.
    struct ParameterCase { const char* number; const char* name; const char* label; };

    // The framework names a hosted parameter by its host number.
    const ParameterCase expected[] = {
        { "3560141", "Time", "ms" },
        { "1955982213", "Feedback", "" },
        { "3545755", "Sync", "" },
        { "364720301", "Division", "" },
        { "3565938", "Tone", "Hz" },
        { "108124", "Mix", "" },
        { "1652125811", "Bypass", "" },
    };

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expected)));

    // Expected entries are matched by index, so the plug-in must publish its parameters in exactly
    // this order.
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected[i];
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr) << e.name;
        EXPECT_EQ (p->getParameterID(), e.number) << e.name;
        // Asks for a name of up to 100 characters, long enough that none of the expected names is
        // cut short.
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label) << e.name;
    }

    // The last parameter, Bypass, must be the one the plug-in marks as its bypass, so the
    // framework hands back that same pointer.
    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    using Set = juce::AudioChannelSet;
    struct LayoutCase { Set input, output; bool accepted; };

    // Equal widths on both sides are accepted, mono or stereo; a mismatch in either direction is
    // refused. The streamed descriptions name the pair that failed.
    for (const auto& c : { LayoutCase { Set::stereo(), Set::stereo(), true },
                           LayoutCase { Set::mono(), Set::mono(), true },
                           LayoutCase { Set::mono(), Set::stereo(), false },
                           LayoutCase { Set::stereo(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " / " << c.output.getDescription();
    }
}

TEST_F (FrameworkHost, ProcessesABlock)
{
    // Prepared again with the same rate and block size the instance was created with.
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 4.0);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // A unit impulse on the first sample of both channels, silence after it.
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);

    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
    {
        // 0.65 of the impulse comes straight out and nothing else follows within the 512 samples,
        // so no repeat returns inside this block. ASSERT_EQ stops at the first stray sample
        // instead of reporting hundreds.
        EXPECT_NEAR (buffer.getSample (channel, 0), 0.65f, 1.0e-6f) << channel;

        for (int i = 1; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << channel << " " << i;
    }

    plugin->releaseResources();
}
