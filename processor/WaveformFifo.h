#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// A copy of the processor's channel-0 output for the editor's waterfall display.
// The audio thread writes with write(); a display reads with drain() while it is
// attached. When a block does not fit, the oldest waiting samples are dropped so
// that the display always sees the newest output.
//
// How the writer drops samples while a drain may be copying them:
// - readCount and writeCount count every sample ever read or written; a sample's
//   slot is its count modulo the capacity. Only the writer stores writeCount.
// - Both sides move readCount forward only by compare-and-swap. The writer first
//   moves it past every sample whose slot it is about to reuse, then copies, then
//   publishes the new writeCount.
// - The reader copies from the readCount it loaded and then swaps in its new
//   position. If the writer moved readCount in between, the swap fails: the copy
//   may hold overwritten slots, so the reader throws it away and tries again.
//   A swap that succeeds proves that no slot it copied was reused meanwhile.
// - Slots are read and written with relaxed atomic accesses, so a copy that races
//   with an overwrite (and is then thrown away) is well defined.
// - Neither side locks or waits; the writer's swap only retries after a reader's
//   swap has moved readCount, and stops as soon as readCount is far enough.
// `fifo` mirrors the two positions as of the last write, for the writer's own
// region arithmetic and for queries; readCount and writeCount are the truth.
struct WaveformFifo
{
    static constexpr int capacity = 4096;

    WaveformFifo() = default;

    juce::AbstractFifo fifo { capacity };
    std::array<float, capacity> samples {};
    std::atomic<bool> enabled { false };

    // Audio thread: appends numSamples samples, dropping the oldest ones if needed.
    // Never locks, waits or allocates.
    void write (const float* source, int numSamples) noexcept;

    // Message thread: a display starts or stops listening. The tap stays on while
    // at least one display is attached.
    void attachReader() noexcept;
    void detachReader() noexcept;

    // Message thread: moves up to maxSamples waiting samples, oldest first, into
    // destination and returns how many were moved. Only one drain runs at a time;
    // a second one started meanwhile returns 0 at once.
    int drain (float* destination, int maxSamples) noexcept;

private:
    // The ring keeps one slot free, as juce::AbstractFifo does.
    static constexpr int maxWaiting = capacity - 1;

    std::atomic<juce::int64> readCount { 0 };
    std::atomic<juce::int64> writeCount { 0 };
    juce::int64 mirroredReadCount = 0;   // writer only: readCount as `fifo` last saw it
    std::atomic<bool> draining { false };
    std::atomic<int> numReaders { 0 };

    static_assert (std::atomic<juce::int64>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformFifo)
};
