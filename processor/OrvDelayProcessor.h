/*
 * Declares the processor. The editor reads the parameters through apvts, the tail picture through
 * waveform and the meters through three atomics. The delay line, the four smoothers, the tone
 * filter states and the cached raw value pointers stay private. prepareToPlay sizes and resets
 * that private state, and processBlock then reads the parameters into it on every block.
 */
#pragma once

#include "DivisionTables.h"
#include "ParameterValueGuard.h"
#include "WaveformFifo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The plug-in's audio processor: a stereo feedback delay whose repeats pass
// through a one-pole low-pass inside the loop, with a free or tempo-synced time.
class OrvDelayProcessor final : public juce::AudioProcessor
{
public:
    OrvDelayProcessor();
    ~OrvDelayProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // This is static, so the constructor's initializer can call it before apvts exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Members are built in declaration order, so this must stay above valueGuards.
    juce::AudioProcessorValueTreeState apvts;
    // processBlock writes channel 0 of each finished block into this buffer.
    WaveformFifo waveform;
    // These hold channel 0 block peaks, each multiplied by 0.75 per block. For example, 0.8
    // followed by a silent block gives 0.6, then 0.45.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> wetLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

private:
    friend struct OrvDelayProcessorTestAccess;

    float toneCoefficient (float toneHz) const noexcept;
    float targetDelayMs() noexcept;

    // prepareToPlay raises the maximum to ceil(rate × 24) + 8 samples, which is 1152008 at 48 kHz.
    // The loop reads at most that maximum minus 4.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delayLine { 192000 };
    // The delay time glides over 0.15 s, and the other three smoothers take 0.05 s.
    juce::SmoothedValue<float> smoothedDelayMs;
    juce::SmoothedValue<float> smoothedFeedback;
    juce::SmoothedValue<float> smoothedMix;
    // The filter coefficient is smoothed rather than the frequency in Hz.
    juce::SmoothedValue<float> smoothedToneCoeff;
    // There is one filter state per channel, and prepareToPlay sets two of them to zero.
    juce::Array<float> toneState;
    // The value stays at 44100 until prepareToPlay runs, and it converts both milliseconds and
    // tone frequency.
    double lastSampleRate = 44100.0;

    // One per parameter, in layout order, made after apvts so that each is
    // registered after the state's own listener.
    std::array<ParameterValueGuard, 6> valueGuards;

    // These pointers are null until the constructor body fills them in.
    std::atomic<float>* timeParam = nullptr;
    std::atomic<float>* feedbackParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* syncParam = nullptr;
    std::atomic<float>* divisionParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvDelayProcessor)
};
