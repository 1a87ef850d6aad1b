#include "WaveformFifo.h"

namespace
{
    // A drain may copy a slot while the writer reuses it (and then discards the
    // copy), so every slot access is a relaxed atomic one; on x86 and ARM these are
    // plain loads and stores.
    static_assert (sizeof (float) == 4 && alignof (float) == 4);

   #if defined (__cpp_lib_atomic_ref)
    inline float loadSlot (const float& slot) noexcept
    {
        return std::atomic_ref<const float> (slot).load (std::memory_order_relaxed);
    }

    inline void storeSlot (float& slot, float value) noexcept
    {
        std::atomic_ref<float> (slot).store (value, std::memory_order_relaxed);
    }
   #elif defined (__GNUC__) || defined (__clang__)
    inline float loadSlot (const float& slot) noexcept
    {
        float value;
        __atomic_load (&slot, &value, __ATOMIC_RELAXED);
        return value;
    }

    inline void storeSlot (float& slot, float value) noexcept
    {
        __atomic_store (&slot, &value, __ATOMIC_RELAXED);
    }
   #else
    #error "WaveformFifo needs std::atomic_ref or the GNU atomic built-ins"
   #endif

    inline int slotOf (juce::int64 count) noexcept
    {
        return static_cast<int> (count & (WaveformFifo::capacity - 1));
    }

    static_assert ((WaveformFifo::capacity & (WaveformFifo::capacity - 1)) == 0, "slotOf needs a power of two");
}

void WaveformFifo::write (const float* source, int numSamples) noexcept
{
    if (! enabled.load())
        return;

    // A block longer than the ring keeps only its first samples.
    const auto numToWrite = juce::jmin (numSamples, maxWaiting);

    if (numToWrite <= 0)
        return;

    const auto end = writeCount.load (std::memory_order_relaxed);
    const auto oldestKept = end + numToWrite - maxWaiting;

    // Drop the oldest waiting samples by moving readCount past every slot this
    // block reuses. A failed swap means a drain moved it; look again.
    auto start = readCount.load (std::memory_order_acquire);

    while (start < oldestKept
           && ! readCount.compare_exchange_strong (start, oldestKept, std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }

    start = juce::jmax (start, oldestKept);

    // Bring the mirror's read position up to date, so that it offers the free
    // space this block needs and the regions start at slotOf (end).
    fifo.finishedRead (static_cast<int> (start - mirroredReadCount));
    mirroredReadCount = start;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (numToWrite, start1, size1, start2, size2);
    jassert (start1 == slotOf (end) && size1 + size2 == numToWrite);

    for (int i = 0; i < size1; ++i)
        storeSlot (samples[(size_t) (start1 + i)], source[i]);

    for (int i = 0; i < size2; ++i)
        storeSlot (samples[(size_t) (start2 + i)], source[size1 + i]);

    // Publishes the samples to drain() only once they are all in place.
    writeCount.store (end + numToWrite, std::memory_order_release);
    fifo.finishedWrite (size1 + size2);
}

void WaveformFifo::attachReader() noexcept
{
    numReaders.fetch_add (1);
    enabled.store (true);
}

void WaveformFifo::detachReader() noexcept
{
    auto readers = numReaders.load();

    while (readers > 0 && ! numReaders.compare_exchange_weak (readers, readers - 1))
    {
    }

    if (readers <= 1)
        enabled.store (false);
}

int WaveformFifo::drain (float* destination, int maxSamples) noexcept
{
    if (maxSamples <= 0 || draining.exchange (true, std::memory_order_acquire))
        return 0;

    int numMoved = 0;

    for (;;)
    {
        // readCount before writeCount, so that the span below is never negative.
        auto start = readCount.load (std::memory_order_acquire);
        const auto end = writeCount.load (std::memory_order_acquire);

        // The writer dropped samples between the two loads; look again.
        if (end - start > maxWaiting)
            continue;

        const auto count = static_cast<int> (juce::jmin (end - start, static_cast<juce::int64> (maxSamples)));

        for (int i = 0; i < count; ++i)
            destination[i] = loadSlot (samples[(size_t) slotOf (start + i)]);

        if (count == 0
            || readCount.compare_exchange_strong (start, start + count, std::memory_order_acq_rel, std::memory_order_relaxed))
        {
            numMoved = count;
            break;
        }
    }

    draining.store (false, std::memory_order_release);
    return numMoved;
}
