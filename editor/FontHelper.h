#pragma once

#include <juce_graphics/juce_graphics.h>

// Builds the editor's fonts in a way that gives the same font on JUCE 7 and 8:
// JUCE 8 describes a font through juce::FontOptions, which JUCE 7 lacks.
namespace FontHelper
{
    // A font of the given typeface and height with no extra kerning.
    inline juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (typeface).withHeight (height));
       #else
        return juce::Font (typeface).withHeight (height);
       #endif
    }

    // One of the framework's own typefaces, for when embedded font data can't be read.
    inline juce::Typeface::Ptr frameworkTypeface (bool monospaced)
    {
        const auto name = monospaced ? juce::Font::getDefaultMonospacedFontName()
                                     : juce::Font::getDefaultSansSerifFontName();
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (name, 12.0f, juce::Font::plain)).getTypefacePtr();
       #else
        return juce::Font (name, 12.0f, juce::Font::plain).getTypefacePtr();
       #endif
    }
}
