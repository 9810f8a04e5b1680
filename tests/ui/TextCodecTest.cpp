/*
 * Pins down the conversion between bytes and QString for Windows-1252 and UTF-8. Round trips
 * decode bytes and encode the result back, so both directions must agree. Fixed tables cover
 * single Windows-1252 bytes and text that has no encoded form, for which the encoder returns an
 * empty optional.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "ui/TextCodec.h"

using ui::DecodeText;
using ui::EncodeText;
using vocab::TEncoding;

TEST(TextCodecTest, Windows1252KeepsEveryByteAsItsOwnCharacter)
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    const QString text = DecodeText(bytes, TEncoding::Windows1252);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256);
    EXPECT_EQ(EncodeText(text, TEncoding::Windows1252), bytes);
}

TEST(TextCodecTest, Windows1252ShowsItsOwnCharactersAndTheUnassignedBytesAsC1)
{
    struct TCase {
        unsigned char Byte;
        char16_t Shown;
    };
    // clang-format off
    for (const TCase& c : std::vector<TCase>{{0x41, u'A'},     {0x80, u'\u20AC'}, {0x81, 0x0081}, {0x8D, 0x008D},
                                             {0x8F, 0x008F},   {0x90, 0x0090},    {0x9D, 0x009D}, {0x9C, u'\u0153'},
                                             {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}}) {
        SCOPED_TRACE(static_cast<int>(c.Byte));
        EXPECT_EQ(DecodeText(std::string(1, static_cast<char>(c.Byte)), TEncoding::Windows1252), QString(QChar(c.Shown)));
    }
    // clang-format on
}

TEST(TextCodecTest, ACharacterTheEncodingLacksGivesNoBytesAtAll)
{
    struct TCase {
        const char* Name;
        QString Typed;
        TEncoding Encoding;
    };
    // U+0080 has no byte here because byte 0x80 decodes to the euro sign, while U+0081 does have
    // one. "ja " alone could be encoded, yet one bad character withholds the whole result.
    for (const TCase& c : std::vector<TCase>{
             {"Cyrillic in 1252", QStringLiteral("ja \u0436"), TEncoding::Windows1252},
             {"C1 code point 1252 gives to a character", QString(QChar(0x0080)), TEncoding::Windows1252},
             {"outside the BMP in 1252", QStringLiteral("\U0001F642"), TEncoding::Windows1252},
             {"lone surrogate in UTF-8", QString(QChar(0xD83D)), TEncoding::Utf8},
         }) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(EncodeText(c.Typed, c.Encoding), std::nullopt);
    }
}

TEST(TextCodecTest, Utf8RoundTripsEveryScript)
{
    // The words use sequences of one to four bytes; the last character becomes a surrogate pair in
    // the QString.
    const std::string bytes = "caf\xC3\xA9 \xD0\xBC\xD0\xB8\xD1\x80 \xE7\x8C\xAB \xF0\x9F\x99\x82";
    const QString text = DecodeText(bytes, TEncoding::Utf8);
    EXPECT_EQ(text, QStringLiteral("caf\u00E9 \u043C\u0438\u0440 \u732B \U0001F642"));
    EXPECT_EQ(EncodeText(text, TEncoding::Utf8), bytes);
}
