/*
 * Builds the six parameters the processor looks up by ID: time, feedback, sync, division, tone and
 * mix. Each parameter is given version 1.
 */
#include "OrvDelayProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout OrvDelayProcessor::createParameterLayout()
{
    // A skew below 1 gives short times more of the travel. For example, normalised 0.5 gives 10 +
    // 1490 × 0.5^2.5, which is about 273 ms.
    juce::NormalisableRange<float> timeRange (10.0f, 1500.0f, 0.0f, 0.4f);
    juce::NormalisableRange<float> toneRange (400.0f, 16000.0f, 0.0f);
    // Normalised 0.5 now maps to 3000 Hz, with the 400 to 3000 Hz span taking half the travel.
    toneRange.setSkewForCentre (3000.0f);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "time", 1 }, "Time", timeRange, 350.0f,
                                                                   juce::AudioParameterFloatAttributes().withLabel ("ms")));
    // Feedback tops out at 0.95, and the loop's filter gain is at most 1, so each repeat comes
    // back quieter.
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "feedback", 1 }, "Feedback",
                                                                   juce::NormalisableRange<float> (0.0f, 0.95f), 0.45f));
    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "sync", 1 }, "Sync", false));
    // Index 11 is "1/4", one quarter note, which gives 500 ms at 120 beats per minute.
    params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "division", 1 }, "Division",
                                                                    juce::StringArray (divisionNames.data(), numDivisions), 11));
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "tone", 1 }, "Tone", toneRange, 4500.0f,
                                                                   juce::AudioParameterFloatAttributes().withLabel ("Hz")));
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                                   juce::NormalisableRange<float> (0.0f, 1.0f), 0.35f));

    return { params.begin(), params.end() };
}
