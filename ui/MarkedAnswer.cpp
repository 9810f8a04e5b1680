#include "MarkedAnswer.h"

#include <QChar>

#include <functional>
#include <utility>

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
    if (QChar::isSpace(character) || category == QChar::Other_Control || category == QChar::Other_Format) {
        const QString code =
            QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
        return {QLatin1Char('<') + code + QLatin1Char('>'), QLatin1Char(' ') + code + QLatin1Char(' ')};
    }
    return {itself, itself};
}

// The dotted circle stands in for a missing character, as in a list of combining marks. Spoken, a word
// in the middle of the answer broke it up until it could not be understood; the solution is heard anyway.
const TShownCharacter Missing{QStringLiteral("\u25CC"), QString()};

// Walks the typed characters and the marks in order; each piece comes with whether it differs.
void WalkAnswer(const quiz::TMarkedAnswer& answer, const std::function<void(const TShownCharacter&, bool)>& piece)
{
    auto mark = answer.Differing.begin();
    for (std::size_t i = 0; i <= answer.Typed.size(); ++i) {
        for (; mark != answer.Differing.end() && mark->First == i && mark->End == i; ++mark)
            piece(Missing, true);
        if (i == answer.Typed.size())
            break;
        const bool differs = mark != answer.Differing.end() && mark->First <= i && i < mark->End;
        const char32_t character = answer.Typed[i];
        piece(differs ? ShowDiffering(character) : TShownCharacter{QString::fromUcs4(&character, 1), {}}, differs);
        if (differs && i + 1 == mark->End)
            ++mark;
    }
}

}  // namespace

QString MarkedAnswerHtml(const quiz::TMarkedAnswer& answer)
{
    // Pre-wrap keeps doubled spaces as typed.
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap\">") + UnbrokenCaption;
    const QString open = QStringLiteral("<b><u>");
    const QString close = QStringLiteral("</u></b>");
    bool marking = false;
    WalkAnswer(answer, [&](const TShownCharacter& shown, bool differs) {
        if (differs != marking)
            html += std::exchange(marking, differs) ? close : open;
        html += shown.Visible.toHtmlEscaped();
    });
    if (marking)
        html += close;
    if (answer.Cut)
        html += QChar(0x2026);
    return html + QStringLiteral("</p>");
}

QString SpokenAnswer(const quiz::TMarkedAnswer& answer)
{
    if (answer.Typed.empty())
        return Caption + QStringLiteral("nothing");
    QString spoken = Caption;
    WalkAnswer(answer, [&spoken](const TShownCharacter& shown, bool differs) {
        spoken += differs ? shown.Spoken : shown.Visible;
    });
    return spoken.simplified();
}

}  // namespace ui
