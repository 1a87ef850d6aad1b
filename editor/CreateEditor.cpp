#include "OrvDelayEditor.h"

// Defined beside the editor so that the processor's sources never include it.
juce::AudioProcessorEditor* OrvDelayProcessor::createEditor()
{
    return new OrvDelayEditor (*this);
}
