#include "EditorTestHelpers.h"
#include "WaterfallDisplayTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace EditorTestHelpers;

using Access = WaterfallDisplayTestAccess;

namespace
{
    constexpr int numRows = WaterfallDisplay::numRows;
    constexpr int points = WaterfallDisplay::pointsPerRow;

    // A display of the panel's size on a processor running at a known rate.
    struct WaterfallFixture
    {
        explicit WaterfallFixture (double sampleRate = 48000.0)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, 512);
        }

        void makeDisplay()
        {
            display = std::make_unique<WaterfallDisplay> (processor, lookAndFeel);
            display->setBounds (0, 0, 470, 162);
            display->onNewRow = [this] { ++newRowCalls; };
        }

        // What the audio thread would hand the tap: a stretch of one value.
        void feed (int numSamples, float value = 0.5f)
        {
            std::vector<float> samples ((size_t) numSamples, value);
            processor.waveform.write (samples.data(), numSamples);
        }

        OrvDelayProcessor processor;
        KovLookAndFeel lookAndFeel;
        std::unique_ptr<WaterfallDisplay> display;
        int newRowCalls = 0;
    };

    std::array<float, points> rowOf (WaterfallDisplay& display, int n)
    {
        return Access::history (display)[(size_t) n];
    }
}

TEST (WaterfallDisplay, RowLengthFollowsDelayTimeWithinBounds)
{
    struct RowCase { double sampleRate; float time; bool sync; int division; std::uint64_t samples; };

    for (auto c : { RowCase { 48000.0, 350.0f, false, 11, 8400 },
                    RowCase { 48000.0, 10.0f, false, 11, 2000 },    // raised to the shortest row
                    RowCase { 48000.0, 1500.0f, false, 11, 36000 },
                    RowCase { 48000.0, 10.0f, true, 0, 2000 },      // 1/256
                    RowCase { 48000.0, 10.0f, true, 11, 12000 },    // 1/4 at a fixed 120 bpm
                    RowCase { 48000.0, 10.0f, true, 18, 192000 },   // 8/1, lowered to 4 s
                    RowCase { 0.0, 350.0f, false, 11, 7717 } })     // unprepared: as at 44100 Hz
    {
        // The display reads the raw values; stored exactly, the figures hold without the
        // rounding of a trip through the normalised range.
        WaterfallFixture f (c.sampleRate);
        f.processor.apvts.getRawParameterValue ("time")->store (c.time);
        f.processor.apvts.getRawParameterValue ("sync")->store (c.sync ? 1.0f : 0.0f);
        f.processor.apvts.getRawParameterValue ("division")->store ((float) c.division);
        f.makeDisplay();

        EXPECT_EQ (Access::samplesPerRow (*f.display), c.samples)
            << c.sampleRate << " Hz, time " << c.time << ", sync " << c.sync << ", division " << c.division;
    }
}

TEST (WaterfallDisplay, BacklogAtConstructionBecomesRowsOfOneFourteenth)
{
    struct ResetCase { int backlog; int rows; int chunk; };

    for (auto c : { ResetCase { 4095, 14, 292 }, ResetCase { 600, 2, 256 }, ResetCase { 255, 0, 256 }, ResetCase { 0, 0, 256 } })
    {
        WaterfallFixture f;

        // An impulse starts every slice; the samples beyond the last whole slice are
        // loud, so a row that took any of them would show it.
        std::vector<float> backlog ((size_t) c.backlog, 0.0f);

        for (int i = 0; i < c.backlog; ++i)
            backlog[(size_t) i] = i >= c.rows * c.chunk ? 1.0f : (i % c.chunk == 0 ? 1.0f : 0.0f);

        f.processor.waveform.attachReader();
        f.processor.waveform.write (backlog.data(), c.backlog);
        f.processor.waveform.detachReader();
        f.makeDisplay();

        for (int n = 0; n < numRows; ++n)
        {
            const auto row = rowOf (*f.display, n);
            const auto made = n < c.rows;
            EXPECT_FLOAT_EQ (row[0], made ? 0.75f : 0.0f) << c.backlog << " row " << n;
            EXPECT_FLOAT_EQ (row[1], made ? 0.25f : 0.0f) << c.backlog << " row " << n;
            EXPECT_FLOAT_EQ (*std::max_element (row.begin() + 2, row.end()), 0.0f) << c.backlog << " row " << n;
        }

        EXPECT_TRUE (Access::pending (*f.display).empty()) << c.backlog;
        EXPECT_EQ (Access::scrollPhase (*f.display), 0.0f) << c.backlog;
        EXPECT_EQ (f.newRowCalls, 0) << c.backlog;
    }
}

