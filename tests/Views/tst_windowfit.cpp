/*
 * Checks that every window of the application opens inside the available area of its screen. The
 * desktop is set up as two offscreen screens at a 1.6 scale, and runWindowFit sets both before the
 * QApplication exists. Most cases go through ScaledLaunch, which scripts the helper's replies,
 * shows the main window on a chosen screen and lets the first-run wizard open over it. The case
 * then reaches the window under test through the wizard, or through the main window's menu once
 * the wizard is closed, and compares its frame and size with the screen. fittingATable calls
 * WindowPlacement::sizeWithin directly, and aRestoredSizeIsFittedToo gives the main window a
 * settings file of its own so it can restore a remembered size.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Support/SampleData.h"
#include "TestSupport/OffscreenScreens.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/AboutWindow.h"
#include "Views/MainCommands.h"
#include "Views/MainWindow.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/Onboarding/SourceWarningWindow.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;
using mivo::test::OnboardingHarness;
using Outcome = mivo::test::ScriptedHelperClient::Outcome;

namespace {

// The screens in device pixels, side by side: a common desktop screen (the
// primary one) and a small one on its right. The test runs at a scale of 1.6,
// so they are 1200 × 675 and 800 × 450 to the windows.
constexpr QRect kLargeScreen { 0, 0, 1920, 1080 };
// It starts at x 1920, the large screen's device width, so the two screens touch without
// overlapping. At a scale of 1.6 its 1280 × 720 device pixels read as 800 × 450.
constexpr QRect kSmallScreen { 1920, 0, 1280, 720 };
// Set as QT_SCALE_FACTOR in runWindowFit; initTestCase confirms it took by reading the large
// screen as 1200 × 675.
constexpr const char* kScale = "1.6";

// Searches the application's screens by QScreen::name and returns null when none matches;
// initTestCase and the data-driven case turn that null into a failure.
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Formats a rectangle as "x,y w×h" for failure messages, for example "0,0 1200×675" for the large
// screen's geometry.
QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Returns the first window from test::shownWindows that casts to Window, or null. QAction::trigger
// hands back nothing, so this is how Settings and About are found after their menu actions run.
template <class Window> Window* shownWindow()
{
    for (QWidget* widget : test::shownWindows()) {
        if (auto* window = qobject_cast<Window*>(widget))
            return window;
    }
    return nullptr;
}

// Starts from SampleData's configuration with both playlist connections cleared; ScaledLaunch
// loads it and also queues it as the answer to each scripted getConfig.
SafeConfig noPlaylistSource()
{
    SafeConfig config = SampleData::sampleConfig();
    config.appleMusicConnected = false;
    config.spotifyConnected = false;
    return config;
}

// The application as main() builds it, its main window shown on one of the
// screens the first time it is launched; its wizard opens over it.
struct ScaledLaunch {
    // Declared first because members are built in declaration order, and updater and window both
    // take the harness's model and defaults.
    OnboardingHarness harness;
    UpdaterModel updater { &harness.model->sync() };
    MainWindow window { *harness.model, updater,
        MainWindow::Environment { nullptr, harness.defaults.get(), {} } };

    // Closes every shown window other than the main window (wizard, warning, Settings, About), so
    // none is left open for the next data row. The main window is left to its own member's
    // destructor.
    ~ScaledLaunch()
    {
        for (QWidget* widget : test::shownWindows()) {
            if (widget != &window)
                widget->close();
        }
    }

    // Queues the scripted answers before the window is shown, so the reads started by the window
    // and its wizard find them waiting. A QVERIFY failure here returns only from the constructor:
    // the failure is recorded, but the calling case carries on to its own checks.
    explicit ScaledLaunch(const QScreen& screen)
    {
        harness.loadConfig(noPlaylistSource());
        // Four rounds, each with a configuration that has no playlist source and an empty playlist
        // list.
        for (int i = 0; i < 4; ++i) {
            harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { noPlaylistSource() }));
            harness.client->enqueue(Method::listPlaylists, Outcome::result(R"({"playlists":[]})"));
        }
        // Placed as a window manager places a new window: on that screen.
        window.move(screen.availableGeometry().topLeft() + QPoint(20, 20));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Returns the scaffold only while it is visible. It is null before the sheet builds the
    // scaffold and after the scaffold closes, so QTRY_VERIFY can wait for either state.
    SetupScaffold* wizard() const
    {
        SetupScaffold* scaffold = window.setupSheet()->scaffold();
        return scaffold && scaffold->isVisible() ? scaffold : nullptr;
    }
};

} // namespace

// Every window of the application opens within the available area of its
// screen, at a larger scale too: at its own size where that fits, otherwise at
// the largest that does, and never under its minimum unless the screen is
// smaller still.
class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    // Stops the run early if the offscreen screens or the scale did not take effect: 1920 × 1080
    // device pixels at 1.6 must read as 1200 × 675.
    void initTestCase()
    {
        QScreen* large = screenNamed(QStringLiteral("large"));
        QVERIFY(large);
        QCOMPARE(large->geometry().size(), QSize(1200, 675));
        QVERIFY(screenNamed(QStringLiteral("small")));
    }

    // Ten rows, five windows on each of two screens. About and the source warning get invalid
    // sizes, so only the containment check applies to them. Settings and the wizard use their
    // fixed size as both wanted and minimum.
    void everyWindowOpensWithinItsScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("wanted"); // the window's own size
        QTest::addColumn<QSize>("minimum");

        const QSize main = MainWindow::kDefaultSize;
        const QSize settings = SettingsWindow::kSize;
        const QSize wizard(SetupScaffold::kWidth, SetupScaffold::kHeight);
        for (const char* screen : { "large", "small" }) {
            const QString on = QString::fromLatin1(screen);
            QTest::addRow("main window, %s screen", screen)
                << on << "main" << main << MainWindow::kMinimumSize;
            QTest::addRow("Settings, %s screen", screen) << on << "settings" << settings << settings;
            QTest::addRow("wizard, %s screen", screen) << on << "wizard" << wizard << wizard;
            QTest::addRow("About, %s screen", screen) << on << "about" << QSize() << QSize();
            QTest::addRow("source warning, %s screen", screen) << on << "warning" << QSize() << QSize();
        }
    }
    // Opens the window named by the row on the target screen and checks that its frame lies inside
    // the screen's available area. When a size is wanted, each dimension must be the wanted size
    // or, if that does not fit, the room the screen leaves.
    void everyWindowOpensWithinItsScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, window);
        QFETCH(QSize, wanted);
        QFETCH(QSize, minimum);
        QScreen* target = screenNamed(screen);
        QVERIFY(target);
        ScaledLaunch launch(*target);
        QTRY_VERIFY(launch.wizard());
        // Without this, a main window that landed on the other screen would be measured against
        // the wrong available area.
        QCOMPARE(launch.window.screen(), target);

        QWidget* shown = nullptr;
        if (window == QLatin1String("main")) {
            shown = &launch.window;
        } else if (window == QLatin1String("wizard")) {
            shown = launch.wizard();
        } else if (window == QLatin1String("warning")) {
            // Jumps the coordinator straight to the finish screen, presses its primary button,
            // then takes the scaffold's source warning as the window to check.
            SetupScaffold* wizard = launch.wizard();
            SetupCoordinator* coordinator = wizard->coordinator();
            while (coordinator->currentScreen() != SetupCoordinator::Screen::finish)
                coordinator->advance();
            wizard->findChild<QPushButton*>(QStringLiteral("primary"))->click();
            shown = wizard->sourceWarning();
        } else {
            // Opened over the main window once the wizard is done.
            launch.wizard()->close();
            QTRY_VERIFY(!launch.wizard());
            // Activates the main window both on the window and on the application before the menu
            // action fires, so Settings or About opens with the main window active.
            launch.window.activateWindow();
            QApplication::setActiveWindow(&launch.window);
            if (window == QLatin1String("settings")) {
                launch.window.commands().settingsAction()->trigger();
                shown = shownWindow<SettingsWindow>();
            } else {
                launch.window.commands().aboutAction()->trigger();
                shown = shownWindow<AboutWindow>();
            }
        }
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));

        // Checks the frame, not the client geometry, so the title bar and borders must also stay
        // on the screen.
        const QRect available = target->availableGeometry();
        const QRect frame = shown->frameGeometry();
        QVERIFY2(available.contains(frame),
            qPrintable(QStringLiteral("%1 on %2").arg(describe(frame), describe(available))));
        if (!wanted.isValid())
            return;
        // As large as it is made where that fits; else it fills the screen that way.
        const QSize room = available.size() - (frame.size() - shown->size());
        // The room is the available size less the decorations (frame size minus client size).
        // Example: an available area of 800 × 450 with frames adding 0 to the width and 30 to the
        // height leaves 800 × 420. A wanted 1000 × 720 would then expect 800 × 420, and a wanted
        // 600 × 400 would stay 600 × 400.
        for (const auto& [made, got, space, least, side] :
            { std::tuple(wanted.width(), shown->width(), room.width(), minimum.width(), "width"),
                std::tuple(wanted.height(), shown->height(), room.height(), minimum.height(), "height") }) {
            // The smaller of the wanted size and the room.
            const int expected = made <= space ? made : space;
            QVERIFY2(got == expected,
                qPrintable(
                    QStringLiteral("%1 %2, expected %3").arg(QLatin1String(side)).arg(got).arg(expected)));
            // The minimum binds only while the room allows it. With a minimum height of 600 and a
            // room of 420, a height of 420 passes.
            QVERIFY(got >= std::min(least, space));
        }
    }

    // A window kept larger than the screen it comes back to (one that was on a
    // larger screen, or at a smaller scale) comes back no larger than that screen.
    void aRestoredSizeIsFittedToo()
    {
        QScreen* large = screenNamed(QStringLiteral("large"));
        // A temporary settings file, so the geometry saved and restored here belongs to this test
        // alone.
        QTemporaryDir folder;
        QSettingsUserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
        // Marked as onboarded, as a returning user's settings would be.
        defaults.setDidOnboard(true);
        {
            // The first window is built and destroyed inside this block, leaving only what it
            // stored in defaults for the second window to restore.
            AppModel model;
            UpdaterModel updater(&model.sync());
            MainWindow first(
                model, updater, MainWindow::Environment { nullptr, &defaults, [](AppModel&) {} });
            first.show();
            // Set after show, and confirmed by the QCOMPARE to have stuck at 1500 × 900, which is
            // wider and taller than the large screen's 1200 × 675.
            first.setGeometry(QRect(QPoint(0, 0), QSize(1500, 900)));
            QCOMPARE(first.size(), QSize(1500, 900));
            first.hide();
        }
        AppModel model;
        UpdaterModel updater(&model.sync());
        MainWindow next(model, updater, MainWindow::Environment { nullptr, &defaults, [](AppModel&) {} });
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        // The restored window must fit the large primary screen, and because 1500 × 900 exceeds it
        // both ways, it must fill the available area less its frame.
        QVERIFY2(large->availableGeometry().contains(next.frameGeometry()),
            qPrintable(describe(next.frameGeometry())));
        QCOMPARE(
            next.size(), large->availableGeometry().size() - (next.frameGeometry().size() - next.size()));
    }

    // Rows: 1040 × 720 fits in 1200 × 800 unchanged; in a 650-high area only the height drops, to
    // 650; an 800 × 420 area, smaller than the 880 × 600 minimum both ways, wins over it; a wanted
    // 700 × 500 below the minimum rises to 880 × 600.
    void fittingATable_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fits") << QSize(1200, 800) << QSize(1040, 720) << QSize(880, 600) << QSize(1040, 720);
        QTest::newRow("too tall") << QSize(1200, 650) << QSize(1040, 720) << QSize(880, 600)
                                  << QSize(1040, 650);
        QTest::newRow("smaller than the minimum")
            << QSize(800, 420) << QSize(1040, 720) << QSize(880, 600) << QSize(800, 420);
        QTest::newRow("under the minimum stays at it")
            << QSize(1200, 800) << QSize(700, 500) << QSize(880, 600) << QSize(880, 600);
    }
    // Checks WindowPlacement::sizeWithin alone, with no window or screen involved.
    void fittingATable()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QSize, size);
        QCOMPARE(WindowPlacement::sizeWithin(area, wanted, minimum), size);
    }

    // A window of a fixed size, or one that holds up another, offers only to be closed.
    void fixedAndModalWindowsOfferOnlyClose()
    {
        // Reaches the source warning the same way the data-driven case does, then builds About and
        // Settings directly rather than through the menu.
        ScaledLaunch launch(*screenNamed(QStringLiteral("large")));
        QTRY_VERIFY(launch.wizard());
        SetupScaffold* wizard = launch.wizard();
        SetupCoordinator* coordinator = wizard->coordinator();
        while (coordinator->currentScreen() != SetupCoordinator::Screen::finish)
            coordinator->advance();
        wizard->findChild<QPushButton*>(QStringLiteral("primary"))->click();
        QVERIFY(wizard->sourceWarning());
        AboutWindow about(QStringLiteral("1.0"));
        SettingsWindow settings(*launch.harness.model, launch.updater);
        const QList<QWidget*> windows { wizard, wizard->sourceWarning(), &about, &settings };
        for (QWidget* window : windows) {
            // Each window needs Qt::CustomizeWindowHint, without which Qt keeps the default
            // title-bar buttons. Each must also keep the close button and carry neither maximize
            // nor minimize.
            const Qt::WindowFlags flags = window->windowFlags();
            const QString name = QString::fromLatin1(window->metaObject()->className());
            QVERIFY2(flags & Qt::CustomizeWindowHint, qPrintable(name));
            QVERIFY2(flags & Qt::WindowCloseButtonHint, qPrintable(name));
            QVERIFY2(
                !(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)), qPrintable(name));
        }
    }
};

// Two screens at a scale of 1.6, and no folder of the user's touched.
int runWindowFit(int argc, char* argv[])
{
    // The temporary folder goes to useOffscreenScreens; returning 1 fails the run when the screens
    // cannot be set up.
    QTemporaryDir home;
    if (!mivo::test::useOffscreenScreens(home, { { "large", kLargeScreen }, { "small", kSmallScreen } }))
        return 1;
    // Qt reads QT_SCALE_FACTOR when the application starts, so this must come before the
    // QApplication below.
    qputenv("QT_SCALE_FACTOR", kScale);
    QApplication app(argc, argv);
    TestWindowFit test;
    // Records this file's folder so QFINDTESTDATA can resolve paths relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

MIVO_TEST_MAIN(runWindowFit)
#include "tst_windowfit.moc"
