/*
 * Converts between a table's bytes and Qt strings, either as UTF-8 or byte by byte as
 * Windows-1252. One array serves both Windows-1252 directions, decoding by index and encoding by
 * search, so every such byte survives the round trip. Encoding gives up on the whole text at the
 * first character it cannot hold and never substitutes one.
 */
#include "TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ui {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
constexpr char16_t HighFirst = 0x80;
constexpr char16_t HighEnd = 0xA0;
constexpr std::array<char16_t, HighEnd - HighFirst> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> Cp1252Byte(char16_t character)
{
    // 0x80-0x9F must go on to the search: 0x81 stands in the array for itself, but 0x80 does not
    // and is refused.
    if (character < HighFirst || (character >= HighEnd && character <= 0xFF))
        return static_cast<char>(character);
    const auto found = std::find(Cp1252High.begin(), Cp1252High.end(), character);
    if (found == Cp1252High.end())
        return std::nullopt;
    // The euro sign 0x20AC, at index 0, gives 0x80; 0x0178, at index 31, gives 0x9F.
    return static_cast<char>(HighFirst + (found - Cp1252High.begin()));
}

}  // namespace

QString DecodeText(std::string_view bytes, TEncoding encoding)
{
    if (encoding == TEncoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        // Where char is signed, 0x80 would be negative, miss the range test and come out as the
        // wrong character.
        const auto code = static_cast<std::uint8_t>(byte);
        text += QChar(code >= HighFirst && code < HighEnd ? Cp1252High[code - HighFirst] : char16_t{code});
    }
    return text;
}

std::optional<std::string> EncodeText(const QString& text, TEncoding encoding)
{
    if (encoding == TEncoding::Utf8) {
        const QByteArray bytes = text.toUtf8();
        // A lone surrogate would come out as a '?' that could match.
        if (QString::fromUtf8(bytes) != text)
            return std::nullopt;
        return bytes.toStdString();
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // This goes by UTF-16 unit: a character beyond U+FFFF comes as two surrogates, and the first
    // already ends in nothing.
    for (const QChar character : text) {
        const std::optional<char> byte = Cp1252Byte(character.unicode());
        if (!byte)
            return std::nullopt;
        bytes += *byte;
    }
    return bytes;
}

}  // namespace ui
