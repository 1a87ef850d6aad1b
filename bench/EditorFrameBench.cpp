#include "editor/OrvDelayEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace juce
{
    // The Linux message queue's own dispatch step; plug-in builds leave out
    // MessageManager::runDispatchLoopUntil.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Plays a pulsing tone through the processor in real time while the editor's
    // timers run, so the waterfall holds real rows and the meters are lit.
    void playSignal (OrvDelayProcessor& processor, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blocks = (int) (seconds * sampleRate / blockSize);
        double phase = 0.0;
        int sample = 0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto envelope = std::fmod (sample / sampleRate, 0.5) < 0.1 ? 0.6 : 0.0;
                const auto value = (float) (envelope * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }

            processor.processBlock (buffer, midi);

            const auto blockEnd = juce::Time::getMillisecondCounterHiRes() + 1000.0 * blockSize / sampleRate;

            while (juce::Time::getMillisecondCounterHiRes() < blockEnd)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
        }
    }
}

// One full frame of the open editor: the panel, its knobs and switch, the
// waterfall and the circuit animation, drawn by the software renderer into a
// window-sized image. The argument is the editor's scale.
static void BM_EditorFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto scale = (int) state.range (0);

    OrvDelayProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    {
        OrvDelayEditor editor (processor);
        editor.setSize (680 * scale, 420 * scale);
        playSignal (processor, 1.5);

        juce::Image frame (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (frame);
            editor.paintEntireComponent (g, true);
            benchmark::ClobberMemory();
        }

        state.SetLabel ((juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())).toStdString());
    }

    processor.releaseResources();
}

BENCHMARK (BM_EditorFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
