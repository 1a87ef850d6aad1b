#include "editor/CircuitAnimation.h"
#include "editor/WaterfallDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    // Draws frames of one component at a given scale with the software renderer,
    // as the editor's window does when it is scaled.
    void paintFrames (benchmark::State& state, juce::Component& component)
    {
        const auto scale = (float) state.range (0);
        juce::Image frame (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                           juce::roundToInt ((float) component.getHeight() * scale), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (scale));
            component.paint (g);
            benchmark::ClobberMemory();
        }

        state.SetLabel ((juce::String (frame.getWidth()) + " x " + juce::String (frame.getHeight())).toStdString());
    }
}

// The waterfall with a full history of busy rows, all 14 of them drawn.
static void BM_WaterfallPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    OrvDelayProcessor processor;
    KovLookAndFeel lookAndFeel;

    // A full tap when the display opens becomes 14 rows at once.
    std::vector<float> output (4095);

    for (size_t i = 0; i < output.size(); ++i)
        output[i] = 0.8f * std::sin ((float) i * 0.05f) * std::sin ((float) i * 0.0011f);

    processor.waveform.attachReader();
    processor.waveform.write (output.data(), (int) output.size());
    processor.waveform.detachReader();

    WaterfallDisplay display (processor, lookAndFeel);
    display.setBounds (0, 0, 470, 162);
    paintFrames (state, display);
}

// The circuit diagram with the meters lit and the dots part-way round the loop.
static void BM_CircuitPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    OrvDelayProcessor processor;
    KovLookAndFeel lookAndFeel;
    processor.inputLevel = 0.3f;
    processor.wetLevel = 0.2f;
    processor.outputLevel = 0.4f;

    juce::uint32 now = 0;
    CircuitAnimation circuit (processor, lookAndFeel, [&now] { return now; });
    circuit.setBounds (0, 0, 270, 60);
    paintFrames (state, circuit);
}

BENCHMARK (BM_WaterfallPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CircuitPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
