#include <QDirIterator>
#include <QProcess>

#include <xcb/xcb.h>

#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "UiTestSupport.h"

using namespace ui_testing;

namespace {

const char* const VocabularyVariable = "QUIBRELL_CLEAN_RUN_VOCABULARY";

// The system's environment with an empty home folder, and every folder that programs write to under it.
QProcessEnvironment InFreshHome(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/.config");
    environment.insert("XDG_DATA_HOME", root + "/.local/share");
    environment.insert("XDG_CACHE_HOME", root + "/.cache");
    environment.insert("XDG_STATE_HOME", root + "/.local/state");
    return environment;
}

QStringList WrittenUnder(const QString& root)
{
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
    return written;
}

// The processes that run with the given home folder: only what a program started there can have inherited it.
std::vector<pid_t> ProcessesAtHome(const QString& root)
{
    const QByteArray home = "HOME=" + QFile::encodeName(root);
    std::vector<pid_t> found;
    for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        QFile variables("/proc/" + pid + "/environ");
        if (variables.open(QIODevice::ReadOnly) && variables.readAll().split('\0').contains(home))
            found.push_back(pid.toInt());
    }
    return found;
}

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* x, std::string_view name)
{
    const TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A top-level window on show with the given title, or none.
xcb_window_t ShownWindow(xcb_connection_t* x, std::string_view title)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr), &std::free);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const TReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, windows[i]), nullptr), &std::free);
        const TReply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(x, xcb_get_property(x, 0, windows[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                                   nullptr),
            &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && name &&
            std::string_view(static_cast<const char*>(xcb_get_property_value(name.get())),
                             static_cast<std::size_t>(xcb_get_property_value_length(name.get()))) == title)
            return windows[i];
    }
    return XCB_WINDOW_NONE;
}

// As a window manager's close button does.
void AskToClose(xcb_connection_t* x, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(x, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(x);
}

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
    QProcessEnvironment environment = InFreshHome(root);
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

    EXPECT_EQ(WrittenUnder(root), QStringList());
}

// Where no session bus runs, libdbus would start one for Qt's D-Bus (through dbus-launch, which writes under the
// home folder and leaves the bus running): the program, shown on a display and closed, starts none.
TEST(CleanRun, WithoutASessionBusTheProgramStartsNone)
{
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    if (!server.waitForStarted())
        GTEST_SKIP() << "needs Xvfb";
    // Xvfb writes its display's number once it takes clients.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.canReadLine(); }, 20000));
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();

    const testing_support::TTempDir home;
    const QString root = QString::fromStdString(home.Path.string());
    QProcessEnvironment environment = InFreshHome(root);
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    // Nor the user's bus that libdbus finds without the address.
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Under AddressSanitizer: libxkbcommon-x11, which Qt's xcb platform uses, hands strndup a buffer without a
    // NUL, as strndup allows and the strict string checks do not.
    if (environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QUIBRELL_PROGRAM);

    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(display.toLocal8Bit().constData(), nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(x.get()), 0);
    xcb_window_t window = XCB_WINDOW_NONE;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (window = ShownWindow(x.get(), "Quibrell")) != XCB_WINDOW_NONE; }, 20000));
    if (window != XCB_WINDOW_NONE)
        AskToClose(x.get(), window);
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

    EXPECT_EQ(WrittenUnder(root), QStringList());
    const std::vector<pid_t> left = ProcessesAtHome(root);
    EXPECT_EQ(left, std::vector<pid_t>{}) << "processes left running";
    for (const pid_t pid : left)
        ::kill(pid, SIGTERM);
    server.terminate();
    server.waitForFinished();
}
