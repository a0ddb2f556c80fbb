#include "Services/SingleInstance.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/StandInSession.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "Views/MainCommands.h"
#include "Views/Settings/SettingsWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <memory>

using namespace mivo;

namespace {

// How the launches find each other: over the session bus, or without one.
enum class Channel { bus, noBus };

// A helper that notes each start of its own in a file, then is the stand-in.
class CountedHelper {
public:
    explicit CountedHelper(const QString& folder)
        : m_script(folder + QStringLiteral("/counted-helper"))
        , m_starts(folder + QStringLiteral("/helper-starts"))
    {
        QFile script(m_script);
        if (script.open(QIODevice::WriteOnly)) {
            script.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nexec '%2' \"$@\"\n")
                             .arg(m_starts, test::standInHelperPath())
                             .toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
    }
    QString path() const { return m_script; }
    int starts() const
    {
        QFile file(m_starts);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

private:
    QString m_script;
    QString m_starts;
};

// A launch of the application itself, in the test's environment.
class Launch {
public:
    explicit Launch(const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(test::applicationPath(), {});
    }
    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGCONT);
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess& process() { return m_process; }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

private:
    QProcess m_process;
};

// The environment of a launch: this process's, on the bus at `busAddress`
// (none when empty).
QProcessEnvironment launchEnvironment(const QString& busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    return environment;
}

// The application launched once, with a helper that counts its starts; it
// runs as the instance once that helper has started.
struct FirstLaunch {
    explicit FirstLaunch(const QString& busAddress)
        : bus(busAddress)
    {
    }
    bool helperStarted()
    {
        return QTest::qWaitFor([this] { return helper.starts() == 1; }, 20000);
    }

    QString bus;
    QTemporaryDir folder;
    CountedHelper helper { folder.path() };
    test::ScopedEnvironment environment { { "MIVO_HELPER_PATH", helper.path().toLocal8Bit() } };
    Launch launch { launchEnvironment(bus) };
};

bool settingsShown()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<const SettingsWindow*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Channel)

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::PrivateSessionBus> m_bus;

    // The private bus, or none at all.
    QString busAddress(Channel channel) const
    {
        return channel == Channel::bus ? m_bus->address() : QString();
    }

    // The environment of a launch: the session's home and helper, and the
    // private bus or none at all.
    QProcessEnvironment launchEnvironment(Channel channel) const
    {
        return ::launchEnvironment(busAddress(channel));
    }

    // This process's instance context, as a launch in `channel` makes it.
    SingleInstance::Context contextFor(Channel channel) const
    {
        SingleInstance::Context context = SingleInstance::Context::system();
        context.appId = QStringLiteral(MIVO_TEST_APP_ID);
        context.bus = channel == Channel::bus
            ? QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("first-instance"))
            : QDBusConnection(QStringLiteral("no-bus"));
        return context;
    }

    static void channels()
    {
        QTest::addColumn<Channel>("channel");
        QTest::newRow("session bus") << Channel::bus;
        QTest::newRow("no session bus") << Channel::noBus;
    }

private slots:
    void initTestCase()
    {
        if (!test::PrivateSessionBus::available())
            QSKIP("dbus-daemon is not installed (Debian package dbus-daemon): no private bus to test on.");
        m_bus = std::make_unique<test::PrivateSessionBus>();
        const QString failure = m_bus->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup() { QDBusConnection::disconnectFromBus(QStringLiteral("first-instance")); }

    void cleanupTestCase() { m_bus.reset(); }

    // The running instance, as main() builds it, brings its window forward
    // for a second launch, which ends with success and starts no helper: in
    // front of another window, and when the window was closed while Settings
    // stayed open.
    void aSecondLaunchHandsOverToTheRunningOne_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<bool>("closed");
        QTest::newRow("bus, behind another window") << Channel::bus << false;
        QTest::newRow("bus, closed with Settings open") << Channel::bus << true;
        QTest::newRow("no bus, behind another window") << Channel::noBus << false;
        QTest::newRow("no bus, closed with Settings open") << Channel::noBus << true;
    }
    void aSecondLaunchHandsOverToTheRunningOne()
    {
        QFETCH(Channel, channel);
        QFETCH(bool, closed);
        QTemporaryDir folder;
        CountedHelper helper(folder.path());
        test::StandInSession session({ { "MIVO_HELPER_PATH", helper.path().toLocal8Bit() } });
        // Not a first launch: no wizard takes the focus.
        session.defaults->setDidOnboard(true);
        SingleInstance instance(contextFor(channel));
        QCOMPARE(instance.claim(), SingleInstance::Claim::first);
        QObject::connect(
            &instance, &SingleInstance::activationRequested, session.window.get(), &MainWindow::present);
        QVERIFY(session.showAndWaitForTheHelper());
        // The model is ready once the helper's process has started, which may
        // be before the script noted the start; once the helper answered, it has.
        QVERIFY(session.helperCaughtUp());
        QCOMPARE(helper.starts(), 1);

        QWidget other;
        if (closed) {
            session.window->commands().settingsAction()->trigger();
            QTRY_VERIFY(settingsShown());
            // Closed the way the window manager closes it, which leaves Settings.
            session.window->hide();
        } else {
            other.resize(400, 300);
            other.show();
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
        }

        Launch second(launchEnvironment(channel));
        QSignalSpy finished(&second.process(), &QProcess::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QTRY_VERIFY(session.window->isVisible());
        QTRY_VERIFY(session.window->isActiveWindow());
        QCOMPARE(helper.starts(), 1);
        if (closed) {
            QVERIFY(settingsShown());
            session.window->commands().closeSettings();
        }
    }

    // Two launches of the application itself with one home: the second ends
    // at once with success, the first runs on, and only one helper started.
    // Then the first is killed: it leaves nothing that blocks the next launch,
    // which runs as the instance and starts its helper.
    void aKilledInstanceDoesNotBlockTheNext_data() { channels(); }
    void aKilledInstanceDoesNotBlockTheNext()
    {
        QFETCH(Channel, channel);
        FirstLaunch first(busAddress(channel));
        QVERIFY(first.helperStarted());
        Launch second(launchEnvironment(channel));
        QSignalSpy secondFinished(&second.process(), &QProcess::finished);
        QVERIFY(secondFinished.wait(20000));
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(first.launch.process().state(), QProcess::Running);
        QCOMPARE(first.helper.starts(), 1);

        first.launch.signal(SIGKILL);
        QVERIFY(first.launch.process().waitForFinished());
        Launch third(launchEnvironment(channel));
        QTRY_COMPARE_WITH_TIMEOUT(first.helper.starts(), 2, 20000);
        QCOMPARE(third.process().state(), QProcess::Running);
    }

    // A running instance that is stopped does not hold the next launch: it
    // says so on its standard error and ends with a failure, starting nothing.
    void aStoppedInstanceIsReportedNotWaitedFor_data() { channels(); }
    void aStoppedInstanceIsReportedNotWaitedFor()
    {
        QFETCH(Channel, channel);
        FirstLaunch first(busAddress(channel));
        QVERIFY(first.helperStarted());
        first.launch.signal(SIGSTOP);
        Launch second(launchEnvironment(channel));
        QSignalSpy finished(&second.process(), &QProcess::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 1);
        QVERIFY2(QString::fromUtf8(second.process().readAllStandardError())
                     .contains(SingleInstance::unansweredText()),
            "the second launch did not say why it ended");
        QCOMPARE(first.helper.starts(), 1);
    }
};

MIVO_TEST_WIDGETS(TestSingleInstance)
#include "tst_singleinstance.moc"