TEST (WaterfallDisplay, TicksCutWholeRowsAndKeepTheRemainderAsScrollPhase)
{
    WaterfallFixture f;
    setParameter (f.processor, "time", 10.0f);  // rows of 2000 samples
    f.makeDisplay();

    struct TickCase { int fed; int newRowCalls; int pendingAfter; float scrollPhase; };

    // Each tick drains at most what the tap holds; the pending remainder carries over.
    for (auto c : { TickCase { 0, 0, 0, 0.0f },          // nothing waiting: no row, no call
                    TickCase { 1000, 0, 1000, 0.5f },
                    TickCase { 4000, 1, 1000, 0.5f },    // two and a half rows: two rows, one call
                    TickCase { 1000, 2, 0, 0.0f } })
    {
        f.feed (c.fed);
        Access::tick (*f.display);

        EXPECT_EQ (f.newRowCalls, c.newRowCalls) << c.fed;
        EXPECT_EQ ((int) Access::pending (*f.display).size(), c.pendingAfter) << c.fed;
        EXPECT_FLOAT_EQ (Access::scrollPhase (*f.display), c.scrollPhase) << c.fed;
    }

    for (int n = 0; n < numRows; ++n)
        EXPECT_FLOAT_EQ (rowOf (*f.display, n)[50], n < 3 ? 0.5f : 0.0f) << "row " << n;
}

TEST (WaterfallDisplay, ShorterRowsCutTheWholeBacklogInOneTick)
{
    WaterfallFixture f;
    setParameter (f.processor, "time", 1500.0f);  // rows of 36000 samples
    f.makeDisplay();

    // 15 slices of 2000 samples, each one louder than the one before.
    for (int slice = 0; slice < 15; slice += 2)
    {
        f.feed (2000, (float) (slice + 1) / 20.0f);

        if (slice + 1 < 15)
            f.feed (2000, (float) (slice + 2) / 20.0f);

        Access::tick (*f.display);
    }

    ASSERT_EQ (Access::pending (*f.display).size(), 30000u);
    ASSERT_EQ (f.newRowCalls, 0);

    setParameter (f.processor, "time", 10.0f);
    Access::tick (*f.display);

    EXPECT_EQ (f.newRowCalls, 1);
    EXPECT_TRUE (Access::pending (*f.display).empty());
    EXPECT_EQ (Access::scrollPhase (*f.display), 0.0f);

    // The history keeps the newest 14 of the 15 rows, newest first.
    for (int n = 0; n < numRows; ++n)
        EXPECT_FLOAT_EQ (rowOf (*f.display, n)[40], (float) (15 - n) / 20.0f) << "row " << n;

    EXPECT_FLOAT_EQ (f.display->level, 0.75f);
}

TEST (WaterfallDisplay, RowPeaksIgnoreNaNAndClampToFullScale)
{
    struct Sample { int index; float value; };
    struct PeakCase { const char* name; int count; std::vector<Sample> samples; int bin; float raw; };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // Four samples per bin at 384; raw peaks show as the centre weight 0.5 of the smoothing.
    for (const auto& c : { PeakCase { "over full scale", 384, { { 200, -3.0f } }, 50, 1.0f },
                           PeakCase { "infinite", 384, { { 200, inf } }, 50, 1.0f },
                           PeakCase { "NaN beside a peak", 384, { { 200, nan }, { 201, -0.4f }, { 202, nan }, { 203, 0.1f } }, 50, 0.4f },
                           PeakCase { "only NaN", 384, { { 200, nan }, { 201, nan }, { 202, nan }, { 203, nan } }, 50, 0.0f },
                           PeakCase { "last sample of a bin", 384, { { 43, 0.8f } }, 10, 0.8f },
                           PeakCase { "first sample of a bin", 384, { { 44, 0.8f } }, 11, 0.8f },
                           PeakCase { "uneven bins", 1000, { { 999, 0.6f } }, 95, 0.6f } })
    {
        WaterfallFixture f;
        f.makeDisplay();

        std::vector<float> row ((size_t) c.count, 0.0f);

        for (auto s : c.samples)
            row[(size_t) s.index] = s.value;

        Access::pushRow (*f.display, row);
        const auto smooth = rowOf (*f.display, 0);
        const auto centreWeight = c.bin == 0 || c.bin == points - 1 ? 0.75f : 0.5f;

        for (int b = 0; b < points; ++b)
        {
            const auto expected = b == c.bin ? centreWeight * c.raw
                                : std::abs (b - c.bin) == 1 ? 0.25f * c.raw : 0.0f;
            EXPECT_FLOAT_EQ (smooth[(size_t) b], expected) << c.name << ", bin " << b;
        }
    }
}

