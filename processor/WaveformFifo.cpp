#include "WaveformFifo.h"

void WaveformFifo::write (const float* source, int numSamples) noexcept
{
    if (! enabled.load())
        return;

    const auto free = fifo.getFreeSpace();

    if (free < numSamples)
    {
        const auto toDrop = juce::jmin (numSamples - free, fifo.getNumReady());
        int s1, n1, s2, n2;
        fifo.prepareToRead (toDrop, s1, n1, s2, n2);
        fifo.finishedRead (n1 + n2);
    }

    int s1, n1, s2, n2;
    fifo.prepareToWrite (numSamples, s1, n1, s2, n2);
    std::copy (source, source + n1, samples.begin() + s1);
    std::copy (source + n1, source + n1 + n2, samples.begin() + s2);
    fifo.finishedWrite (n1 + n2);
}

void WaveformFifo::attachReader() noexcept
{
    enabled.store (true);
}

void WaveformFifo::detachReader() noexcept
{
    enabled.store (false);
}

int WaveformFifo::drain (float* destination, int maxSamples) noexcept
{
    int s1, n1, s2, n2;
    fifo.prepareToRead (juce::jmin (maxSamples, fifo.getNumReady()), s1, n1, s2, n2);
    std::copy (samples.begin() + s1, samples.begin() + s1 + n1, destination);
    std::copy (samples.begin() + s2, samples.begin() + s2 + n2, destination + n1);
    fifo.finishedRead (n1 + n2);
    return n1 + n2;
}
