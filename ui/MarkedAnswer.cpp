#include "MarkedAnswer.h"

#include <QChar>
#include <QColor>
#include <QRegularExpression>
#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "TextCodec.h"

namespace ui {

namespace {

const QString Caption = QStringLiteral("Your answer : ");
// Kept on one line with the answer's first word, where a narrow box would wrap after the colon.
const QString UnbrokenCaption = QStringLiteral("Your\u00A0answer\u00A0:\u00A0");
constexpr char32_t NoBreakSpace = 0x00A0;

// How a differing character is written: as itself unless it cannot be seen. The visible form and the
// spoken word of each kind live side by side.
struct TShownCharacter {
    QString Visible;
    QString Spoken;
};

TShownCharacter ShowDiffering(char32_t character)
{
    if (character == U' ')
        return {QStringLiteral("\u2423"), QStringLiteral(" space ")};
    if (character == U'\t')
        return {QStringLiteral("\u2192"), QStringLiteral(" tab ")};
    if (character == NoBreakSpace)
        return {QStringLiteral("\u237D"), QStringLiteral(" no-break space ")};
    const QString itself = QString::fromUcs4(&character, 1);
    const QChar::Category category = QChar::category(character);
    // Variation selectors, the combining grapheme joiner and the like are marks that draw nothing.
    if (QChar::isSpace(character) || category == QChar::Other_Control || category == QChar::Other_Format ||
        u_hasBinaryProperty(static_cast<UChar32>(character), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
        const QString code =
            QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
        return {QLatin1Char('<') + code + QLatin1Char('>'), QLatin1Char(' ') + code + QLatin1Char(' ')};
    }
    return {itself, itself};
}

// Walks the typed characters and the marks in order: each typed character with whether it differs, and the
// solution's characters missing at a place, decoded.
struct TAnswerWalker {
    std::function<void(const TShownCharacter&, bool differs)> Typed;
    std::function<void(const QString& missing)> Missing;
};

void WalkAnswer(const quiz::TMarkedAnswer& answer, const TAnswerWalker& walker)
{
    auto mark = answer.Differing.begin();
    for (std::size_t i = 0; i <= answer.Typed.size(); ++i) {
        for (; mark != answer.Differing.end() && mark->First == i && mark->End == i; ++mark)
            walker.Missing(DecodeText(mark->Missing, answer.Encoding));
        if (i == answer.Typed.size())
            break;
        const bool differs = mark != answer.Differing.end() && mark->First <= i && i < mark->End;
        const char32_t character = answer.Typed[i];
        walker.Typed(differs ? ShowDiffering(character) : TShownCharacter{QString::fromUcs4(&character, 1), {}},
                     differs);
        if (differs && i + 1 == mark->End)
            ++mark;
    }
}

// A line breaks between words only; a word far longer than any line (a long paste, a missing chemical name) may
// break anywhere past its first characters, or it would run past the message's edge: before any character but a mark,
// which belongs to the letter before it. The pieces come a character at a time, so the break goes before, not after.
class TLongWordBreaks {
public:
    QString Add(const QString& piece)
    {
        QString shown;
        for (const char32_t character : piece.toUcs4()) {
            if (Length >= LongWord && !QChar::isSpace(character) && !QChar::isMark(character))
                shown += QChar(0x200B);
            shown += QString::fromUcs4(&character, 1);
            Length = QChar::isSpace(character) ? 0 : Length + 1;
        }
        return shown;
    }

private:
    static constexpr int LongWord = 40;
    int Length = 0;
};

// The contrast the web's accessibility guidelines (WCAG) ask of text against its background.
constexpr double TextContrast = 4.5;

double RelativeLuminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double luminanceA = RelativeLuminance(a);
    const double luminanceB = RelativeLuminance(b);
    return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

// Between the text and its background but nearer the text, so that missing characters read as absent, yet never
// fainter than TextContrast allows; where the text itself is fainter, towards black or white instead.
QColor MissingColour(const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Window);
    QColor text = palette.color(QPalette::WindowText);
    if (ContrastRatio(text, background) < TextContrast)
        text = ContrastRatio(Qt::black, background) > ContrastRatio(Qt::white, background) ? Qt::black : Qt::white;
    constexpr int Steps = 20;
    for (int step = Steps * 3 / 5; step < Steps; ++step) {
        const float share = static_cast<float>(step) / Steps;
        const auto mix = [share](float from, float to) { return from + (to - from) * share; };
        const QColor grey =
            QColor::fromRgbF(mix(background.redF(), text.redF()), mix(background.greenF(), text.greenF()),
                             mix(background.blueF(), text.blueF()));
        if (ContrastRatio(grey, background) >= TextContrast)
            return grey;
    }
    return text;
}

// Missing characters are bracketed, so that more than their colour sets them apart, and grey (MissingColour); what
// cannot be seen is drawn as a differing one is.
QString MissingHtml(const QString& missing, const QColor& grey, TLongWordBreaks& breaks)
{
    QString shown;
    for (const char32_t character : missing.toUcs4())
        shown += ShowDiffering(character).Visible;
    return QStringLiteral("<span style=\"color:%1\">[%2]</span>").arg(grey.name(), breaks.Add(shown).toHtmlEscaped());
}

// The missing characters in words, each run of what cannot be seen named and counted: "die and a space".
QString SpokenMissing(const QString& missing)
{
    QStringList parts;
    bool inWord = false;
    QString unseen;  // the name of the last part's unseen character, while that part counts them
    int unseenCount = 0;
    for (const char32_t character : missing.toUcs4()) {
        const TShownCharacter shown = ShowDiffering(character);
        if (shown.Spoken == shown.Visible) {
            if (!inWord)
                parts << QString();
            parts.back() += shown.Visible;
            inWord = true;
            unseen.clear();
            continue;
        }
        inWord = false;
        const QString name = shown.Spoken.trimmed();
        // A code is said as it is, one at a time.
        if (name.startsWith(QStringLiteral("U+"))) {
            parts << name;
            unseen.clear();
        } else if (name == unseen) {
            parts.back() = QStringLiteral("%1 %2s").arg(++unseenCount).arg(name);
        } else {
            parts << QStringLiteral("a ") + name;
            unseen = name;
            unseenCount = 1;
        }
    }
    return parts.join(QStringLiteral(" and "));
}

// A hyphen joins what it stands between, so that a line breaks only between words ("U-boot" stays whole).
QString JoinedAtHyphens(QString text)
{
    static const QRegularExpression hyphen(QStringLiteral("([-\u2010])"));
    return text.replace(hyphen, QStringLiteral("\\1\u2060"));
}

// The near miss and the other right answers, those there are.
QStringList LinesUnder(const quiz::TMarkedAnswer& answer)
{
    QStringList lines;
    for (const std::string* line : {&answer.NearMiss, &answer.AlsoRight})
        if (!line->empty())
            lines << DecodeText(*line, answer.Encoding);
    return lines;
}

}  // namespace

QString MarkedAnswerHtml(const quiz::TMarkedAnswer& answer, const QPalette& palette)
{
    const QColor grey = MissingColour(palette);
    // Pre-wrap keeps doubled spaces as typed.
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap\">") + UnbrokenCaption;
    const QString open = QStringLiteral("<b><u>");
    const QString close = QStringLiteral("</u></b>");
    bool marking = false;
    TLongWordBreaks breaks;
    WalkAnswer(answer, {[&](const TShownCharacter& shown, bool differs) {
                            if (differs != marking)
                                html += std::exchange(marking, differs) ? close : open;
                            html += JoinedAtHyphens(breaks.Add(shown.Visible).toHtmlEscaped());
                        },
                        [&](const QString& missing) {
                            if (marking)
                                html += close;
                            marking = false;
                            html += MissingHtml(missing, grey, breaks);
                        }});
    if (marking)
        html += close;
    if (answer.Cut)
        html += QChar(0x2026);
    html += QStringLiteral("</p>");
    for (const QString& line : LinesUnder(answer))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

QString SpokenAnswer(const quiz::TMarkedAnswer& answer)
{
    QString spoken = Caption;
    QStringList missing;
    WalkAnswer(answer, {[&spoken](const TShownCharacter& shown, bool differs) {
                            spoken += differs ? shown.Spoken : shown.Visible;
                        },
                        [&missing](const QString& characters) { missing << SpokenMissing(characters); }});
    if (answer.Typed.empty())
        spoken += QStringLiteral("nothing");
    spoken = spoken.simplified();
    if (!missing.isEmpty())
        spoken += QStringLiteral(", missing: ") + missing.join(QStringLiteral("; "));
    for (const QString& line : LinesUnder(answer))
        spoken += (spoken.endsWith(QChar(u'.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + line;
    return spoken;
}

}  // namespace ui
