#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A saved state comes from a project file that may have been made by anyone. The
// framework's binary XML reader, its recursive XML parser and the parameter state
// trust whatever they are given, so the processor screens a block before any of
// them sees it: a block that fails here is ignored as a whole.
namespace StateBlockCheck
{
    struct Limits
    {
        int maxTextBytes;               // a real state's text is a few hundred bytes
        int maxNestingDepth;            // a real state is two elements deep
        int maxElements;                // a real state has seven
        int maxDistinctNames;           // of elements and attributes; a real state has five
        int maxAttributeValueBytes;     // as read, in UTF-8; a real value is a few bytes
    };

    // Far above any real state, far below what overflows the parser's stack or
    // keeps the host's thread busy. A text is held to the bound both as it comes and
    // as the processor would save it after restoring it, so that whatever a restore
    // takes is saved as a block that restores again. The bound leaves room for the
    // writer's largest growth, six bytes for one (a raw double quote inside an
    // attribute becomes "&quot;"), of any text up to 64 KiB, plus what the save
    // adds to a small one. The other limits keep a text of that length as quick to
    // parse and to save as one of 64 KiB: no more elements than fit in 64 KiB, with
    // room for the children a save appends, few distinct names (the framework keeps
    // each in a global pool that slows with every new one), and no attribute value
    // longer than one that fits in 64 KiB.
    inline constexpr Limits limits { 6 * 64 * 1024 + 1024, 32, 64 * 1024 / 4 + 16, 64, 64 * 1024 };

    // True when the block is one the framework can parse without harm, and one whose
    // restore is saved as a block that passes again: a binary XML header, and text
    // within the limits of length, elements, distinct names and length of
    // an attribute value, both as it is and as the processor would save it (which
    // depends on the IDs of its parameters). The text must be well-formed XML in
    // UTF-8 with no document type declaration, no references other than the
    // predefined and numeric character ones, no processing instruction inside an
    // element, no binary ("base64:") attribute, no attribute repeated in an element
    // and no element nested deeper than the limit. The text is read as the framework
    // reads it: the first min(n, size - 8) bytes after the header, up to the first
    // zero byte, and nothing after the root element.
    bool isSafeToParse (const void* data, int sizeInBytes, const juce::StringArray& parameterIds);

    // The IDs of the processor's parameters, in their order: the save that follows a
    // restore writes a child for each, which isSafeToParse must allow for.
    juce::StringArray parameterIdsOf (const juce::AudioProcessor&);

    // Prepares every child that names a parameter for the parameter state, which
    // would read its "value" text with the framework's number reader. The text is
    // replaced by the number it stands for (SavedNumber::read), which the parameter
    // then limits to its range like any other value. A value that is missing or not
    // a number is replaced by the parameter's default, so the parameter takes its
    // default without carrying NaN into the audio path, and the next save holds the
    // value.
    void makeValuesReadable (juce::ValueTree& newState, const juce::AudioProcessorValueTreeState& parameters);
}