TEST (WaterfallDisplay, SmoothingSpreadsASingleBinAndRepeatsTheEnds)
{
    struct SmoothCase { int bin; float left; float centre; float right; float level; };

    for (auto c : { SmoothCase { 40, 0.25f, 0.5f, 0.25f, 0.5f },
                    SmoothCase { 0, 0.0f, 0.75f, 0.25f, 0.75f },
                    SmoothCase { 95, 0.25f, 0.75f, 0.0f, 0.75f } })
    {
        WaterfallFixture f;
        f.makeDisplay();

        // Earlier rows move up one place when a new one arrives.
        Access::pushRow (*f.display, std::vector<float> (96 * 3, 0.2f));

        std::vector<float> row (96 * 3, 0.0f);
        row[(size_t) (c.bin * 3 + 1)] = 1.0f;
        Access::pushRow (*f.display, row);

        const auto smooth = rowOf (*f.display, 0);
        float sum = 0.0f;

        for (auto v : smooth)
            sum += v;

        if (c.bin > 0)
            EXPECT_FLOAT_EQ (smooth[(size_t) c.bin - 1], c.left) << c.bin;
        EXPECT_FLOAT_EQ (smooth[(size_t) c.bin], c.centre) << c.bin;
        if (c.bin < points - 1)
            EXPECT_FLOAT_EQ (smooth[(size_t) c.bin + 1], c.right) << c.bin;
        EXPECT_FLOAT_EQ (sum, c.left + c.centre + c.right) << c.bin;
        EXPECT_FLOAT_EQ (f.display->level, c.level) << c.bin;
        EXPECT_FLOAT_EQ (rowOf (*f.display, 1)[(size_t) c.bin], 0.2f) << c.bin;
    }
}

namespace
{
    // The vertical centres, in logical units, of what is drawn in one pixel column.
    std::vector<float> traceCentresInColumn (const juce::Image& image, float scale, float x)
    {
        std::vector<float> centres;
        const auto column = (int) (x * scale);
        int runStart = -1;

        for (int y = 0; y <= image.getHeight(); ++y)
        {
            const auto drawn = y < image.getHeight() && image.getPixelAt (column, y) != scopeBackground;

            if (drawn && runStart < 0)
                runStart = y;

            if (! drawn && runStart >= 0)
            {
                centres.push_back ((float) (runStart + y) * 0.5f / scale);
                runStart = -1;
            }
        }

        return centres;
    }
}

TEST (WaterfallDisplay, PaintStacksRowsThatCreepUpWithScrollPhase)
{
    struct PaintCase { float scrollPhase; int rowsDrawn; };

    constexpr float scale = 2.0f;
    WaterfallFixture f;
    f.makeDisplay();

    for (auto c : { PaintCase { 0.0f, 14 }, PaintCase { 0.5f, 13 }, PaintCase { 0.999f, 13 } })
    {
        Access::scrollPhase (*f.display) = c.scrollPhase;
        const auto image = render (*f.display, scale);
        const auto centres = traceCentresInColumn (image, scale, 300.0f);

        ASSERT_EQ ((int) centres.size(), c.rowsDrawn) << c.scrollPhase;

        // Flat rows sit on their baselines, 6.48 units apart, the newest lowest.
        for (int n = 0; n < c.rowsDrawn; ++n)
            EXPECT_NEAR (centres[(size_t) (c.rowsDrawn - 1 - n)], 148.0f - 6.48f * ((float) n + c.scrollPhase), 0.5f)
                << c.scrollPhase << " row " << n;
    }

    Access::scrollPhase (*f.display) = 0.0f;
    const auto image = render (*f.display, scale);
    const auto& theme = f.lookAndFeel.themes[0];

    EXPECT_EQ (hex (image.getPixelAt (0, 0)), hex (scopeBackground));
    EXPECT_EQ (hex (pixelAt (image, scale, 300.0f, 148.0f)), hex (theme.accent)) << "newest row";
    EXPECT_LE (rgbDistance (pixelAt (image, scale, 300.0f, 148.0f - 6.48f),
                            theme.primary.interpolatedWith (scopeBackground, 0.1f + 0.85f / 13.0f)), 2) << "row 1";

    // Points span the width but for a margin of 2 on either side.
    const auto newest = [&] (float x) { return pixelAt (image, scale, x, 148.0f) != scopeBackground; };
    EXPECT_TRUE (newest (2.5f));
    EXPECT_FALSE (newest (1.0f));
    EXPECT_TRUE (newest (467.5f));
    EXPECT_FALSE (newest (469.0f));

    // The label, in the theme's secondary colour, in the upper left corner.
    auto labelPixels = 0;

    for (int y = 4 * (int) scale; y < 13 * (int) scale; ++y)
        for (int x = 6 * (int) scale; x < 126 * (int) scale; ++x)
            if (rgbDistance (image.getPixelAt (x, y), theme.secondary.withAlpha (0.8f).overlaidWith (scopeBackground)) < 40)
                ++labelPixels;

    EXPECT_GT (labelPixels, 100);
}

