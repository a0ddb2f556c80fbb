#include "App/AppModel.h"
#include "Support/SampleData.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/Records.h"
#include "TestSupport/ReviewWindow.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/MainCommands.h"
#include "Views/MainWindow.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/Review/ReviewInspector.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace mivo;
using test::candidate;

namespace {

const auto kSocket = QStringLiteral("wayland-mivo-smoke");

// Why there is no compositor to run on; empty when there is one.
QString& noCompositor()
{
    static QString reason;
    return reason;
}

// What was logged before the test ran: the platform's start.
test::LogCapture*& startLog()
{
    static test::LogCapture* log = nullptr;
    return log;
}

// The warnings among `messages`, but QtTest's own note that the fixture waits
// for an activation the platform does not report (Wayland leaves that to the
// compositor).
QStringList warnings(const QList<test::LogCapture::Message>& messages)
{
    QStringList said;
    for (const test::LogCapture::Message& message : messages) {
        if (message.text.startsWith(QStringLiteral("qWaitForWindowActive was called on a platform")))
            continue;
        if (message.type != QtDebugMsg && message.type != QtInfoMsg)
            said.append(message.category + QStringLiteral(": ") + message.text);
    }
    return said;
}

// The room the compositor leaves to a window on the output: the size it gives
// a window maximised, frame included. Its panels take the rest, and a client
// is told nothing else of them.
QSize& workArea()
{
    static QSize area;
    return area;
}

// Whether the window, its frame included, lies within the room the compositor
// leaves to windows on its output.
bool fitsItsOutput(const QWidget* window)
{
    const QSize frame = window->frameGeometry().size();
    if (frame.width() <= workArea().width() && frame.height() <= workArea().height())
        return true;
    qInfo() << window->metaObject()->className() << "frame" << frame << "room" << workArea();
    return false;
}

// What the compositor gives a window maximised, frame included: the room it
// leaves to windows. Its panel lies along the top, so a window maximised
// takes the whole width. Empty when no such window came.
QSize maximisedSize()
{
    QWidget probe;
    probe.resize(320, 240);
    probe.showMaximized();
    const QSize output = probe.screen()->availableGeometry().size();
    if (!QTest::qWaitForWindowExposed(&probe) || !QTest::qWaitFor([&] {
            return !WindowPlacement::frameMargins(&probe).isNull()
                && probe.frameGeometry().width() == output.width();
        }))
        return {};
    return probe.frameGeometry().size();
}

// Set in the process that shows the windows, which the test starts once for
// each scale.
constexpr const char* kWindowsAtScale = "MIVO_WAYLAND_SMOKE_SCALE";
// "maximised" where the main window is made larger than the room, so that the
// compositor sizes it; otherwise it opens at the size it is made for.
constexpr const char* kMainWindowOpens = "MIVO_WAYLAND_SMOKE_MAIN_WINDOW";

// Weston on its headless back end, started for the test and ended with it.
class Weston {
public:
    Weston()
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty()) {
            noCompositor() = QStringLiteral("weston is not installed (Debian package weston)");
            return;
        }
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QDir().mkpath(runtime)
            || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            noCompositor() = QStringLiteral("no runtime folder for weston's socket");
            return;
        }
        m_socket = QDir(runtime).filePath(kSocket);
        // As on a desktop: the desktop shell with its panel along the top,
        // which the compositor keeps windows out of.
        QFile config(m_config.filePath(QStringLiteral("weston.ini")));
        if (!m_config.isValid() || !config.open(QIODevice::WriteOnly)
            || config.write("[core]\nshell=desktop-shell.so\n\n"
                            "[shell]\npanel-position=top\nlocking=false\nanimation=none\n"
                            "startup-animation=none\n")
                < 0) {
            noCompositor() = QStringLiteral("no room for weston's configuration");
            return;
        }
        config.close();
        const QByteArray program = weston.toLocal8Bit();
        const QByteArray socket = "--socket=" + kSocket.toLocal8Bit();
        const QByteArray configuration = "--config=" + config.fileName().toLocal8Bit();
        char* arguments[] = { const_cast<char*>(program.constData()),
            const_cast<char*>("--backend=headless-backend.so"), const_cast<char*>("--width=1920"),
            const_cast<char*>("--height=1080"), const_cast<char*>("--idle-time=0"),
            const_cast<char*>(configuration.constData()), const_cast<char*>(socket.constData()), nullptr };
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawn(&m_pid, arguments[0], &quiet, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (failed) {
            m_pid = 0;
            noCompositor() = QStringLiteral("weston could not be started: %1")
                                 .arg(QString::fromLocal8Bit(strerror(failed)));
            return;
        }
        // Its socket is there once it takes clients; it ends at once when it cannot run.
        int status = 0;
        const bool up = QTest::qWaitFor(
            [&] { return QFileInfo::exists(m_socket) || waitpid(m_pid, &status, WNOHANG) == m_pid; }, 20000);
        if (!up || !QFileInfo::exists(m_socket)) {
            if (!up)
                stop();
            m_pid = 0;
            noCompositor() = QStringLiteral("weston did not start on its headless back end");
        }
    }

    ~Weston() { stop(); }

private:
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    QTemporaryDir m_config;
    pid_t m_pid = 0;
    QString m_socket;
};

} // namespace

