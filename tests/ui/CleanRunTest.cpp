#include <QDirIterator>
#include <QProcess>

#include "UiTestSupport.h"

using namespace ui_testing;

namespace {

const char* const VocabularyVariable = "QUIBRELL_CLEAN_RUN_VOCABULARY";

}  // namespace

// Run by CleanRun.AWholeRunWritesNoFile in a process of its own, with an empty home: a check and an
// exam chosen through the real file dialog, the About box, and Exit.
TEST_F(AskTest, CleanRunChild)
{
    if (!qEnvironmentVariableIsSet(VocabularyVariable))
        GTEST_SKIP() << "runs inside CleanRun.AWholeRunWritesNoFile";
    const QString vocabulary = qEnvironmentVariable(VocabularyVariable);
    Ask.SetFileChooser({});
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(vocabulary);
        static_cast<QDialog&>(dialog).accept();
    };
    for (const char* start : {"Abfragen1", "Prfung1"}) {
        Get<QAction>(start)->trigger();
        while (Englisch()->isEnabled())
            Answer(NumberedSolution(Text("Deutsch")));
    }
    Get<QAction>("About1")->trigger();
    Get<QAction>("Exit1")->trigger();
    ASSERT_EQ(Watcher.Seen.size(), 5u);
    EXPECT_EQ(Watcher.Seen[4].Class, "ui::TAbout");
    EXPECT_FALSE(Ask.isVisible());
}

TEST(CleanRun, AWholeRunWritesNoFile)
{
    const testing_support::TTempDir home;
    const testing_support::TTempDir files;
    const QString root = QString::fromStdString(home.Path.string());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/.config");
    environment.insert("XDG_DATA_HOME", root + "/.local/share");
    environment.insert("XDG_CACHE_HOME", root + "/.cache");
    environment.insert("XDG_STATE_HOME", root + "/.local/state");
    const std::string vocabulary = files.Write("ten.txt", testing_support::NumberedDatasets(10));
    environment.insert(VocabularyVariable, QString::fromStdString(vocabulary));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AskTest.CleanRunChild"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();

    // Fontconfig may refresh its font cache under the cache folder; that is the system's, not ours.
    const QString fontCache = QStringLiteral(".cache/fontconfig");
    QStringList written;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = QDir(root).relativeFilePath(entries.next());
        if (!fontCache.startsWith(entry) && !entry.startsWith(fontCache + '/'))
            written << entry;
    }
    EXPECT_EQ(written, QStringList());
}
