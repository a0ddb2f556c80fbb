/*
 * Tests where the wizard and Settings open relative to the main window, and checks that closing
 * the main window ends the event loop even while Settings is open. Shown builds a set-up
 * application, shows its main window at its minimum size at the origin and opens Settings from the
 * menu. Its settings member stays null if either window fails to be exposed, and the cases check
 * that first.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Support/SampleData.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/TestMain.h"
#include "Views/MainCommands.h"
#include "Views/MainWindow.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/Settings/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace mivo;
using mivo::test::OnboardingHarness;
using Outcome = mivo::test::ScriptedHelperClient::Outcome;

namespace {

// Compares the centres of the two geometries, allowing one pixel either way, since QRect::center
// rounds down and two rects whose sizes differ by an odd amount can never share an exact centre.
bool centredOver(const QWidget* window, const QWidget* over)
{
    const QPoint offset = window->geometry().center() - over->geometry().center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

// The main window of a set-up application at its smallest, with Settings opened
// from its menu.
struct Shown {
    OnboardingHarness harness;
    UpdaterModel updater { &harness.model->sync() };
    MainWindow window { *harness.model, updater,
        MainWindow::Environment { nullptr, harness.defaults.get(), {} } };
    // A QPointer, so it becomes null if Settings is deleted elsewhere; the destructor then deletes
    // nothing.
    QPointer<SettingsWindow> settings;

    ~Shown() { delete settings.data(); }
    Shown()
    {
        harness.answerSampleReads();
        harness.defaults->setDidOnboard(true);
        window.resize(MainWindow::kMinimumSize);
        window.move(0, 0);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        window.commands().settingsAction()->trigger();
        // Keeps the first SettingsWindow among the shown windows and ignores any later one.
        for (QWidget* shownWindow : test::shownWindows())
            if (!settings)
                settings = qobject_cast<SettingsWindow*>(shownWindow);
        if (settings && !QTest::qWaitForWindowExposed(settings))
            settings = nullptr;
    }
};

} // namespace

// Where the application's windows open, and how they end together.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void theWizardStaysCentredOverItsWindow()
    {
        OnboardingHarness harness;
        harness.answerSampleReads();
        UpdaterModel updater(&harness.model->sync());
        MainWindow window(
            *harness.model, updater, MainWindow::Environment { nullptr, harness.defaults.get(), {} });
        window.resize(MainWindow::kMinimumSize);
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.setupSheet()->scaffold() && window.setupSheet()->scaffold()->isVisible());
        SetupScaffold* wizard = window.setupSheet()->scaffold();

        // The window manager places the window after the wizard opened (the
        // wizard opens as the window first shows), and the user may move it.
        window.move(-60, 10);
        // QTRY is used because the wizard follows its window's move only after events are
        // processed; a second move checks that it keeps following.
        QTRY_VERIFY(centredOver(wizard, &window));
        window.move(40, 0);
        QTRY_VERIFY(centredOver(wizard, &window));
    }

    void settingsOpensCentredOverTheMainWindow()
    {
        Shown shown;
        QVERIFY(shown.settings);
        QVERIFY(centredOver(shown.settings, &shown.window));
    }

    void closingTheMainWindowWithSettingsOpenEndsTheApplication()
    {
        Shown shown;
        QVERIFY(shown.settings);
        QVERIFY(QApplication::quitOnLastWindowClosed());
        // Queued for the first turn of the event loop, so exec below is already running when the
        // close arrives.
        QTimer::singleShot(0, &shown.window, &QWidget::close);
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        // A five-second guard: if the application has not quit by then, exit(1) makes exec return
        // 1 and the QCOMPARE fails instead of hanging.
        connect(&stillRunning, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stillRunning.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        // Once the loop has quit, no window may remain shown, Settings included.
        QCOMPARE(test::shownWindows(), QList<QWidget*>());
    }
};

MIVO_TEST_WIDGETS(TestWindowPlacement)
#include "tst_windowplacement.moc"
