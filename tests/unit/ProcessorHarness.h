#pragma once

#include "FakePlayHead.h"
#include "ProcessorTestAccess.h"

#if ! ORV_REALTIME_SANITIZER
 #include "AllocationCounter.h"
#endif

#include <gtest/gtest.h>

#include <vector>

// Drives an OrvDelayProcessor the way a host does, one block at a time. Every
// block runs under a check that processBlock stays real-time safe: inside a
// RealtimeSanitizer scope in that build, and under the allocation counter in
// the ordinary one.
namespace harness
{
    using Signal = std::vector<std::vector<float>>;   // one vector per channel

    inline void setRaw (OrvDelayProcessor& processor, const char* parameterID, float value)
    {
        processor.apvts.getRawParameterValue (parameterID)->store (value);
    }

    // Sync mode at the given division, following the play head, which the caller
    // keeps alive and detaches again.
    inline void syncTo (OrvDelayProcessor& processor, FakePlayHead& playHead, double bpm, float division)
    {
        playHead.bpm = bpm;
        processor.setPlayHead (&playHead);
        setRaw (processor, "sync", 1.0f);
        setRaw (processor, "division", division);
    }

    inline void prepare (OrvDelayProcessor& processor, double sampleRate, int maximumBlockSize,
                         const juce::AudioChannelSet& channels = juce::AudioChannelSet::stereo())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels);
        layout.outputBuses.add (channels);
        EXPECT_TRUE (processor.setBusesLayout (layout));

        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
    }

    inline void processBlock (OrvDelayProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;

       #if ORV_REALTIME_SANITIZER
        [&]() [[clang::nonblocking]] { processor.processBlock (buffer, midi); }();
       #else
        const ScopedAllocationCount heap;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (heap.allocations(), 0u) << "processBlock allocated on a block of " << buffer.getNumSamples();
       #endif
    }

    // Runs the whole of input through the processor in blocks of blockSize (the
    // last one shorter) and returns what came out, channel by channel.
    inline Signal run (OrvDelayProcessor& processor, const Signal& input, int blockSize)
    {
        const auto numChannels = static_cast<int> (input.size());
        const auto length = numChannels > 0 ? static_cast<int> (input[0].size()) : 0;

        Signal output (input.size(), std::vector<float> ((size_t) length));
        juce::AudioBuffer<float> buffer (numChannels, blockSize);

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - start);
            buffer.setSize (numChannels, n, false, false, true);

            for (int c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);

            processBlock (processor, buffer);

            for (int c = 0; c < numChannels; ++c)
                std::copy_n (buffer.getReadPointer (c), n, output[(size_t) c].data() + start);
        }

        return output;
    }

    // An impulse of height 1 at `at` on every channel.
    inline Signal impulse (int numChannels, int length, int at = 0)
    {
        Signal signal ((size_t) numChannels, std::vector<float> ((size_t) length, 0.0f));

        for (auto& channel : signal)
            channel[(size_t) at] = 1.0f;

        return signal;
    }

    // Reproducible white noise of the given peak on every channel, different per channel.
    inline Signal noise (int numChannels, int length, float peak, int seed = 1)
    {
        juce::Random random (seed);
        Signal signal ((size_t) numChannels, std::vector<float> ((size_t) length));

        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = peak * (2.0f * random.nextFloat() - 1.0f);

        return signal;
    }
}
