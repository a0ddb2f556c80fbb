#include "BuildConfig.h"
#include "Support/UserDefaults.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <xcb/xcb.h>

using namespace mivo;

namespace {

// Ends `process` (the X server, the window manager, a launch) when this test
// program ends in any way, also one that runs no destructor (a time-out, an
// abort), so that nothing of it stays on the machine.
void endWithThisProcess(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

struct XReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};

// A connection to an X server, and what the tests read there.
class XConnection {
public:
    explicit XConnection(const QByteArray& display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
    }
    ~XConnection() { xcb_disconnect(m_connection); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    xcb_atom_t atom(const char* name) const
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, XReplyFree> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The 32-bit values of a property of `window`; empty where it has none.
    QList<quint32> values(xcb_window_t window, const char* name) const
    {
        const std::unique_ptr<xcb_get_property_reply_t, XReplyFree> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        QList<quint32> values;
        if (!reply || reply->format != 32)
            return values;
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            values.append(data[i]);
        return values;
    }

    // The text of a property of `window`.
    QByteArray text(xcb_window_t window, const char* name) const
    {
        const std::unique_ptr<xcb_get_property_reply_t, XReplyFree> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
    }

    // Where the inside of `window` lies on the screen.
    QRect placeOf(xcb_window_t window) const
    {
        const std::unique_ptr<xcb_get_geometry_reply_t, XReplyFree> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        const std::unique_ptr<xcb_translate_coordinates_reply_t, XReplyFree> origin(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr));
        if (!geometry || !origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    // Asks `window` to close, as its title bar's close button does.
    void close(xcb_window_t window) const
    {
        send(window, "WM_PROTOCOLS", atom("WM_DELETE_WINDOW"), window, XCB_EVENT_MASK_NO_EVENT);
    }

    // Asks the window manager to minimise `window`, as its title bar's button does.
    void minimise(xcb_window_t window) const
    {
        send(window, "WM_CHANGE_STATE", kIconicState, root(),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    }

private:
    static constexpr quint32 kIconicState = 3;

    // A client message of `type` about `window`, sent to `destination`.
    void send(
        xcb_window_t window, const char* type, quint32 value, xcb_window_t destination, quint32 mask) const
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(type);
        message.data.data32[0] = value;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, destination, mask, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
};

// An X server of its own on a free display (Xvfb, one 1366 × 768 screen) with
// openbox managing it: a window manager that frames windows after they map,
// and tells the frame as it does.
class FramingDesktop {
public:
    static constexpr QSize kScreen { 1366, 768 };

    FramingDesktop()
    {
        for (const char* program : { "Xvfb", "openbox" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                m_missing = QStringLiteral("%1 is not installed (Debian packages xvfb and openbox)")
                                .arg(QString::fromLatin1(program));
                return;
            }
        }
        // Xvfb finds a free display itself and writes its number once it takes clients.
        endWithThisProcess(m_server);
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()) });
        if (!QTest::qWaitFor(
                [this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, 20000)
            || !m_server.canReadLine()) {
            m_missing = QStringLiteral("Xvfb did not start");
            return;
        }
        m_display = ':' + m_server.readLine().trimmed();
        m_x = std::make_unique<XConnection>(m_display);
        if (!m_x->connected()) {
            m_missing = QStringLiteral("no connection to Xvfb on %1").arg(QString::fromLatin1(m_display));
            return;
        }
        // Openbox keeps its settings and notes in a home of its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            environment.remove(QString::fromLatin1(name));
        m_manager.setProcessEnvironment(environment);
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisProcess(m_manager);
        m_manager.start(QStringLiteral("openbox"), {});
        // It manages the screen once it names itself on the root window.
        if (!QTest::qWaitFor(
                [this] {
                    return !m_x->values(m_x->root(), "_NET_SUPPORTING_WM_CHECK").isEmpty()
                        && !m_x->values(m_x->root(), "_NET_WORKAREA").isEmpty();
                },
                20000))
            m_missing = QStringLiteral("openbox did not start");
    }

    ~FramingDesktop()
    {
        m_x.reset();
        for (QProcess* process : { &m_manager, &m_server }) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString missing() const { return m_missing; }
    QByteArray display() const { return m_display; }
    const XConnection& x() const { return *m_x; }

    // What the screen shows for windows, as the window manager says it.
    QRect availableArea() const
    {
        const QList<quint32> area = m_x->values(m_x->root(), "_NET_WORKAREA");
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
    }

    // The main window of the process `pid` (its title is the application's
    // name), once the window manager manages it.
    std::optional<xcb_window_t> mainWindowOf(qint64 pid) const { return windowOf(pid, "mivo"); }

    // The window of the process `pid` titled `title`, once the window manager manages it.
    std::optional<xcb_window_t> windowOf(qint64 pid, const QByteArray& title) const
    {
        for (const quint32 window : m_x->values(m_x->root(), "_NET_CLIENT_LIST")) {
            const QList<quint32> owner = m_x->values(window, "_NET_WM_PID");
            if (owner.size() == 1 && owner.first() == quint32(pid)
                && m_x->text(window, "_NET_WM_NAME") == title)
                return window;
        }
        return std::nullopt;
    }

    // The managed windows from the bottom of the stack to its top.
    QList<quint32> stacking() const { return m_x->values(m_x->root(), "_NET_CLIENT_LIST_STACKING"); }
    quint32 activeWindow() const
    {
        const QList<quint32> active = m_x->values(m_x->root(), "_NET_ACTIVE_WINDOW");
        return active.isEmpty() ? 0 : active.first();
    }

    // Keys and clicks as a user gives them, through xdotool.
    bool input(const QStringList& arguments) const
    {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit
            && xdotool.exitCode() == 0;
    }

    // The frame of `window` where the window manager has framed it; an empty
    // rectangle until it has.
    QRect frameOf(xcb_window_t window) const
    {
        const QList<quint32> sides = m_x->values(window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        if (sides.size() != 4)
            return {};
        return m_x->placeOf(window).marginsAdded(
            QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])));
    }

private:
    QString m_missing;
    QProcess m_server;
    QProcess m_manager;
    QTemporaryDir m_home;
    QByteArray m_display;
    std::unique_ptr<XConnection> m_x;
};

// The application itself, as a user starts it, on the desktop at `scale`,
// with the home `home`.
class AppLaunch {
public:
    AppLaunch(const FramingDesktop& desktop, const QString& home, const QString& scale)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(desktop.display()));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisProcess(m_process);
        m_process.start(test::applicationPath(), {});
    }
    // Ended as the session ends it: its helper sees the end of its input and ends too.
    ~AppLaunch()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

