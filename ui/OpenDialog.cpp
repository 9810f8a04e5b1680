#include "OpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace ui {

namespace {

// Qt's own dialog hands on a typed name with a wildcard as a file to open. Here, as in the dialogs of the
// desktop, such a name filters the list instead, and the dialog stays open.
class TOpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = name ? name->text() : QString();
        if (!text.contains(QLatin1Char('*')) && !text.contains(QLatin1Char('?'))) {
            QFileDialog::accept();
            return;
        }
        // A pattern may come with the folder to look in.
        const QFileInfo typed(directory(), text);
        setDirectory(typed.absolutePath());
        // Named after itself, for the list of filters shows names only.
        setNameFilter(QStringLiteral("%1 (%1)").arg(typed.fileName()));
        name->setText(typed.fileName());
    }
};

}  // namespace

QFileDialog* NewOpenDialog(QWidget* parent)
{
    auto* dialog = new TOpenDialog(parent);
    dialog->setObjectName(QStringLiteral("OpenDialog"));
    // Read-only keeps the dialog from renaming or deleting files; the program writes none.
    dialog->setOptions(QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
    // Any name goes through unchanged, so that a missing file is reported by the quiz.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Text (*.txt)"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    // Qt leaves the list of completions open when Return accepts a typed name; it would stay on screen and
    // swallow the next key meant for the answer box. It must go as the dialog closes, before the event loop
    // runs again: Qt drops the main window's activation that arrives while the list is still open, and the
    // window then stays inactive, unheard by a screen reader.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            completer->popup()->hide();
    });
    return dialog;
}

}  // namespace ui
