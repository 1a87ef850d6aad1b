#include "OrvDelayProcessor.h"
#include "StateBlockCheck.h"

namespace
{
    juce::StringArray idsOf (const juce::Array<juce::AudioProcessorParameter*>& allParameters)
    {
        juce::StringArray ids;

        for (auto* parameter : allParameters)
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->paramID);

        return ids;
    }

    // Gives every parameter that no child of the new tree names a child holding its
    // current value, appended in the order of the IDs, so that the parameter keeps
    // that value. Left alone, this framework version appends a child without a
    // value for it and so resets the parameter to its default.
    void addChildrenForUnnamedParameters (juce::ValueTree& newState, juce::AudioProcessorValueTreeState& parameters,
                                          const juce::Array<juce::AudioProcessorParameter*>& allParameters)
    {
        static const juce::Identifier childType ("PARAM"), idProperty ("id"), valueProperty ("value");

        juce::StringArray named;

        for (const auto& child : newState)
            named.add (child.getProperty (idProperty).toString());

        juce::StringArray unnamed;

        for (const auto& id : idsOf (allParameters))
            if (! named.contains (id))
                unnamed.add (id);

        unnamed.sort (false);

        for (const auto& id : unnamed)
        {
            juce::ValueTree child (childType);
            child.setProperty (idProperty, id, nullptr);
            child.setProperty (valueProperty, parameters.getRawParameterValue (id)->load(), nullptr);
            newState.appendChild (child, nullptr);
        }
    }
}

void OrvDelayProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// A block is taken only when its root tag is the state's type, ignoring case; any
// other block leaves the parameters and the whole tree as they were.
void OrvDelayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! StateBlockCheck::isSafeToParse (data, sizeInBytes, idsOf (getParameters())))
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        if (xml->hasTagName (apvts.state.getType().toString()))
        {
            auto newState = juce::ValueTree::fromXml (*xml);
            StateBlockCheck::makeValuesReadable (newState, apvts);
            addChildrenForUnnamedParameters (newState, apvts, getParameters());
            apvts.replaceState (newState);
        }
    }
}
