#pragma once

#include "KovLookAndFeel.h"
#include "processor/OrvDelayProcessor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// A scrolling picture of the processor's recent output: the last rows of the
// output's peak envelope, stacked with the newest at the bottom and the older
// ones fading upwards into the background.
class WaterfallDisplay final : public juce::Component,
                               private juce::Timer
{
public:
    static constexpr int numRows = 14;
    static constexpr int pointsPerRow = 96;

    WaterfallDisplay (OrvDelayProcessor&, KovLookAndFeel&);
    ~WaterfallDisplay() override;

    void paint (juce::Graphics&) override;

    // Called after a timer tick that added at least one row.
    std::function<void()> onNewRow;

private:
    friend struct WaterfallDisplayTestAccess;

    void timerCallback() override;

    bool advance (bool reset);
    std::uint64_t samplesPerRow();
    void pushRow (const float* data, std::uint64_t count);

    OrvDelayProcessor& processor;
    WaveformFifo* waveform;
    KovLookAndFeel& lookAndFeel;
    std::array<std::array<float, pointsPerRow>, numRows> history {};
    std::vector<float> pending; // keeps its capacity when rows are cut from it
    float scrollPhase = 0.0f;
    std::uint64_t rowLength;    // samples, as last worked out

public:
    // The peak of the newest row, 0 to 1.
    float level = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaterfallDisplay)
};