// The windows of the application on a Wayland compositor with a desktop's
// panel, shown by a process of their own at the scale it was started with:
// each opens within the room the compositor leaves to windows, frame
// included, and nothing is logged as a warning.
class TestWaylandWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // The panel comes with the shell's own client, which may still be
        // starting: until it is there, the room is the whole output.
        const QSize output = QGuiApplication::primaryScreen()->availableGeometry().size();
        const bool settled = QTest::qWaitFor(
            [&] {
                workArea() = maximisedSize();
                return workArea().isEmpty() || workArea().height() < output.height();
            },
            20000);
        QVERIFY2(!workArea().isEmpty(), "the compositor did not maximise a window");
        // Without a panel the test would not see a window pushed below the output.
        QVERIFY2(settled,
            qPrintable(QStringLiteral("no panel: a maximised window is %1 × %2 on the %3 × %4 output")
                           .arg(workArea().width())
                           .arg(workArea().height())
                           .arg(output.width())
                           .arg(output.height())));
    }

    void everyWindowFitsTheOutput()
    {
        test::LogCapture log;
        {
            test::ReviewWindow f(
                3, { { QStringLiteral("pl#1"), { candidate("c1", 0.9), candidate("c2", 0.6) } } });
            for (int i = 0; i < 3; ++i) {
                f.client->enqueue(Method::getConfig,
                    test::ScriptedHelperClient::Outcome::encoded(
                        ConfigResult { SampleData::sampleConfig() }));
            }
            MainWindow* window = f.window.get();
            QTRY_VERIFY(fitsItsOutput(window));
            QCOMPARE(
                window->isMaximized(), qEnvironmentVariable(kMainWindowOpens) == QStringLiteral("maximised"));
            // Restored from maximised, it stays within the room: the compositor
            // keeps its place below the panel.
            if (window->isMaximized()) {
                window->showNormal();
                // Once a window shown after the request is maximised, the
                // compositor has answered the request too.
                QVERIFY(!maximisedSize().isEmpty());
                QTRY_VERIFY(fitsItsOutput(window));
                QVERIFY(!window->isMaximized());
            }

            // The review inspector, its decisions within the window.
            f.model->openReview();
            auto* inspector = window->findChild<ReviewInspector*>();
            QVERIFY(inspector);
            for (const QPushButton* button : { inspector->skipButton(), inspector->acceptBestButton() }) {
                QTRY_VERIFY(button->isVisible());
                const QRect place(button->mapTo(window, QPoint()), button->size());
                QVERIFY2(window->rect().contains(place), qPrintable(button->text()));
            }
            QTRY_VERIFY(fitsItsOutput(window));

            // The setup wizard.
            f.model->beginOnboarding(SetupCoordinator::Mode::reRun);
            QTRY_VERIFY(window->setupSheet()->scaffold() && window->setupSheet()->scaffold()->isVisible());
            SetupScaffold* wizard = window->setupSheet()->scaffold();
            QVERIFY(QTest::qWaitForWindowExposed(wizard));
            QTRY_VERIFY(fitsItsOutput(wizard));
            QTest::keyClick(wizard, Qt::Key_Escape);
            QTRY_VERIFY(!window->setupSheet()->scaffold());

            // Settings.
            window->commands().settingsAction()->trigger();
            auto* settings = window->findChild<SettingsWindow*>();
            QVERIFY(settings);
            QVERIFY(QTest::qWaitForWindowExposed(settings));
            QTRY_VERIFY(fitsItsOutput(settings));
            settings->close();
            window->close();
            QTRY_VERIFY(!window->isVisible());
        }
        const QStringList said = warnings(startLog()->messages()) + warnings(log.messages());
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    }
};

// Runs the windows at each scale, each time in a process of its own: the
// scale is the platform's from its start.
class TestWaylandSmoke : public QObject {
    Q_OBJECT

public:
    explicit TestWaylandSmoke(QStringList arguments)
        : m_arguments(std::move(arguments))
    {
    }

private slots:
    void everyWindowFitsTheOutput_data()
    {
        QTest::addColumn<QByteArray>("scale");
        QTest::addColumn<QString>("mainWindow");
        // Outputs of 1920 × 1080 and 1280 × 720: the main window is made
        // larger than the latter.
        QTest::newRow("scale 1") << QByteArrayLiteral("1") << QStringLiteral("at its size");
        QTest::newRow("scale 1.5") << QByteArrayLiteral("1.5") << QStringLiteral("maximised");
    }

    void everyWindowFitsTheOutput()
    {
        if (!noCompositor().isEmpty())
            QSKIP(qPrintable(noCompositor() + QStringLiteral(": nothing to run the windows on")));
        QFETCH(QByteArray, scale);
        QFETCH(QString, mainWindow);
        QProcess windows;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocket);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        environment.insert(QString::fromLatin1(kWindowsAtScale), QString::fromLatin1(scale));
        environment.insert(QString::fromLatin1(kMainWindowOpens), mainWindow);
        windows.setProcessEnvironment(environment);
        windows.setProcessChannelMode(QProcess::MergedChannels);
        windows.start(QCoreApplication::applicationFilePath(), m_arguments);
        QVERIFY2(windows.waitForFinished(60000), "the windows did not close");
        const QByteArray said = windows.readAll();
        QVERIFY2(windows.exitStatus() == QProcess::NormalExit && windows.exitCode() == 0, said.constData());
    }

private:
    QStringList m_arguments;
};

// Starts weston, then the windows on it at each scale; in the process started
// for a scale, shows the windows.
static int runWaylandSmoke(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kWindowsAtScale)) {
        test::LogCapture start;
        startLog() = &start;
        QApplication app(argc, argv);
        TestWaylandWindows test;
        const int failed = QTest::qExec(&test, argc, argv);
        startLog() = nullptr;
        return failed;
    }
    Weston weston;
    QCoreApplication app(argc, argv);
    // The program again, naming this test where it holds several.
    QStringList arguments;
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() != name)
        arguments.append(name);
    TestWaylandSmoke test(arguments);
    return QTest::qExec(&test, argc, argv);
}

MIVO_TEST_MAIN(runWaylandSmoke)

#include "tst_waylandsmoke.moc"
