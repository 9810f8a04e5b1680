#include "OpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>

namespace ui {

namespace {

// Qt's icon providers tell a file's kind by what it holds where its name does not tell (through
// QMimeDatabase::mimeTypeForFile), on the window's thread: a file on a stalled mount froze the dialog, and files
// nobody chose were opened. This one goes by the name alone, and by what Qt's look at each entry (a stat, on a
// thread of its own) has already told: folder or file.
class TNameIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QMimeType kind = KindByName(info);
        return QIcon::fromTheme(kind.iconName(), QIcon::fromTheme(kind.genericIconName(), icon(File)));
    }

    QString type(const QFileInfo& info) const override
    {
        // Qt's own names a folder, a drive, a link or anything else but a regular file without opening it.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType kind = KindByName(info);
        return kind.comment().isEmpty() ? kind.name() : kind.comment();
    }

private:
    static QMimeType KindByName(const QFileInfo& info)
    {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// The provider must outlive the dialog's model, which the dialog's base class deletes.
struct TNamedIcons {
    TNameIconProvider Icons;
};

// Qt's own dialog hands on a typed name with a wildcard as a file to open. Here, as in the dialogs of the
// desktop, such a name filters the list instead, and the dialog stays open.
class TOpenDialog : private TNamedIcons, public QFileDialog {
public:
    explicit TOpenDialog(QWidget* parent) : QFileDialog(parent) { setIconProvider(&Icons); }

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
