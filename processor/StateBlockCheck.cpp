#include "StateBlockCheck.h"
#include "SavedNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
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

    // The framework's XML writer turns a restored tree back into text: text nodes
    // and comments are gone, markup is at its shortest, attribute values are
    // escaped, and the processor's save adds a header, writes each parameter's value
    // as a number and appends a child for each parameter that no child names.
    namespace WrittenText
    {
        constexpr std::string_view header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
        constexpr std::string_view childOpening = "<PARAM id=\"", valueOpening = "\" value=\"", childClosing = "\"/>";
        constexpr std::string_view valueAttribute = " value=\"\"", themeAttribute = " theme=\"\"";
        constexpr std::array<std::string_view, 4> names { "PARAM", "id", "value", "theme" };

        // The widest a float from a parameter's range is written (the framework
        // needs at most 24 characters for one), and the width of a theme index.
        constexpr int valueWidth = 32;
        constexpr int themeWidth = 1;

        // Characters the writer keeps as they are in an attribute value.
        bool isKeptAsItIs (juce::uint32 c) noexcept
        {
            constexpr std::string_view keptSigns = " .,;:-()_+=?!$#@[]/|*%~{}'\\";
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || (c < 0x80 && keptSigns.find ((char) c) != std::string_view::npos);
        }

        // The length of one character of an attribute value once the writer has
        // escaped it: as it is, as a named entity, or as a decimal reference.
        int escapedLength (juce::uint32 c) noexcept
        {
            if (isKeptAsItIs (c))
                return 1;

            if (c == '&')               return 5;
            if (c == '"')               return 6;
            if (c == '<' || c == '>')   return 4;

            int digits = 1;

            for (auto rest = c / 10; rest != 0; rest /= 10)
                ++digits;

            return 3 + digits;
        }

        juce::int64 childLength (const std::string& parameterId) noexcept
        {
            return (juce::int64) (childOpening.size() + parameterId.size() + valueOpening.size() + childClosing.size()) + valueWidth;
        }
    }

    // Walks the text the way the framework's parser will, without building anything
    // and without recursion, and accepts only the well-formed subset on which the
    // two cannot disagree. What follows the root element's end is never parsed by
    // the framework, so it is not looked at here either.
    class XmlTextScanner
    {
    public:
        XmlTextScanner (const char* text, const char* textEnd, const juce::StringArray& ids)
            : pos (text), end (textEnd), named ((size_t) ids.size(), false)
        {
            for (const auto& id : ids)
            {
                jassert (id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-."));
                parameterIds.push_back (id.toStdString());
            }
        }

        // After a document it accepts: whether the text that the processor saves once
        // it has restored this one stays within the limits. The length and the count
        // of elements are upper bounds of that text's, and the bounds worked out for
        // the text saved from that again are no larger, so the limits hold along any
        // chain of restores and saves.
        bool writtenTextFitsLimits() const
        {
            auto length = (juce::int64) WrittenText::header.size() + (juce::int64) (pos - rootStart) + growthOfAttributes;
            auto elements = startTags;
            auto appendsChildren = false;

            for (size_t i = 0; i < parameterIds.size(); ++i)
            {
                if (! named[i])
                {
                    length += WrittenText::childLength (parameterIds[i]);
                    ++elements;
                    appendsChildren = true;
                }
            }

            // An empty root that gains children is closed by an end tag instead of "/>".
            if (appendsChildren && rootIsEmpty)
                length += (juce::int64) rootNameLength + 2;

            return length <= StateBlockCheck::limits.maxTextBytes && elements <= StateBlockCheck::limits.maxElements;
        }

        bool acceptsDocument()
        {
            if (! skipProlog() || ! isAt ("<"))
                return false;

            // A document type declaration, or any other "<!", fails here as no name:
            // its entities expand without limit and can recurse or loop in the
            // framework's parser.
            Name root;
            rootStart = pos;

            if (! readStartTag (root, rootIsEmpty, 0))
                return false;

            rootNameLength = root.length;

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

                    if (! readStartTag (name, isEmpty, depth))
                        return false;

                    if (! isEmpty)
                        openElements[(size_t) depth++] = name;

                    continue;
                }

                if (*pos == '&')
                {
                    juce::uint32 ignored = 0;

                    if (! readReference (ignored))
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

        // The root is at depth 0, its children at depth 1.
        bool readStartTag (Name& name, bool& isEmpty, int depth)
        {
            ++pos;

            if (! readName (name) || ! addName ({ name.start, name.length }))
                return false;

            ++startTags;
            attributeNames.clear();
            int namedParameter = -1;
            std::optional<juce::int64> valueLength;
            auto hasTheme = false;

            for (;;)
            {
                const auto spaced = skipSpace();

                if (isAt (">") || isAt ("/>"))
                {
                    isEmpty = *pos == '/';
                    pos += isEmpty ? 2 : 1;

                    // The save writes a value into every child that names a parameter,
                    // and the editor may give the root a theme.
                    if (namedParameter >= 0)
                    {
                        named[(size_t) namedParameter] = true;
                        growthOfAttributes += valueLength.has_value()
                                                ? juce::jmax ((juce::int64) 0, WrittenText::valueWidth - *valueLength)
                                                : (juce::int64) WrittenText::valueAttribute.size() + WrittenText::valueWidth;
                    }

                    if (depth == 0 && ! hasTheme)
                        growthOfAttributes += (juce::int64) WrittenText::themeAttribute.size() + WrittenText::themeWidth;

                    return ! hasRepeatedAttribute();
                }

                Name attributeName;

                if (! spaced || ! readName (attributeName))
                    return false;

                const std::string_view nameText (attributeName.start, attributeName.length);

                if (! addName (nameText))
                    return false;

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

                const auto isId = depth == 1 && nameText == "id";
                AttributeValue value;

                if (! readAttributeValue (value, isId))
                    return false;

                growthOfAttributes += value.escapedLength - value.length;

                if (isId)
                {
                    const auto match = std::find (parameterIds.begin(), parameterIds.end(), value.leadingText);
                    namedParameter = match != parameterIds.end() ? (int) (match - parameterIds.begin()) : -1;
                }

                if (depth == 1 && nameText == "value")
                    valueLength = value.escapedLength;

                if (depth == 0 && nameText == "theme")
                {
                    hasTheme = true;
                    growthOfAttributes += juce::jmax ((juce::int64) 0, WrittenText::themeWidth - value.escapedLength);
                }
            }
        }

        // The framework keeps every element and attribute name in one global sorted
        // pool, which moves as a whole for each name it has not seen, and clears out
        // unused names only now and then; so the names a text may bring are few. The
        // names a save may add count from the start, so that the saved text keeps
        // within the limit too. As the names are all distinct, this also bounds an
        // element's attributes, whose count the framework's writer slows with the
        // square of.
        bool addName (std::string_view name)
        {
            if (std::find (names.begin(), names.end(), name) != names.end())
                return true;

            names.push_back (name);
            return names.size() <= (size_t) StateBlockCheck::limits.maxDistinctNames;
        }

        // The tree answers with the first of repeated properties but the framework's
        // XML writer keeps the last, so a save would not hold what is in effect.
        bool hasRepeatedAttribute()
        {
            std::sort (attributeNames.begin(), attributeNames.end());
            return std::adjacent_find (attributeNames.begin(), attributeNames.end()) != attributeNames.end();
        }

        struct AttributeValue
        {
            juce::int64 length = 0;          // in the text, between the quotes
            juce::int64 escapedLength = 0;   // as the writer writes it back
            juce::int64 readLength = 0;      // as the parser reads it, in UTF-8
            std::string leadingText;         // what it reads as, up to a little longer than any ID
        };

        bool readAttributeValue (AttributeValue& value, bool keepLeadingText)
        {
            constexpr size_t keptBytes = 64;

            if (pos == end || (*pos != '"' && *pos != '\''))
                return false;

            const auto quote = *pos++;
            const auto* valueStart = pos;

            while (pos != end)
            {
                const auto c = *pos;

                if (c == quote)
                {
                    value.length = pos - valueStart;
                    ++pos;

                    // The framework's parser appends each reference to the value after
                    // measuring all it holds so far, so its time grows with the square
                    // of the value's length.
                    return value.readLength <= StateBlockCheck::limits.maxAttributeValueBytes;
                }

                if (c == '<')
                    return false;

                const auto* characterStart = pos;
                juce::uint32 character = 0;

                if (c == '&')
                {
                    if (! readReference (character))
                        return false;

                    value.readLength += character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
                }
                else
                {
                    character = readRawCharacter();
                    value.readLength += pos - characterStart;
                }

                value.escapedLength += WrittenText::escapedLength (character);

                // An ID is plain ASCII, so any other character only has to keep the
                // text from matching one.
                if (keepLeadingText && value.leadingText.size() <= keptBytes)
                {
                    if (character < 0x80)
                        value.leadingText += (char) character;
                    else
                        value.leadingText.append (characterStart, pos);
                }
            }

            return false;
        }

        // One character as UTF-8 bytes; how far a malformed sequence reaches does not
        // matter, since such text is refused after the scan.
        juce::uint32 readRawCharacter() noexcept
        {
            const auto lead = (juce::uint8) *pos++;

            if (lead < 0x80)
                return lead;

            auto character = (juce::uint32) (lead & (lead >= 0xf0 ? 0x07u : lead >= 0xe0 ? 0x0fu : 0x1fu));

            for (int i = 0; i < 3 && pos != end && ((juce::uint8) *pos & 0xc0) == 0x80; ++i)
                character = (character << 6) | ((juce::uint8) *pos++ & 0x3fu);

            return character;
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
        bool readReference (juce::uint32& character) noexcept
        {
            struct Entity
            {
                const char* text;
                char character;
            };

            for (const auto& entity : { Entity { "&amp;", '&' }, Entity { "&lt;", '<' }, Entity { "&gt;", '>' },
                                        Entity { "&quot;", '"' }, Entity { "&apos;", '\'' } })
            {
                if (isAt (entity.text))
                {
                    pos += std::strlen (entity.text);
                    character = (juce::uint32) entity.character;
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
            character = codePoint;
            return true;
        }

        const char* pos;
        const char* const end;
        const char* rootStart = nullptr;
        size_t rootNameLength = 0;
        bool rootIsEmpty = false;
        juce::int64 startTags = 0;
        std::vector<std::string> parameterIds;
        std::vector<bool> named;
        juce::int64 growthOfAttributes = 0;
        std::array<Name, (size_t) StateBlockCheck::limits.maxNestingDepth> openElements;
        std::vector<std::string_view> attributeNames;
        std::vector<std::string_view> names { WrittenText::names.begin(), WrittenText::names.end() };
    };
}

namespace StateBlockCheck
{
    bool isSafeToParse (const void* data, int sizeInBytes, const juce::StringArray& parameterIds)
    {
        if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes)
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
        const auto* textEnd = zero != nullptr ? zero : text + textBytes;

        // Bytes after the text are never read, however many there are.
        if (textEnd - text > limits.maxTextBytes)
            return false;

        // The markup is judged byte by byte first; only the part that the framework's
        // parser will read needs to be UTF-8 for that judgement to hold.
        XmlTextScanner scanner (text, textEnd, parameterIds);

        return scanner.acceptsDocument()
            && isValidUtf8 (reinterpret_cast<const juce::uint8*> (text), (size_t) (scanner.position() - text))
            && scanner.writtenTextFitsLimits();
    }

    juce::StringArray parameterIdsOf (const juce::AudioProcessor& processor)
    {
        juce::StringArray ids;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->paramID);

        return ids;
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

            const auto number = SavedNumber::read (child.getProperty (valueProperty));

            if (! child.hasProperty (valueProperty) || std::isnan (number))
                child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            else
                child.setProperty (valueProperty, number, nullptr);
        }
    }
}