TEST (WaterfallDisplay, TapIsDisabledFirstWhenTheDisplayIsDestroyed)
{
    WaterfallFixture f;
    f.makeDisplay();
    ASSERT_TRUE (f.processor.waveform.enabled.load());

    // The callback is the first member declared, so the last one destroyed; what it
    // sees then was already in place before the members and the timer went.
    struct Witness
    {
        ~Witness() { if (onDestroyed) onDestroyed(); }
        std::function<void()> onDestroyed;
    };

    auto tapEnabled = true;
    auto timerRunning = false;
    auto witness = std::make_shared<Witness>();
    auto* display = f.display.get();
    witness->onDestroyed = [&] { tapEnabled = f.processor.waveform.enabled.load(); timerRunning = Access::isTimerRunning (*display); };
    f.display->onNewRow = [w = std::move (witness)] {};

    f.display.reset();

    EXPECT_FALSE (tapEnabled);
    EXPECT_TRUE (timerRunning);
    EXPECT_FALSE (f.processor.waveform.enabled.load());
}

namespace
{
    float peakOf (const std::vector<float>& samples, size_t begin, size_t end)
    {
        auto peak = 0.0f;

        for (auto i = begin; i < end; ++i)
            peak = juce::jmax (peak, std::abs (samples[i]));

        return peak;
    }
}

TEST (WaterfallDisplay, ShowsTheOutputOfARunningProcessor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr float scale = 2.0f;

    WaterfallFixture f (sampleRate);
    f.processor.prepareToPlay (sampleRate, blockSize);
    f.makeDisplay();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;

    // A tone burst: 1 kHz at 0.6 for the first 9000 samples, then silence.
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = block * blockSize + i;
                buffer.setSample (ch, i, t < 9000 ? 0.6f * std::sin ((float) t * juce::MathConstants<float>::twoPi / 48.0f) : 0.0f);
            }

        f.processor.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

        if (block % 4 == 3)
            Access::tick (*f.display);
    }

    // 40 blocks of 512 at rows of 8400 samples: two rows; the newer covers samples 8400 to 16799.
    ASSERT_EQ (f.newRowCalls, 2);
    const auto newest = rowOf (*f.display, 0);
    const auto older = rowOf (*f.display, 1);

    const auto expectedOlderPeak = peakOf (output, 0, 8400);
    ASSERT_GT (expectedOlderPeak, 0.1f);
    EXPECT_NEAR (*std::max_element (older.begin(), older.end()), expectedOlderPeak, 0.02f);

    // The newer row starts with the end of the burst and is silent after it: the
    // first repeat comes only after 350 ms, beyond this row.
    const auto burstEnd = peakOf (output, 8400, 8575);
    ASSERT_GT (burstEnd, 0.1f);
    EXPECT_NEAR (newest[0], burstEnd, 0.02f);
    EXPECT_EQ (*std::max_element (newest.begin() + 20, newest.end()), 0.0f);
    EXPECT_NEAR (f.display->level, *std::max_element (newest.begin(), newest.end()), 1.0e-6f);

    // The newest row is drawn in the accent colour, lifted off its baseline where the output was loud.
    const auto image = render (*f.display, scale);
    const auto accent = f.lookAndFeel.themes[0].accent;
    const auto baseline = 148.0f - 6.48f * Access::scrollPhase (*f.display);
    const auto pointY = [&] (size_t i) { return baseline - 0.34f * 162.0f * newest[i]; };

    // Columns near the first point (x 2, loud) and at point 48 (x 237.45, silent).
    struct ColumnCase { float x; float expectedY; };

    for (auto c : { ColumnCase { 2.25f, pointY (0) + (pointY (1) - pointY (0)) * 0.25f / 4.905f },
                    ColumnCase { 237.45f, baseline } })
    {
        std::vector<float> accentRows;

        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt ((int) (c.x * scale), y) == accent)
                accentRows.push_back (((float) y + 0.5f) / scale);

        ASSERT_FALSE (accentRows.empty()) << c.x;
        EXPECT_NEAR ((accentRows.front() + accentRows.back()) * 0.5f, c.expectedY, 1.0f) << c.x;
    }
}
