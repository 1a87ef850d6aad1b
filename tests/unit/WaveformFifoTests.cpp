#include "processor/WaveformFifo.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace
{
    // Writes `count` samples of the counting signal, continuing from `next`.
    void writeCounting (WaveformFifo& tap, float& next, int count)
    {
        std::vector<float> block ((size_t) count);
        std::iota (block.begin(), block.end(), next);
        next += (float) count;
        tap.write (block.data(), count);
    }

    std::vector<float> drainUpTo (WaveformFifo& tap, int maxSamples)
    {
        std::vector<float> drained ((size_t) maxSamples);
        drained.resize ((size_t) tap.drain (drained.data(), maxSamples));
        return drained;
    }

    std::vector<float> range (float first, int count)
    {
        std::vector<float> values ((size_t) count);
        std::iota (values.begin(), values.end(), first);
        return values;
    }
}

// Writes, partial drains and wrap-around of the ring, each followed by what a
// drain must return and what the mirror reports.
TEST (WaveformFifo, DropsTheOldestAndDrainsOldestFirst)
{
    struct Case
    {
        const char* name;
        std::vector<int> writes;   // block sizes, counting on from 0
        int drainedBefore;         // samples drained after the first write
        float expectedFirst;
        int expectedCount;
    };

    const Case cases[] = {
        { "fits", { 100, 200 }, 0, 0.0f, 300 },
        { "exactly full", { 4000, 95 }, 0, 0.0f, 4095 },
        { "one over drops the oldest", { 4000, 96 }, 0, 1.0f, 4095 },
        { "drops only what it must", { 3000, 2000 }, 0, 905.0f, 4095 },
        { "a drain makes room", { 3000, 2000 }, 1000, 1000.0f, 4000 },
        { "wraps around the ring", { 4000, 3000, 1000, 50 }, 0, 3955.0f, 4095 },
        { "longer than the ring keeps its first samples", { 10, 5000 }, 0, 10.0f, 4095 },
        { "an empty block changes nothing", { 10, 0 }, 0, 0.0f, 10 },
    };

    for (const auto& c : cases)
    {
        WaveformFifo tap;
        tap.attachReader();
        float next = 0.0f;

        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            writeCounting (tap, next, c.writes[i]);

            if (i == 0 && c.drainedBefore > 0)
                EXPECT_EQ (drainUpTo (tap, c.drainedBefore), range (0.0f, c.drainedBefore)) << c.name;
        }

        EXPECT_EQ (tap.fifo.getNumReady(), c.expectedCount) << c.name;
        EXPECT_EQ (tap.fifo.getFreeSpace(), 4095 - c.expectedCount) << c.name;

        // Drained in two parts, so that the second starts where the first ended.
        auto drained = drainUpTo (tap, 1234);
        const auto rest = drainUpTo (tap, 4096);
        drained.insert (drained.end(), rest.begin(), rest.end());
        EXPECT_EQ (drained, range (c.expectedFirst, c.expectedCount)) << c.name;
        EXPECT_TRUE (drainUpTo (tap, 4096).empty()) << c.name;
    }
}

TEST (WaveformFifo, WritesNothingWhileNoReaderIsAttached)
{
    WaveformFifo tap;
    float next = 1.0f;
    writeCounting (tap, next, 500);

    EXPECT_EQ (tap.fifo.getNumReady(), 0);
    EXPECT_TRUE (drainUpTo (tap, 4096).empty());
}

// Two displays may be alive at once: the tap stays on until the last one leaves.
TEST (WaveformFifo, StaysOnWhileAnyReaderIsAttached)
{
    WaveformFifo tap;
    EXPECT_FALSE (tap.enabled.load());

    tap.attachReader();
    tap.attachReader();
    EXPECT_TRUE (tap.enabled.load());

    tap.detachReader();
    EXPECT_TRUE (tap.enabled.load());

    tap.detachReader();
    EXPECT_FALSE (tap.enabled.load());

    // An unmatched detach neither turns the tap on nor lets the count go negative.
    tap.detachReader();
    EXPECT_FALSE (tap.enabled.load());
    tap.attachReader();
    EXPECT_TRUE (tap.enabled.load());
    tap.detachReader();
    EXPECT_FALSE (tap.enabled.load());
}

// An audio thread writes blocks of a counting signal, some longer than the ring,
// without pause, while two display threads drain concurrently. Every value must
// reach at most one reader, each reader must see strictly increasing whole
// numbers (an overwritten or half-moved slot would break the order), and the
// writer must get through all its blocks whatever the readers do.
TEST (WaveformFifo, ConcurrentDrainsNeverSeeOverwrittenOrRepeatedSamples)
{
    constexpr int totalSamples = 1 << 24;   // every count stays exact in a float
    constexpr int blockSizes[] = { 1, 32, 128, 500, 512, 1023, 4095, 4096, 5000, 64, 7 };

    WaveformFifo tap;
    tap.attachReader();

    std::atomic<bool> writerDone { false };
    std::vector<std::atomic<bool>> delivered ((size_t) totalSamples);
    std::atomic<int> repeats { 0 };

    auto reader = [&] (int seed, std::atomic<int>& received, std::atomic<int>& outOfOrder)
    {
        juce::Random random (seed);
        std::vector<float> destination (4096);
        auto last = -1.0f;

        for (;;)
        {
            // Read the flag before draining, so that the last drain sees every write.
            const auto finished = writerDone.load();
            const auto count = tap.drain (destination.data(), 1 + random.nextInt (4096));

            for (int i = 0; i < count; ++i)
            {
                const auto value = destination[(size_t) i];

                if (! (value > last) || value != std::floor (value) || value < 0.0f || value >= (float) totalSamples)
                    ++outOfOrder;
                else if (delivered[(size_t) value].exchange (true))
                    ++repeats;

                last = value;
            }

            received += count;

            if (finished && count == 0)
                break;
        }
    };

    std::atomic<int> receivedA { 0 }, receivedB { 0 }, outOfOrderA { 0 }, outOfOrderB { 0 };
    std::thread readerA (reader, 1, std::ref (receivedA), std::ref (outOfOrderA));
    std::thread readerB (reader, 2, std::ref (receivedB), std::ref (outOfOrderB));

    std::thread writer ([&]
    {
        std::vector<float> block (8192);
        int written = 0;

        for (int i = 0; written < totalSamples; ++i)
        {
            const auto n = juce::jmin (blockSizes[(size_t) i % std::size (blockSizes)], totalSamples - written);
            std::iota (block.begin(), block.begin() + n, (float) written);
            tap.write (block.data(), n);
            written += n;
        }

        writerDone = true;
    });

    writer.join();
    readerA.join();
    readerB.join();

    EXPECT_EQ (outOfOrderA.load(), 0);
    EXPECT_EQ (outOfOrderB.load(), 0);
    EXPECT_EQ (repeats.load(), 0);
    EXPECT_GT (receivedA.load() + receivedB.load(), 0);

    // The newest sample always survives.
    EXPECT_TRUE (delivered[(size_t) totalSamples - 1].load());
}
