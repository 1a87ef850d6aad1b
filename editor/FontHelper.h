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

    // Whether the data has the shape of a TrueType or OpenType file: a known version
    // tag and a table directory whose tables all lie within the data. JUCE 7's Linux
    // font loader dereferences a null face when FreeType rejects the data, so data
    // that isn't a whole font file must never reach it.
    inline bool looksLikeFontFile (const void* data, size_t size)
    {
        constexpr size_t headerSize = 12, tableRecordSize = 16;

        if (data == nullptr || size < headerSize)
            return false;

        const auto* bytes = static_cast<const juce::uint8*> (data);
        const auto readBigEndian = [bytes] (size_t offset, int numBytes)
        {
            size_t value = 0;

            for (int i = 0; i < numBytes; ++i)
                value = (value << 8) | bytes[offset + (size_t) i];

            return value;
        };

        const auto version = readBigEndian (0, 4);

        if (version != 0x00010000 && version != 0x4f54544f /* OTTO */ && version != 0x74727565 /* true */)
            return false;

        const auto numTables = readBigEndian (4, 2);

        if (numTables == 0 || headerSize + numTables * tableRecordSize > size)
            return false;

        for (size_t t = 0; t < numTables; ++t)
        {
            const auto record = headerSize + t * tableRecordSize;
            const auto offset = readBigEndian (record + 8, 4);
            const auto length = readBigEndian (record + 12, 4);

            if (offset > size || length > size - offset)
                return false;
        }

        return true;
    }

    // A typeface from font data held in memory; one of the framework's own when the
    // data can't be read, so that text still shows instead of nothing.
    inline juce::Typeface::Ptr typefaceFromData (const void* data, size_t size, bool monospaced)
    {
        if (! looksLikeFontFile (data, size))
            return frameworkTypeface (monospaced);

        auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

        if (typeface == nullptr || typeface->getName().isEmpty())
            return frameworkTypeface (monospaced);

        return typeface;
    }
}
