#include "ProcessorHarness.h"

#include <thread>

// A long session as a host would run it: thousands of blocks of changing sizes, in
// free and sync mode, while another thread automates every parameter, the host
// tempo keeps changing (sometimes missing) and a display drains the tap. Every
// processBlock call runs under the harness's real-time check.
TEST (RealtimeRun, ProcessBlockStaysRealtimeSafeThroughALongSession)
{
    constexpr int numBlocks = 6000;
    constexpr int maximumBlockSize = 1024;
    constexpr int blockSizes[] = { 512, 1, 0, 128, 1024, 32, 480, 7, 256, 1000 };

    OrvDelayProcessor processor;
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    harness::prepare (processor, 48000.0, maximumBlockSize);
    processor.waveform.attachReader();

    std::atomic<bool> running { true };

    std::thread automation ([&]
    {
        juce::Random random (7);
        const char* ids[] = { "time", "feedback", "sync", "division", "tone", "mix" };

        while (running)
        {
            for (auto* id : ids)
                processor.apvts.getParameter (id)->setValueNotifyingHost (random.nextFloat());

            std::this_thread::yield();
        }
    });

    std::thread display ([&]
    {
        std::vector<float> destination (4096);

        while (running)
        {
            processor.waveform.drain (destination.data(), (int) destination.size());
            std::this_thread::yield();
        }
    });

    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    const auto input = harness::noise (2, maximumBlockSize, 1.0f);
    juce::Random random (3);

    for (int i = 0; i < numBlocks; ++i)
    {
        // The tempo wanders from 10 to 310 BPM and now and then disappears.
        playHead.hasPosition = i % 97 != 0;
        playHead.bpm = i % 31 == 0 ? juce::Optional<double>() : juce::Optional<double> (10.0 + 300.0 * random.nextDouble());

        // Sync mode is forced on for a stretch so that it gets its share of blocks.
        if (i % 1000 == 500)
            processor.apvts.getRawParameterValue ("sync")->store (1.0f);

        const auto n = blockSizes[(size_t) i % std::size (blockSizes)];
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input[(size_t) c].data(), n);

        harness::processBlock (processor, buffer);

        ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, n))) << "block " << i;
    }

    running = false;
    automation.join();
    display.join();

    processor.waveform.detachReader();
    processor.setPlayHead (nullptr);
}
