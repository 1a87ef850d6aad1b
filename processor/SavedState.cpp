#include "OrvDelayProcessor.h"
#include "StateBlockCheck.h"

namespace
{
    // Gives every parameter that no child of the new tree names a child holding its
    // current value, appended in the order of the IDs, so that the parameter keeps
    // that value. Left alone, this framework version appends a child without a
    // value for it and so resets the parameter to its default.
    void addChildrenForUnnamedParameters (juce::ValueTree& newState, juce::AudioProcessorValueTreeState& parameters,
                                          const juce::StringArray& parameterIds)
    {
        static const juce::Identifier childType ("PARAM"), idProperty ("id"), valueProperty ("value");

        juce::StringArray named;

        for (const auto& child : newState)
            named.add (child.getProperty (idProperty).toString());

        juce::StringArray unnamed;

        for (const auto& id : parameterIds)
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
    const auto parameterIds = StateBlockCheck::parameterIdsOf (*this);

    if (! StateBlockCheck::isSafeToParse (data, sizeInBytes, parameterIds))
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        if (xml->hasTagName (apvts.state.getType().toString()))
        {
            auto newState = juce::ValueTree::fromXml (*xml);
            StateBlockCheck::makeValuesReadable (newState, apvts);
            addChildrenForUnnamedParameters (newState, apvts, parameterIds);
            apvts.replaceState (newState);
        }
    }
}