QString describeRect(const QRect& rect)
{
    return QStringLiteral("%1×%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// A main window that filled a 1920 × 1080 screen, its title bar at the top, as
// the application keeps it.
QByteArray placeOnALargerScreen()
{
    QWidget window;
    window.setGeometry(1, 28, 1918, 1047);
    window.show();
    return window.saveGeometry();
}

enum class Story { firstLaunch, sameScreen, largerScreen };

} // namespace

Q_DECLARE_METATYPE(Story)

// The application's windows under a real window manager (openbox on Xvfb,
// 1366 × 768), which frames a window after it maps: the main window's frame,
// title bar included, opens within the screen's available area on the first
// launch, when it comes back where it was, and when it was kept on a larger
// screen, at every scale; Settings stays with it as its dialog.
class TestFramedMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FramingDesktop> m_desktop;

    // Waits for the main window of `launch` to be framed within the screen,
    // and says where it was when it does not.
    QString frameOutsideTheScreen(AppLaunch& launch, std::optional<xcb_window_t>& window)
    {
        QRect frame;
        const QRect area = m_desktop->availableArea();
        const qint64 pid = launch.process().processId();
        const bool within = QTest::qWaitFor(
            [&] {
                window = m_desktop->mainWindowOf(pid);
                frame = window ? m_desktop->frameOf(*window) : QRect();
                return !frame.isEmpty() && area.contains(frame);
            },
            20000);
        if (within)
            return {};
        if (frame.isEmpty())
            return QStringLiteral("the main window was never framed");
        return QStringLiteral("frame %1, available area %2").arg(describeRect(frame), describeRect(area));
    }

private slots:
    void initTestCase()
    {
        m_desktop = std::make_unique<FramingDesktop>();
        if (!m_desktop->missing().isEmpty())
            QSKIP(qPrintable(m_desktop->missing()));
    }

    void cleanupTestCase() { m_desktop.reset(); }

    void theFrameOpensWithinTheScreen_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<Story>("story");
        for (const char* scale : { "1", "1.25", "2" }) {
            QTest::addRow("first launch, scale %s", scale)
                << QString::fromLatin1(scale) << Story::firstLaunch;
            QTest::addRow("back where it was, scale %s", scale)
                << QString::fromLatin1(scale) << Story::sameScreen;
            QTest::addRow("kept on a larger screen, scale %s", scale)
                << QString::fromLatin1(scale) << Story::largerScreen;
        }
    }
    void theFrameOpensWithinTheScreen()
    {
        QFETCH(QString, scale);
        QFETCH(Story, story);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
        if (story != Story::firstLaunch) {
            QSettingsUserDefaults defaults(home.filePath(
                QStringLiteral(".config/%1/mivo.conf").arg(QString::fromUtf8(build::kPreferencesDomain))));
            // Not a first launch: no wizard opens over the window.
            defaults.setDidOnboard(true);
            if (story == Story::largerScreen)
                defaults.setMainWindowGeometry(placeOnALargerScreen());
        }
        std::optional<xcb_window_t> window;
        if (story == Story::sameScreen) {
            // Where the first launch put the window, which it keeps as it closes.
            AppLaunch first(*m_desktop, home.path(), scale);
            const QString outside = frameOutsideTheScreen(first, window);
            QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("first launch: ") + outside));
            // Closed as a user closes it, again where a close came too early to be taken.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    m_desktop->x().close(*window);
                    return first.process().state() == QProcess::NotRunning
                        || first.process().waitForFinished(1000);
                },
                20000));
            QCOMPARE(first.process().exitCode(), 0);
        }

        AppLaunch launch(*m_desktop, home.path(), scale);
        const QString outside = frameOutsideTheScreen(launch, window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
    }

    // Settings belongs to the main window as a dialog does on every desktop:
    // a click on the main window leaves it above, Ctrl+, brings it the
    // keyboard again, and minimising the main window minimises it too. It
    // stays modeless, with a title of its own.
    void settingsStaysAboveTheMainWindow()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed (Debian package xdotool): no keys or clicks to give");
        QTemporaryDir home;
        QSettingsUserDefaults defaults(home.filePath(
            QStringLiteral(".config/%1/mivo.conf").arg(QString::fromUtf8(build::kPreferencesDomain))));
        defaults.setDidOnboard(true);
        AppLaunch launch(*m_desktop, home.path(), QStringLiteral("1"));
        std::optional<xcb_window_t> main;
        const QString outside = frameOutsideTheScreen(launch, main);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        const XConnection& x = m_desktop->x();
        const qint64 pid = launch.process().processId();

        QVERIFY(m_desktop->input({ QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QString::number(*main), QStringLiteral("key"), QStringLiteral("ctrl+comma") }));
        std::optional<xcb_window_t> settings;
        QVERIFY(QTest::qWaitFor(
            [&] { return (settings = m_desktop->windowOf(pid, "Settings")).has_value(); }, 20000));
        // The type the window manager reads first; the others are fallbacks.
        QCOMPARE(x.values(*settings, "_NET_WM_WINDOW_TYPE").value(0), x.atom("_NET_WM_WINDOW_TYPE_DIALOG"));
        QCOMPARE(x.values(*settings, "WM_TRANSIENT_FOR"), QList<quint32> { *main });
        QVERIFY(!x.values(*settings, "_NET_WM_STATE").contains(x.atom("_NET_WM_STATE_MODAL")));

        // A click on the main window, beside Settings.
        const QRect inside = x.placeOf(*main);
        QVERIFY(m_desktop->input(
            { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(inside.x() + 20),
                QString::number(inside.bottom() - 20), QStringLiteral("click"), QStringLiteral("1") }));
        QVERIFY(QTest::qWaitFor([&] { return m_desktop->activeWindow() == *main; }));
        const QList<quint32> stack = m_desktop->stacking();
        QVERIFY2(stack.indexOf(*settings) > stack.indexOf(*main), "Settings went behind the main window");

        QVERIFY(m_desktop->input({ QStringLiteral("key"), QStringLiteral("ctrl+comma") }));
        QVERIFY(QTest::qWaitFor([&] { return m_desktop->activeWindow() == *settings; }));

        x.minimise(*main);
        const auto minimised = [&](xcb_window_t window) {
            const QList<quint32> state = x.values(window, "WM_STATE");
            return !state.isEmpty() && state.first() == 3;
        };
        QVERIFY(QTest::qWaitFor([&] { return minimised(*main) && minimised(*settings); }));
    }
};

MIVO_TEST_WIDGETS(TestFramedMainWindow)
#include "tst_framedmainwindow.moc"
