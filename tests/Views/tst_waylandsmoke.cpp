#include "App/AppModel.h"
#include "Support/SampleData.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/Records.h"
#include "TestSupport/ReviewWindow.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/MainCommands.h"
#include "Views/MainWindow.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/Review/ReviewInspector.h"
#include "Views/Settings/SettingsWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Whether the window, its frame included, lies within what its output shows.
bool fitsItsOutput(const QWidget* window)
{
    const QSize frame = window->frameGeometry().size();
    const QSize output = window->screen()->availableGeometry().size();
    if (frame.width() <= output.width() && frame.height() <= output.height())
        return true;
    qInfo() << window->metaObject()->className() << "frame" << frame << "output" << output;
    return false;
}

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
        const QByteArray program = weston.toLocal8Bit();
        const QByteArray socket = "--socket=" + kSocket.toLocal8Bit();
        char* arguments[] = { const_cast<char*>(program.constData()),
            const_cast<char*>("--backend=headless-backend.so"), const_cast<char*>("--width=1920"),
            const_cast<char*>("--height=1080"), const_cast<char*>("--idle-time=0"),
            const_cast<char*>("--no-config"), const_cast<char*>(socket.constData()), nullptr };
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

    bool running() const { return m_pid > 0; }

private:
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    pid_t m_pid = 0;
    QString m_socket;
};

} // namespace

// The windows of the application on a Wayland compositor (weston, headless,
// 1920 × 1080) at a scale of 1.5, where the output is 1280 × 720: each opens
// within the output, frame included, and nothing is logged as a warning.
class TestWaylandSmoke : public QObject {
    Q_OBJECT

private slots:
    void everyWindowFitsTheOutput()
    {
        if (!noCompositor().isEmpty())
            QSKIP(qPrintable(noCompositor() + QStringLiteral(": nothing to run the windows on")));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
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

// Starts weston before the application, and the application on it.
static int runWaylandSmoke(int argc, char* argv[])
{
    Weston weston;
    std::optional<test::ScopedEnvironment> platform;
    if (weston.running()) {
        platform.emplace(
            std::initializer_list<std::pair<const char*, QByteArray>> { { "QT_QPA_PLATFORM", "wayland" },
                { "WAYLAND_DISPLAY", kSocket.toLocal8Bit() }, { "QT_SCALE_FACTOR", "1.5" } });
    }
    test::LogCapture start;
    startLog() = &start;
    QApplication app(argc, argv);
    TestWaylandSmoke test;
    const int failed = QTest::qExec(&test, argc, argv);
    startLog() = nullptr;
    return failed;
}

MIVO_TEST_MAIN(runWaylandSmoke)

#include "tst_waylandsmoke.moc"
