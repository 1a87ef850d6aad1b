#include "WaterfallDisplay.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct RowTiming
    {
        double fallbackSampleRate = 44100.0; // before the host has prepared the processor
        double shortestRow = 2000.0;         // samples
        double longestRowSeconds = 4.0;
        double rowsPerDelay = 2.0;           // a row lasts half the delay time
        double syncedBeatsPerSecond = 2.0;   // synced rows assume 120 beats per minute
        std::uint64_t shortestResetSlice = 256;
    };

    struct StackLayout
    {
        float sideMargin = 2.0f;
        float baselineFromBottom = 14.0f;
        float riseOfOldest = 0.52f;      // of the height, from newest to oldest baseline
        float peakHeight = 0.34f;        // of the height, for a full-scale peak
        float newestThickness = 1.6f;
        float thicknessFade = 0.7f;      // lost by the time a row reaches the top
        float nearestFade = 0.1f;        // share of background in the row above the newest
        float fadeRange = 0.85f;
        float labelAlpha = 0.8f;
        float labelFontHeight = 7.0f;
        juce::Rectangle<int> labelArea { 6, 4, 120, 9 };
    };

    constexpr RowTiming timing;
    const StackLayout layout;

    constexpr int timerHz = 60;
    constexpr float sideWeight = 0.25f;  // of each neighbour in a row's smoothing
    constexpr float centreWeight = 0.5f;
}

WaterfallDisplay::WaterfallDisplay (OrvDelayProcessor& p, KovLookAndFeel& lf)
    : processor (p),
      waveform (&p.waveform),
      lookAndFeel (lf),
      rowLength ((std::uint64_t) timing.shortestRow)
{
    setInterceptsMouseClicks (false, false);
    waveform->attachReader();
    advance (true);
    startTimerHz (timerHz);
}

WaterfallDisplay::~WaterfallDisplay()
{
    // Let go of the tap before anything of the display goes away; the audio thread
    // stops feeding it once no other display is listening.
    waveform->detachReader();
}

void WaterfallDisplay::timerCallback()
{
    const auto added = advance (false);
    repaint();

    if (added && onNewRow != nullptr)
        onNewRow();
}

bool WaterfallDisplay::advance (bool reset)
{
    const auto before = pending.size();
    pending.resize (before + (size_t) WaveformFifo::capacity);
    const auto moved = waveform->drain (pending.data() + before, WaveformFifo::capacity);
    pending.resize (before + (size_t) moved);

    if (reset)
    {
        // Whatever waited in the tap before this display existed becomes up to a
        // full history of rows at once; a remainder shorter than a slice is dropped.
        const auto size = (std::uint64_t) pending.size();
        const auto chunk = std::max (timing.shortestResetSlice, size / (std::uint64_t) numRows);

        for (std::uint64_t start = 0; start + chunk <= size; start += chunk)
            pushRow (pending.data() + start, chunk);

        pending.clear();
        scrollPhase = 0.0f;
        return true;
    }

    const auto length = samplesPerRow();
    std::uint64_t used = 0;

    while ((std::uint64_t) pending.size() - used >= length)
    {
        pushRow (pending.data() + used, length);
        used += length;
    }

    pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) used);
    scrollPhase = juce::jlimit (0.0f, 1.0f, (float) pending.size() / (float) length);
    return used > 0;
}

// A raw value can be NaN for a moment, while a host sends NaN from two threads at
// once; the rows then keep the length they had until the value is a number again.
std::uint64_t WaterfallDisplay::samplesPerRow()
{
    auto sampleRate = processor.getSampleRate();

    if (! (sampleRate > 0.0))
        sampleRate = timing.fallbackSampleRate;

    auto& apvts = processor.apvts;
    const auto sync = apvts.getRawParameterValue ("sync")->load();
    const auto syncOn = sync > 0.5f;
    const auto value = apvts.getRawParameterValue (syncOn ? "division" : "time")->load();

    if (! std::isfinite (sync) || ! std::isfinite (value))
        return rowLength;

    const auto seconds = syncOn ? divisionBeats[divisionIndex (value)] / timing.syncedBeatsPerSecond
                                : (double) value * 0.001;
    const auto samples = seconds * sampleRate / timing.rowsPerDelay;

    rowLength = samples < timing.shortestRow ? (std::uint64_t) timing.shortestRow
                                             : (std::uint64_t) std::min (samples, timing.longestRowSeconds * sampleRate);
    return rowLength;
}

void WaterfallDisplay::pushRow (const float* data, std::uint64_t count)
{
    constexpr auto bins = (std::uint64_t) pointsPerRow;
    std::array<float, pointsPerRow> raw;
    std::array<float, pointsPerRow> smooth;

    for (std::uint64_t b = 0; b < bins; ++b)
    {
        const auto start = b * count / bins;
        const auto end = std::min (std::max (start + 1, (b + 1) * count / bins), count);
        auto peak = 0.0f;

        // A NaN compares false and so never raises the peak.
        for (auto i = start; i < end; ++i)
            if (std::abs (data[i]) > peak)
                peak = std::abs (data[i]);

        raw[(size_t) b] = juce::jmin (peak, 1.0f);
    }

    for (int b = 0; b < pointsPerRow; ++b)
        smooth[(size_t) b] = sideWeight * raw[(size_t) juce::jmax (b - 1, 0)]
                           + centreWeight * raw[(size_t) b]
                           + sideWeight * raw[(size_t) juce::jmin (b + 1, pointsPerRow - 1)];

    std::move_backward (history.begin(), history.end() - 1, history.end());
    history[0] = smooth;
    level = *std::max_element (smooth.begin(), smooth.end());
}

void WaterfallDisplay::paint (juce::Graphics& g)
{
    g.fillAll (scopeBackground);

    const auto& theme = lookAndFeel.currentTheme();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto top = (float) (numRows - 1);
    const auto span = width - 2.0f * layout.sideMargin;
    const auto baseline = height - layout.baselineFromBottom;

    for (int n = numRows - 1; n >= 0; --n)
    {
        // While the next row builds up the stack creeps upwards, and the oldest row
        // leaves the picture as soon as it starts to move.
        const auto place = (float) n + scrollPhase;

        if (place > top)
            continue;

        const auto t = place / top;
        const auto rowBase = baseline - layout.riseOfOldest * height * t;
        const auto& row = history[(size_t) n];

        juce::Path path;
        path.startNewSubPath (layout.sideMargin, rowBase - layout.peakHeight * height * row[0]);

        for (int i = 1; i < pointsPerRow; ++i)
            path.lineTo ((float) i * span / (float) (pointsPerRow - 1) + layout.sideMargin,
                         rowBase - layout.peakHeight * height * row[(size_t) i]);

        g.setColour (n == 0 ? theme.accent
                            : theme.primary.interpolatedWith (scopeBackground, layout.nearestFade + layout.fadeRange * t));
        g.strokePath (path, juce::PathStrokeType (layout.newestThickness - layout.thicknessFade * t));
    }

    g.setColour (theme.secondary.withAlpha (layout.labelAlpha));
    g.setFont (lookAndFeel.monoFont (layout.labelFontHeight));
    g.drawText ("WAVEFORM // TAIL", layout.labelArea, juce::Justification::centredLeft, true);
}
