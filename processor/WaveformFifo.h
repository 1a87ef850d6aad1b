#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// A copy of the processor's channel-0 output for the editor's waterfall display.
// The audio thread writes with write(); a display reads with drain() while it is
// attached. When a block does not fit, the oldest waiting samples are dropped so
// that the display always sees the newest output.
struct WaveformFifo
{
    static constexpr int capacity = 4096;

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
    // destination and returns how many were moved.
    int drain (float* destination, int maxSamples) noexcept;
};
