#include "StateBlockCheck.h"
#include "SavedNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr int binaryXmlHeaderBytes = 8;

    bool isXmlSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    bool isAsciiLetter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    bool isAsciiDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // Names are held to the ASCII part of what the framework's parser reads as a
    // name, so that both always agree on where a name ends.
    bool isNameStart (char c) noexcept
    {
        return isAsciiLetter (c) || c == '_' || c == ':';
    }

    bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || isAsciiDigit (c) || c == '-' || c == '.';
    }

    int hexDigitValue (char c) noexcept
    {
        if (isAsciiDigit (c))     return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool isCharacterReferenceAllowed (juce::uint32 codePoint) noexcept
    {
        const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        return codePoint != 0 && codePoint <= 0x10ffff && ! isSurrogate;
    }

    // Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF,
    // and no sequence cut off. The framework's decoder takes overlong forms, so
    // bytes that are no markup when read one by one would reach its parser as "<",
    // "&" or a quote; and it would write code points that are no characters back as
    // references that are refused on the next restore.
    bool isValidUtf8 (const juce::uint8* bytes, size_t numBytes) noexcept
    {
        size_t i = 0;

        while (i < numBytes)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extraBytes = 0;
            juce::uint32 lowest = 0, codePoint = 0;

            if      (lead >= 0xc2 && lead <= 0xdf) { extraBytes = 1; lowest = 0x80;    codePoint = lead & 0x1fu; }
            else if (lead >= 0xe0 && lead <= 0xef) { extraBytes = 2; lowest = 0x800;   codePoint = lead & 0x0fu; }
            else if (lead >= 0xf0 && lead <= 0xf4) { extraBytes = 3; lowest = 0x10000; codePoint = lead & 0x07u; }
            else return false;

            if (numBytes - i <= extraBytes)
                return false;

            for (size_t k = 1; k <= extraBytes; ++k)
            {
                const auto next = bytes[i + k];

                if ((next & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += extraBytes + 1;
        }

        return true;
    }

    // Walks the text the way the framework's parser will, without building anything
    // and without recursion, and accepts only the well-formed subset on which the
    // two cannot disagree. What follows the root element's end is never parsed by
    // the framework, so it is not looked at here either.
    class XmlTextScanner
    {
    public:
        XmlTextScanner (const char* text, const char* textEnd) noexcept
            : pos (text), end (textEnd) {}

        bool acceptsDocument()
        {
            if (! skipProlog() || ! isAt ("<"))
                return false;

            // A document type declaration, or any other "<!", fails here as no name:
            // its entities expand without limit and can recurse or loop in the
            // framework's parser.
            Name root;
            bool rootIsEmpty = false;

            if (! readStartTag (root, rootIsEmpty))
                return false;

            if (rootIsEmpty)
                return true;

            openElements[0] = root;
            int depth = 1;

            for (;;)
            {
                if (pos == end)
                    return false;

                if (*pos == '<')
                {
                    if (isAt ("</"))
                    {
                        if (! readEndTag (openElements[(size_t) depth - 1]))
                            return false;

                        if (--depth == 0)
                            return true;

                        continue;
                    }

                    // A processing instruction inside an element fails below as no name:
                    // followed by text, it sends the framework's parser round the same
                    // place for ever.
                    const auto section = skipSection ({ comment, characterData });

                    if (section == SectionResult::unterminated)
                        return false;

                    if (section == SectionResult::skipped)
                        continue;

                    if (depth == StateBlockCheck::limits.maxNestingDepth)
                        return false;

                    Name name;
                    bool isEmpty = false;

                    if (! readStartTag (name, isEmpty))
                        return false;

                    if (! isEmpty)
                        openElements[(size_t) depth++] = name;

                    continue;
                }

                if (*pos == '&')
                {
                    if (! readReference())
                        return false;

                    continue;
                }

                ++pos;
            }
        }

        // Where the scan stopped: after a document it accepts, the end of the root.
        const char* position() const noexcept   { return pos; }

    private:
        struct Name
        {
            const char* start = nullptr;
            size_t length = 0;
        };

        bool isAt (const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);
            return (size_t) (end - pos) >= length && std::memcmp (pos, literal, length) == 0;
        }

        // Markup that the parser passes over or keeps as text, never as elements.
        struct Section
        {
            const char* opening;
            const char* terminator;
        };

        static constexpr Section comment { "<!--", "-->" }, instruction { "<?", "?>" }, characterData { "<![CDATA[", "]]>" };

        static constexpr std::string_view binaryAttributePrefix = "base64:";

        enum class SectionResult { none, skipped, unterminated };

        // Like the framework, looks for the terminator only after the opening marker.
        SectionResult skipSection (std::initializer_list<Section> sections) noexcept
        {
            for (const auto& section : sections)
            {
                if (! isAt (section.opening))
                    continue;

                const auto terminatorLength = std::strlen (section.terminator);

                for (auto* p = pos + std::strlen (section.opening); (size_t) (end - p) >= terminatorLength; ++p)
                {
                    if (std::memcmp (p, section.terminator, terminatorLength) == 0)
                    {
                        pos = p + terminatorLength;
                        return SectionResult::skipped;
                    }
                }

                return SectionResult::unterminated;
            }

            return SectionResult::none;
        }

        bool skipSpace() noexcept
        {
            const auto* start = pos;

            while (pos != end && isXmlSpace (*pos))
                ++pos;

            return pos != start;
        }

        bool skipProlog() noexcept
        {
            for (;;)
            {
                skipSpace();
                const auto section = skipSection ({ comment, instruction });

                if (section != SectionResult::skipped)
                    return section == SectionResult::none;
            }
        }

        bool readName (Name& name) noexcept
        {
            if (pos == end || ! isNameStart (*pos))
                return false;

            name.start = pos;

            while (pos != end && isNameChar (*pos))
                ++pos;

            name.length = (size_t) (pos - name.start);
            return true;
        }

        bool readStartTag (Name& name, bool& isEmpty)
        {
            ++pos;

            if (! readName (name))
                return false;

            attributeNames.clear();

            for (;;)
            {
                const auto spaced = skipSpace();

                if (isAt (">") || isAt ("/>"))
                {
                    isEmpty = *pos == '/';
                    pos += isEmpty ? 2 : 1;
                    return ! hasRepeatedAttribute();
                }

                Name attributeName;

                if (! spaced || ! readName (attributeName))
                    return false;

                const std::string_view nameText (attributeName.start, attributeName.length);

                // The tree turns such an attribute into binary data of whatever size
                // its text declares, allocated before a byte of it is read.
                if (nameText.substr (0, binaryAttributePrefix.size()) == binaryAttributePrefix)
                    return false;

                attributeNames.push_back (nameText);

                skipSpace();

                if (! isAt ("="))
                    return false;

                ++pos;
                skipSpace();

                if (! readAttributeValue())
                    return false;
            }
        }

        // The tree answers with the first of repeated properties but the framework's
        // XML writer keeps the last, so a save would not hold what is in effect.
        bool hasRepeatedAttribute()
        {
            std::sort (attributeNames.begin(), attributeNames.end());
            return std::adjacent_find (attributeNames.begin(), attributeNames.end()) != attributeNames.end();
        }

        bool readAttributeValue() noexcept
        {
            if (pos == end || (*pos != '"' && *pos != '\''))
                return false;

            const auto quote = *pos++;

            while (pos != end)
            {
                const auto c = *pos;

                if (c == quote)
                {
                    ++pos;
                    return true;
                }

                if (c == '<')
                    return false;

                if (c == '&')
                {
                    if (! readReference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            return false;
        }

        bool readEndTag (const Name& openName) noexcept
        {
            pos += 2;
            Name name;

            if (! readName (name))
                return false;

            if (name.length != openName.length || std::memcmp (name.start, openName.start, name.length) != 0)
                return false;

            skipSpace();

            if (! isAt (">"))
                return false;

            ++pos;
            return true;
        }

        // Only the five predefined entities and character references are taken. Any
        // other name would be looked up in a document type declaration, and without
        // one the framework parses the name itself as markup, past the depth count.
        bool readReference() noexcept
        {
            for (auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            {
                if (isAt (entity))
                {
                    pos += std::strlen (entity);
                    return true;
                }
            }

            if (! isAt ("&#"))
                return false;

            pos += 2;
            const auto isHex = isAt ("x");

            if (isHex)
                ++pos;

            // Eight digits, as the framework reads at most, already exceed the
            // largest code point.
            constexpr int maxDigits = 8;
            juce::uint32 codePoint = 0;
            int numDigits = 0;

            while (pos != end && numDigits < maxDigits)
            {
                const auto digit = isHex ? hexDigitValue (*pos) : (isAsciiDigit (*pos) ? *pos - '0' : -1);

                if (digit < 0)
                    break;

                codePoint = codePoint * (isHex ? 16u : 10u) + (juce::uint32) digit;
                ++numDigits;
                ++pos;
            }

            if (numDigits == 0 || ! isAt (";") || ! isCharacterReferenceAllowed (codePoint))
                return false;

            ++pos;
            return true;
        }

        const char* pos;
        const char* const end;
        std::array<Name, (size_t) StateBlockCheck::limits.maxNestingDepth> openElements;
        std::vector<std::string_view> attributeNames;
    };
}

namespace StateBlockCheck
{
    bool isSafeToParse (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes || sizeInBytes > limits.maxBlockBytes)
            return false;

        const auto* bytes = static_cast<const juce::uint8*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
            return false;

        const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declaredLength == 0 || (declaredLength & 0x80000000u) != 0)
            return false;

        const auto textBytes = juce::jmin ((size_t) declaredLength, (size_t) (sizeInBytes - binaryXmlHeaderBytes));
        const auto* text = reinterpret_cast<const char*> (bytes + binaryXmlHeaderBytes);
        const auto* zero = static_cast<const char*> (std::memchr (text, 0, textBytes));

        // The markup is judged byte by byte first; only the part that the framework's
        // parser will read needs to be UTF-8 for that judgement to hold.
        XmlTextScanner scanner (text, zero != nullptr ? zero : text + textBytes);

        return scanner.acceptsDocument()
            && isValidUtf8 (reinterpret_cast<const juce::uint8*> (text), (size_t) (scanner.position() - text));
    }

    void makeValuesReadable (juce::ValueTree& newState, const juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty ("id"), valueProperty ("value");

        // Every child that names a parameter is looked at, whatever its type, since
        // the parameter state binds a parameter to any such child.
        for (auto child : newState)
        {
            auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

            if (parameter == nullptr)
                continue;

            const auto& value = child.getProperty (valueProperty);
            const auto number = SavedNumber::read (value);

            if (! child.hasProperty (valueProperty) || std::isnan (number))
                child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            else if (SavedNumber::overflowsFrameworkReader (value))
                child.setProperty (valueProperty, number, nullptr);
        }
    }
}
