/*
 * Checks that SystemAccessibilityPreferences follows the desktop portal's Settings interface over
 * D-Bus, and that the windows follow it. initTestCase starts a private dbus-daemon and serves
 * FakePortal on it under the portal's service name and path. Each test fills the fake settings,
 * opens a fresh named connection and builds preferences on it. The preferences first read the
 * settings asynchronously (hasRead) and then follow SettingChanged. Later tests bind a fold, the
 * whole main and Settings windows, and the ownership of the Settings and About windows. The last
 * test covers what is logged with no portal or no bus. init clears the settings, so each row
 * starts from nothing.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/SwitchButton.h"
#include "Styling/SystemAccessibilityPreferences.h"
#include "Support/UserDefaults.h"
#include "TestSupport/FixedAccessibility.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Views/AboutWindow.h"
#include "Views/DisclosurePanel.h"
#include "Views/MainCommands.h"
#include "Views/MainWindow.h"
#include "Views/Settings/SettingsWindow.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace mivo;

// Lets DesktopColorScheme be a column type in the data rows.
Q_DECLARE_METATYPE(mivo::DesktopColorScheme)

namespace {

using SettingGroups = QMap<QString, QVariantMap>;

// The portal's well-known service name and object path, under which the fake is published.
const auto kService = QStringLiteral("org.freedesktop.portal.Desktop");
const auto kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The desktop portal's Settings interface, answering from `settings`.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Maps group name to key-value map. It is public so tests can fill it before building
    // preferences, which see it only through ReadAll.
    SettingGroups settings;

    // Changes one setting and says so, as the portal does.
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        // The value is stored before the signal goes out, so a reader that reads again on the
        // signal sees the new value.
        settings[group][key] = value;
        emit SettingChanged(group, key, QDBusVariant(value));
    }

public slots:
    // Exported as a D-Bus method by ExportAllSlots. An empty list returns every group, otherwise
    // only groups named exactly; an unknown group is left out rather than reported as an error.
    SettingGroups ReadAll(const QStringList& groups)
    {
        SettingGroups asked;
        for (auto group = settings.cbegin(); group != settings.cend(); ++group) {
            if (groups.isEmpty() || groups.contains(group.key()))
                asked.insert(group.key(), group.value());
        }
        return asked;
    }

signals:
    // Exported by ExportAllSignals; the value travels wrapped in a D-Bus variant.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

} // namespace

class TestSystemAccessibility : public QObject {
    Q_OBJECT

private:
    // The private bus's configuration and (empty) service folder; it outlives
    // the daemon.
    std::unique_ptr<test::PrivateSessionBus> m_bus;
    // Address of the private bus; every connection in the tests is made to it.
    QString m_address;
    std::unique_ptr<FakePortal> m_portal;
    // Counts reader connections so each gets the unique name reader-N; cleanupTestCase disconnects
    // names 1 to N.
    int m_connections = 0;

    // A new connection of this process to the private bus.
    QDBusConnection newConnection()
    {
        // The pre-increment starts the names at reader-1, matching the cleanup loop.
        return QDBusConnection::connectToBus(m_address, QStringLiteral("reader-%1").arg(++m_connections));
    }

    // Looks up the connection named "portal" that initTestCase opened, rather than opening a new
    // one.
    static QDBusConnection portalBus() { return QDBusConnection(QStringLiteral("portal")); }

    static bool darkPalette(const QWidget* window)
    {
        // Lightness runs from 0 to 255, so a Window colour below the midpoint counts as a dark
        // palette.
        return window->palette().color(QPalette::Window).lightness() < 128;
    }

private slots:
    void initTestCase()
    {
        if (!test::PrivateSessionBus::available())
            QSKIP("dbus-daemon is not installed (Debian package dbus-daemon): no private bus to test on.");
        // A bus of its own: the standard session one would start the system's
        // real portal on the first call that finds none on the bus.
        m_bus = std::make_unique<test::PrivateSessionBus>();
        // start() returns an empty string on success and otherwise the reason it failed.
        const QString failure = m_bus->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_address = m_bus->address();

        // Must precede registerObject so that ReadAll's map-of-maps return value can be
        // marshalled.
        qDBusRegisterMetaType<SettingGroups>();
        QDBusConnection portal = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        QVERIFY2(portal.isConnected(), qPrintable(portal.lastError().message()));
        m_portal = std::make_unique<FakePortal>();
        // The object is registered before the service name is claimed, so any reader that finds
        // the name also finds the object.
        QVERIFY(portal.registerObject(
            kPath, m_portal.get(), QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(portal.registerService(kService));
    }

    void cleanupTestCase()
    {
        // Readers and the portal connection are closed first, then the exported object is deleted,
        // and the daemon goes last.
        for (int i = 1; i <= m_connections; ++i)
            QDBusConnection::disconnectFromBus(QStringLiteral("reader-%1").arg(i));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_portal.reset();
        m_bus.reset();
    }

    // Only the settings are cleared; the portal object and its registration persist across tests.
    void init() { m_portal->settings.clear(); }

    // What the desktop's settings read as at start, from the keys GNOME, KDE and
    // the portal itself publish, in the types they send them.
    void readsTheDesktopsSettings_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("increaseContrast");

        const QString gnome = QStringLiteral("org.gnome.desktop.interface");
        const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
        const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        // An empty group seeds nothing, so every setting reads as unset.
        QTest::newRow("nothing set") << QString() << QString() << QVariant() << false << false;
        QTest::newRow("GNOME animations off")
            << gnome << "enable-animations" << QVariant(false) << true << false;
        QTest::newRow("GNOME animations on")
            << gnome << "enable-animations" << QVariant(true) << false << false;
        // KDE's factor counts as reduced motion only at exactly 0, whether sent as a number or as
        // the text "0"; 0.5 only slows animations.
        QTest::newRow("KDE animation factor 0")
            << kde << "AnimationDurationFactor" << QVariant(0.0) << true << false;
        QTest::newRow("KDE animation factor 0 as text")
            << kde << "AnimationDurationFactor" << QVariant(QStringLiteral("0")) << true << false;
        QTest::newRow("KDE animations slowed")
            << kde << "AnimationDurationFactor" << QVariant(0.5) << false << false;
        // The portal's own keys arrive as unsigned integers, with 1 meaning on.
        QTest::newRow("portal's reduced motion")
            << appearance << "reduced-motion" << QVariant(1u) << true << false;
        QTest::newRow("portal's high contrast") << appearance << "contrast" << QVariant(1u) << false << true;
        QTest::newRow("portal's normal contrast")
            << appearance << "contrast" << QVariant(0u) << false << false;
        QTest::newRow("GNOME high contrast")
            << gnomeA11y << "high-contrast" << QVariant(true) << false << true;
        // The same key under an unrelated group must be ignored.
        QTest::newRow("a setting of another group")
            << QStringLiteral("org.gnome.desktop.wm.preferences") << "enable-animations" << QVariant(false)
            << false << false;
    }
    void readsTheDesktopsSettings()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, increaseContrast);
        if (!group.isEmpty())
            m_portal->settings[group][key] = value;

        // The first read is asynchronous: hasRead is false right after construction, and QTRY
        // waits for the reply.
        SystemAccessibilityPreferences preferences(newConnection());
        // The spy is attached before the read, so it sees `changed` emitted when the initial read
        // turns a setting on, and no emission when everything stays off.
        QSignalSpy changed(&preferences, &AccessibilityPreferences::changed);
        QVERIFY(!preferences.hasRead());
        QTRY_VERIFY(preferences.hasRead());
        QCOMPARE(preferences.reduceMotion(), reduceMotion);
        QCOMPARE(preferences.increaseContrast(), increaseContrast);
        // None of these keys sets reduceTransparency.
        QCOMPARE(preferences.reduceTransparency(), false);
        QCOMPARE(changed.count(), reduceMotion || increaseContrast ? 1 : 0);
    }

    // A change on the desktop reaches a fold at once: shut with an animation
    // before, at once after the animations were turned off, animated again once
    // they are back. A change of another setting says nothing.
    void aLiveChangeTurnsAFoldInstant()
    {
        const QString gnome = QStringLiteral("org.gnome.desktop.interface");
        // Animations start on, so the first reveal must animate.
        m_portal->settings[gnome][QStringLiteral("enable-animations")] = true;
        SystemAccessibilityPreferences preferences(newConnection());
        QTRY_VERIFY(preferences.hasRead());
        // Attached after the initial read, this spy counts live changes only.
        QSignalSpy changed(&preferences, &AccessibilityPreferences::changed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Defaults live in a temporary file, so the real user defaults are left untouched.
        QSettingsUserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* panel = new DisclosurePanel(new QLabel(QStringLiteral("Details")), false, &window);
        layout->addWidget(panel);
        // Ties the window's glass environment to these preferences and defaults, which is how the
        // fold learns about reduce motion.
        GlassEnvironment::bind(&window, &preferences, &defaults);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        panel->setRevealed(true);
        QVERIFY(panel->isMoving());
        // Waits for the opening animation to finish before the desktop changes.
        QTRY_VERIFY(!panel->isMoving());

        // The colour scheme changes first, and only the animations change must count: after both,
        // `changed` fired once.
        m_portal->change(gnome, QStringLiteral("color-scheme"), QStringLiteral("prefer-dark"));
        m_portal->change(gnome, QStringLiteral("enable-animations"), false);
        QTRY_VERIFY(preferences.reduceMotion());
        QCOMPARE(changed.count(), 1);
        // With reduce motion on, shutting takes effect at once: not moving and already hidden
        // right after the call.
        panel->setRevealed(false);
        QVERIFY(!panel->isMoving());
        QVERIFY(!panel->isVisible());

        // Turning animations back on fires `changed` a second time and makes reveals animate
        // again.
        m_portal->change(gnome, QStringLiteral("enable-animations"), true);
        QTRY_VERIFY(!preferences.reduceMotion());
        QCOMPARE(changed.count(), 2);
        panel->setRevealed(true);
        QVERIFY(panel->isMoving());
    }

    // The colour scheme the desktop asks for, from the portal's own setting
    // where there is one and from GNOME's otherwise.
    void readsTheColourScheme_data()
    {
        QTest::addColumn<QVariantMap>("appearance");
        QTest::addColumn<QVariantMap>("gnome");
        QTest::addColumn<DesktopColorScheme>("scheme");

        // The portal sends the scheme as an unsigned integer (0 no preference, 1 dark, 2 light,
        // anything else no preference); GNOME sends text.
        const auto portal = [](uint value) {
            return QVariantMap { { QStringLiteral("color-scheme"), value } };
        };
        const auto gnome = [](const char* value) {
            return QVariantMap { { QStringLiteral("color-scheme"), QString::fromLatin1(value) } };
        };
        QTest::newRow("nothing set") << QVariantMap() << QVariantMap() << DesktopColorScheme::noPreference;
        QTest::newRow("portal: dark") << portal(1) << QVariantMap() << DesktopColorScheme::dark;
        QTest::newRow("portal: light") << portal(2) << QVariantMap() << DesktopColorScheme::light;
        QTest::newRow("portal: no preference")
            << portal(0) << QVariantMap() << DesktopColorScheme::noPreference;
        QTest::newRow("portal: unknown value")
            << portal(7) << QVariantMap() << DesktopColorScheme::noPreference;
        QTest::newRow("GNOME: prefer-dark")
            << QVariantMap() << gnome("prefer-dark") << DesktopColorScheme::dark;
        QTest::newRow("GNOME: prefer-light")
            << QVariantMap() << gnome("prefer-light") << DesktopColorScheme::light;
        QTest::newRow("GNOME: default")
            << QVariantMap() << gnome("default") << DesktopColorScheme::noPreference;
        // The presence of the portal's key, not its value, decides: its 0 beats GNOME's
        // prefer-dark.
        QTest::newRow("the portal's own wins")
            << portal(0) << gnome("prefer-dark") << DesktopColorScheme::noPreference;
        // A GNOME value of the wrong type is ignored rather than converted.
        QTest::newRow("GNOME's of the wrong type")
            << QVariantMap() << QVariantMap { { QStringLiteral("color-scheme"), 1u } }
            << DesktopColorScheme::noPreference;
    }
    void readsTheColourScheme()
    {
        QFETCH(QVariantMap, appearance);
        QFETCH(QVariantMap, gnome);
        QFETCH(DesktopColorScheme, scheme);
        if (!appearance.isEmpty())
            m_portal->settings[QStringLiteral("org.freedesktop.appearance")] = appearance;
        if (!gnome.isEmpty())
            m_portal->settings[QStringLiteral("org.gnome.desktop.interface")] = gnome;

        SystemAccessibilityPreferences preferences(newConnection());
        // colorSchemeChanged fires once at the initial read only when the scheme differs from
        // noPreference. `changed` must stay at 0, so the colour scheme is not one of the
        // accessibility changes.
        QSignalSpy schemeChanged(&preferences, &AccessibilityPreferences::colorSchemeChanged);
        QSignalSpy changed(&preferences, &AccessibilityPreferences::changed);
        QTRY_VERIFY(preferences.hasRead());
        QCOMPARE(preferences.colorScheme(), scheme);
        QCOMPARE(schemeChanged.count(), scheme == DesktopColorScheme::noPreference ? 0 : 1);
        QCOMPARE(changed.count(), 0);
    }

    // The application as it runs, its Settings window open over the main
    // window: a change on the desktop reaches both windows while they show,
    // and so does the switch in General.
    void everyOpenWindowFollowsTheDesktopLive()
    {
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        SystemAccessibilityPreferences desktop(newConnection());
        QTRY_VERIFY(desktop.hasRead());
        // The standard defaults are shared by the whole application. The guard restores System
        // appearance and glass effects on, including when a failed check returns early.
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setAppAppearance(AppAppearance::system);
        defaults.setReduceGlassEffects(false);
        const auto restore = qScopeGuard([&] {
            defaults.setAppAppearance(AppAppearance::system);
            defaults.setReduceGlassEffects(false);
        });

        auto client = std::make_unique<test::ScriptedHelperClient>();
        AppModel model(std::move(client));
        model.defaults().setDidOnboard(true);
        UpdaterModel updater(&model.sync());
        // The main window gets the bus-backed preferences, the standard defaults and a callback
        // that does nothing.
        MainWindow window(model, updater, MainWindow::Environment { &desktop, &defaults, [](AppModel&) {} });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.commands().settingsAction()->trigger();
        auto* settings = window.findChild<SettingsWindow*>();
        QVERIFY(settings && settings->isVisible());
        // Pane 0 is where the "Reduce glass effects" switch is looked for below, and it is checked
        // along with both windows.
        QWidget* pane = settings->pane(0);
        const QList<const QWidget*> windows { &window, settings, pane };
        QVERIFY(!darkPalette(&window) && !darkPalette(settings));

        // The colour scheme, with the theme "System".
        m_portal->change(appearance, QStringLiteral("color-scheme"), 1u);
        QTRY_VERIFY(darkPalette(&window));
        QVERIFY(darkPalette(settings));
        // A theme of the user's own wins, and "System" follows the desktop again.
        defaults.setAppAppearance(AppAppearance::light);
        QTRY_VERIFY(!darkPalette(&window) && !darkPalette(settings));
        defaults.setAppAppearance(AppAppearance::system);
        QTRY_VERIFY(darkPalette(&window) && darkPalette(settings));
        m_portal->change(appearance, QStringLiteral("color-scheme"), 0u);
        QTRY_VERIFY(!darkPalette(&window));
        QVERIFY(!darkPalette(settings));

        // Reduce motion and contrast reach each window.
        for (const QWidget* each : windows)
            QCOMPARE(GlassEnvironment::of(each), GlassResolver::fallback());
        m_portal->change(appearance, QStringLiteral("reduced-motion"), 1u);
        QTRY_VERIFY(GlassEnvironment::of(&window).reduceMotion);
        for (const QWidget* each : windows)
            QVERIFY(GlassEnvironment::of(each).reduceMotion);
        m_portal->change(appearance, QStringLiteral("contrast"), 1u);
        QTRY_VERIFY(GlassEnvironment::of(&window).increaseContrast);
        // With contrast up, every widget resolves to the opaque tier.
        for (const QWidget* each : windows)
            QCOMPARE(GlassEnvironment::of(each).tier(false), GlassTier::opaque);
        m_portal->change(appearance, QStringLiteral("contrast"), 0u);
        m_portal->change(appearance, QStringLiteral("reduced-motion"), 0u);
        // With both settings off, the resolvers return to the fallback.
        QTRY_COMPARE(GlassEnvironment::of(&window), GlassResolver::fallback());

        // "Reduce glass effects" in General: opaque everywhere at once, and back.
        SwitchButton* reduceGlass = nullptr;
        // The switch is found by its accessible name, so renaming it breaks this lookup.
        for (SwitchButton* each : pane->findChildren<SwitchButton*>()) {
            if (each->accessibleName() == QStringLiteral("Reduce glass effects"))
                reduceGlass = each;
        }
        QVERIFY(reduceGlass);
        // The click updates the defaults and every widget without waiting, so the checks use no
        // QTRY.
        QTest::mouseClick(reduceGlass, Qt::LeftButton);
        QVERIFY(defaults.reduceGlassEffects());
        for (const QWidget* each : windows)
            QCOMPARE(GlassEnvironment::of(each).tier(false), GlassTier::opaque);
        QTest::mouseClick(reduceGlass, Qt::LeftButton);
        for (const QWidget* each : windows)
            QCOMPARE(GlassEnvironment::of(each).tier(false), GlassTier::translucent);
    }

    // Settings and About belong to the main window: the window system keeps
    // them above it, and asking for Settings again shows the same window.
    void settingsAndAboutBelongToTheMainWindow()
    {
        auto client = std::make_unique<test::ScriptedHelperClient>();
        AppModel model(std::move(client));
        model.defaults().setDidOnboard(true);
        UpdaterModel updater(&model.sync());
        // Fixed accessibility values and no defaults are enough here, since only window ownership
        // is checked.
        test::FixedAccessibility desktop;
        MainWindow window(model, updater, MainWindow::Environment { &desktop, nullptr, [](AppModel&) {} });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.commands().settingsAction()->trigger();
        auto* settings = window.findChild<SettingsWindow*>();
        QVERIFY(settings && settings->isWindow() && settings->isVisible());
        // The Settings window is transient for the main window's QWindow, which keeps it above the
        // main window.
        QCOMPARE(settings->windowHandle()->transientParent(), window.windowHandle());
        // With the main window active again, a second trigger must reuse the existing Settings
        // window rather than create one.
        window.activateWindow();
        window.commands().settingsAction()->trigger();
        QCOMPARE(window.findChildren<SettingsWindow*>().size(), 1);
        QVERIFY(settings->isVisible());

        window.commands().aboutAction()->trigger();
        auto* about = window.findChild<AboutWindow*>();
        QVERIFY(about && about->isWindow() && about->isVisible());
        QCOMPARE(about->windowHandle()->transientParent(), window.windowHandle());
        about->close();
        settings->close();
    }

    // Without a portal on the bus, or without a bus, every setting stays off,
    // and the log says why, once.
    void withoutAPortalEverythingStaysOff()
    {
        // Captures log messages for the rest of the test.
        test::LogCapture log;
        // Drops the portal's name from the bus; the guard claims it back for later tests even if a
        // check fails.
        QVERIFY(portalBus().unregisterService(kService));
        const auto restore = qScopeGuard([] { portalBus().registerService(kService); });
        {
            SystemAccessibilityPreferences preferences(newConnection());
            // With no owner of the name, the read still completes, and every setting stays off.
            QTRY_VERIFY(preferences.hasRead());
            QCOMPARE(preferences.reduceMotion(), false);
            QCOMPARE(preferences.increaseContrast(), false);
        }
        {
            // This connection name was never opened, so there is no bus. hasRead must already be
            // true, with no waiting.
            SystemAccessibilityPreferences preferences(QDBusConnection(QStringLiteral("never connected")));
            QVERIFY(preferences.hasRead());
            QCOMPARE(preferences.reduceMotion(), false);
        }
        // Exactly two info messages are expected, one per case: the first names the unreachable
        // service, the second starts with "No session bus".
        const QStringList said = log.texts(QStringLiteral(".accessibility"), QtInfoMsg);
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].contains(QStringLiteral("could not be read")) && said[0].contains(kService),
            qPrintable(said[0]));
        QVERIFY2(said[1].startsWith(QStringLiteral("No session bus")), qPrintable(said[1]));
    }
};

MIVO_TEST_WIDGETS(TestSystemAccessibility)
#include "tst_systemaccessibility.moc"
