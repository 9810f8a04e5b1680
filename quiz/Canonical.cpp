/*
 * Brings text into Unicode's composed form through ICU, so that an accented letter compares equal
 * whether it came as one code point or as a letter and a combining mark. The UTF-8 and UTF-16
 * paths first scan for units high enough to matter and ask ICU only when they find one.
 * ComparedForm builds on this to give SameAnswer views to compare, copying only text that
 * composition may change. When ICU's data or a call to it fails, text passes through as it came.
 */
#include "Canonical.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace quiz {

namespace {

// The first code point that composition can change or join to the one before it; below it every text is composed.
constexpr char16_t FirstComposing = 0x0300;

// ICU's own instance of a form, alive as long as the program; nothing when its data cannot be had, and then nothing
// is normalized.
const icu::Normalizer2* Form(const icu::Normalizer2* (*instance)(UErrorCode&))
{
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* form = instance(error);
    return U_SUCCESS(error) ? form : nullptr;
}

const icu::Normalizer2* Nfc()
{
    // Looked up once, on the first call; a failed lookup is kept too, as null, for the rest of the
    // run.
    static const icu::Normalizer2* const nfc = Form(icu::Normalizer2::getNFCInstance);
    return nfc;
}

const icu::Normalizer2* Nfd()
{
    static const icu::Normalizer2* const nfd = Form(icu::Normalizer2::getNFDInstance);
    return nfd;
}

icu::StringPiece Piece(std::string_view text) { return {text.data(), static_cast<std::int32_t>(text.size())}; }

std::u32string Normalized(const icu::Normalizer2* form, std::u32string_view text)
{
    const icu::UnicodeString units = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                                   static_cast<std::int32_t>(text.size()));
    UErrorCode error = U_ZERO_ERROR;
    const icu::UnicodeString normalized = form ? form->normalize(units, error) : units;
    if (U_FAILURE(error))
        return std::u32string(text);
    // Sized in code points, not UTF-16 units: a character beyond U+FFFF is two units but one
    // element here. The exact fit leaves no room for a terminator, which ICU reports as a warning,
    // not a failure.
    std::u32string codes(static_cast<std::size_t>(normalized.countChar32()), U'\0');
    normalized.toUTF32(reinterpret_cast<UChar32*>(codes.data()), static_cast<std::int32_t>(codes.size()), error);
    return codes;
}

}  // namespace

bool IsComposed(std::string_view utf8)
{
    if (std::ranges::all_of(utf8, [](char byte) { return static_cast<unsigned char>(byte) < FirstComposingLead; }))
        return true;
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = Nfc();
    // True also when ICU cannot tell, so false guarantees that Nfc() is not null; Composed relies
    // on that.
    return !nfc || nfc->isNormalizedUTF8(Piece(utf8), error) || U_FAILURE(error);
}

std::string Composed(std::string_view utf8)
{
    if (IsComposed(utf8))
        return std::string(utf8);
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed, static_cast<std::int32_t>(utf8.size()));
    UErrorCode error = U_ZERO_ERROR;
    Nfc()->normalizeUTF8(0, Piece(utf8), sink, nullptr, error);
    return U_SUCCESS(error) ? composed : std::string(utf8);
}

std::u16string Composed(std::u16string_view utf16)
{
    const icu::Normalizer2* nfc = Nfc();
    if (!nfc || std::ranges::all_of(utf16, [](char16_t unit) { return unit < FirstComposing; }))
        return std::u16string(utf16);
    // Read-only: ICU reads the text where it lies.
    const icu::UnicodeString text(false, utf16.data(), static_cast<std::int32_t>(utf16.size()));
    UErrorCode error = U_ZERO_ERROR;
    const icu::UnicodeString composed = nfc->normalize(text, error);
    if (U_FAILURE(error))
        return std::u16string(utf16);
    return {composed.getBuffer(), static_cast<std::size_t>(composed.length())};
}

std::u32string Composed(std::u32string_view text) { return Normalized(Nfc(), text); }
std::u32string Decomposed(std::u32string_view text) { return Normalized(Nfd(), text); }

// The view given back points into text or into room, so both must outlive it. Encodings other than
// UTF-8 are compared byte for byte.
std::string_view ComparedForm(std::string_view text, TEncoding encoding, std::string& room)
{
    if (encoding != TEncoding::Utf8 || IsComposed(text))
        return text;
    room = Composed(text);
    return room;
}

bool SameAnswer(std::string_view typed, std::string_view solution, TEncoding encoding)
{
    if (typed == solution)
        return true;
    // Each side needs its own room, since both views are alive during the comparison. Typed 65 CC
    // 81 (e and U+0301) becomes C3 A9 and so equals a solution stored as C3 A9.
    std::string typedRoom;
    std::string solutionRoom;
    return ComparedForm(typed, encoding, typedRoom) == ComparedForm(solution, encoding, solutionRoom);
}

}  // namespace quiz
