/*
 * Tests SetupSheet, which opens a SetupScaffold wizard as a window-modal child of its parent
 * widget whenever the AppModel begins onboarding. Each test builds an OnboardingHarness holding
 * the model, its defaults and a scripted helper client. It opens the wizard through
 * startIfFirstLaunch or beginOnboarding and closes it by Escape, close, finishing or the model. It
 * then checks that the sheet's scaffold pointer, the model's presented flag and the defaults'
 * didOnboard flag change together. Tool provisioning lives in the model's ToolProvisioningStore
 * and must outlive the wizard; the last test drives the same path through MainWindow and its
 * sidebar.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "State/ToolProvisioningStore.h"
#include "Support/SampleData.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/TestMain.h"
#include "Views/MainWindow.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/SidebarView.h"

#include <QPushButton>
#include <QtTest>

using namespace mivo;
using mivo::test::OnboardingHarness;
using Outcome = mivo::test::ScriptedHelperClient::Outcome;
using Mode = SetupCoordinator::Mode;
using Screen = SetupCoordinator::Screen;

class SetupSheetTest : public QObject {
    Q_OBJECT

private slots:
    void firstLaunchOpensTheFirstRun();
    void laterLaunchesOpenNothing();
    void anyWayOfClosingRecordsOnboarding_data();
    void anyWayOfClosingRecordsOnboarding();
    void reopeningReplacesTheWizard();
    void provisioningOutlivesTheWizard();
    void mainWindowOpensTheWizard();
};

void SetupSheetTest::firstLaunchOpensTheFirstRun()
{
    OnboardingHarness harness;
    harness.answerSampleReads();
    QWidget window;
    SetupSheet sheet(*harness.model, &window);
    sheet.startIfFirstLaunch();
    // The scaffold may appear only after the event loop turns, so the test polls for it instead of
    // checking at once.
    QTRY_VERIFY(sheet.scaffold());
    QVERIFY(harness.model->isOnboardingPresented());
    QCOMPARE(sheet.scaffold()->coordinator()->mode(), Mode::firstRun);
    QCOMPARE(sheet.scaffold()->parentWidget(), &window);
    QCOMPARE(sheet.scaffold()->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet.scaffold()->size(), QSize(620, 560));
    // Opening the wizard records nothing yet: didOnboard is set only once it closes, as
    // anyWayOfClosingRecordsOnboarding checks.
    QVERIFY(!harness.defaults->didOnboard());
}

void SetupSheetTest::laterLaunchesOpenNothing()
{
    OnboardingHarness harness;
    harness.defaults->setDidOnboard(true);
    QWidget window;
    SetupSheet sheet(*harness.model, &window);
    sheet.startIfFirstLaunch();
    // Gives any deferred opening the chance to run, so that the checks below prove nothing opened
    // rather than nothing opened yet.
    QTest::qWait(20);
    QVERIFY(!sheet.scaffold());
    QVERIFY(!harness.model->isOnboardingPresented());
    // With onboarding already done, not even a read reaches the helper.
    QVERIFY(harness.client->sent().isEmpty());
}

void SetupSheetTest::anyWayOfClosingRecordsOnboarding_data()
{
    // Each row names one way of closing; the test body branches on it.
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << "escape";
    QTest::newRow("close button") << "close";
    QTest::newRow("finished") << "finish";
    QTest::newRow("hidden by the model") << "model";
}

void SetupSheetTest::anyWayOfClosingRecordsOnboarding()
{
    QFETCH(QString, how);
    OnboardingHarness harness;
    harness.answerSampleReads();
    QWidget window;
    window.show();
    SetupSheet sheet(*harness.model, &window);
    harness.model->beginOnboarding(Mode::firstRun);
    QTRY_VERIFY(sheet.scaffold());
    SetupScaffold* wizard = sheet.scaffold();
    // A QPointer turns null once its object is deleted, so checking it below proves the wizard was
    // destroyed and not just hidden.
    const QPointer<SetupScaffold> alive(wizard);
    // Key clicks need the wizard to be on screen, which is why the parent window is shown first.
    QVERIFY(QTest::qWaitForWindowExposed(wizard));

    if (how == u"escape") {
        QTest::keyClick(wizard, Qt::Key_Escape);
    } else if (how == u"close") {
        wizard->close();
    } else if (how == u"finish") {
        // Finishing sends setConfig, so a reply is queued before the wizard reaches its last
        // screen.
        harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
        SetupCoordinator* coordinator = wizard->coordinator();
        // Steps through every screen until the finish screen is current, so attemptFinish runs
        // where a real user would press it.
        while (coordinator->currentScreen() != Screen::finish)
            coordinator->advance();
        wizard->attemptFinish();
    } else {
        harness.model->finishOnboarding();
    }
    QTRY_VERIFY(!harness.model->isOnboardingPresented());
    QTRY_VERIFY(alive.isNull());
    QVERIFY(!sheet.scaffold());
    QVERIFY(harness.defaults->didOnboard());

    // The next launch does not open it, and a later opening is a re-run.
    sheet.startIfFirstLaunch();
    QTest::qWait(20);
    QVERIFY(!sheet.scaffold());
    // Without a mode argument, the mode is chosen by the test's expectation: once onboarded, it is
    // a re-run.
    harness.model->beginOnboarding();
    QTRY_VERIFY(sheet.scaffold());
    QCOMPARE(sheet.scaffold()->coordinator()->mode(), Mode::reRun);
}

void SetupSheetTest::reopeningReplacesTheWizard()
{
    OnboardingHarness harness;
    harness.answerSampleReads();
    QWidget window;
    SetupSheet sheet(*harness.model, &window);
    harness.model->beginOnboarding(Mode::firstRun);
    QTRY_VERIFY(sheet.scaffold());
    const QPointer<SetupScaffold> first = sheet.scaffold();
    // The sync banner's Reconnect opens the wizard again while it is shown.
    harness.model->beginOnboarding(Mode::reRun);
    // The second beginOnboarding gives a new scaffold rather than reusing the first one.
    QTRY_VERIFY(sheet.scaffold() && sheet.scaffold() != first);
    // The replaced wizard is deleted, while the model stays in the presented state throughout.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(sheet.scaffold()->coordinator()->mode(), Mode::reRun);
    QVERIFY(harness.model->isOnboardingPresented());
}

void SetupSheetTest::provisioningOutlivesTheWizard()
{
    OnboardingHarness harness;
    harness.answerSampleReads();
    // Held replies stay queued until release(), which keeps provisioning in its running phase
    // while the wizard closes.
    harness.client->setHoldReplies(true);
    // The queued result reports two tools as ok, which is what moves the store to ready once it is
    // released.
    harness.client->enqueue(Method::provisionTools,
        Outcome::encoded(ProvisionToolsResult { true,
            { ToolStatusDTO { "yt-dlp", "yt-dlp", "ok", {} },
                ToolStatusDTO { "ffmpeg", "ffmpeg", "ok", {} } } }));
    QWidget window;
    window.show();
    SetupSheet sheet(*harness.model, &window);
    harness.model->beginOnboarding(Mode::reRun);
    QTRY_VERIFY(sheet.scaffold());
    QVERIFY(QTest::qWaitForWindowExposed(sheet.scaffold()));
    ToolProvisioningStore* tools = harness.model->toolProvisioning();
    // Opening a re-run wizard starts provisioning; the store belongs to the model, not to the
    // wizard.
    QTRY_COMPARE(tools->phase(), ToolProvisioningStore::Phase::running);

    QTest::keyClick(sheet.scaffold(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet.scaffold());
    // Closing the wizard does not stop provisioning: the phase is still running right after the
    // scaffold goes away.
    QCOMPARE(tools->phase(), ToolProvisioningStore::Phase::running);
    harness.client->release();
    // Only now does the held reply arrive, and the store finishes even though no wizard is left.
    QTRY_COMPARE(tools->phase(), ToolProvisioningStore::Phase::ready);
}

// Shown for the first time, the main window runs the first-launch rule; once
// that wizard was closed, its sidebar's "Open Setup" opens a re-run.
void SetupSheetTest::mainWindowOpensTheWizard()
{
    OnboardingHarness harness;
    harness.answerSampleReads();
    // The updater is built over the model's sync object, which MainWindow takes alongside the
    // model.
    UpdaterModel updater(&harness.model->sync());
    MainWindow window(
        *harness.model, updater, MainWindow::Environment { nullptr, harness.defaults.get(), {} });
    window.show();
    // Showing the window for the first time runs the first-launch rule, so a first-run wizard
    // appears with the window as its parent.
    QTRY_VERIFY(window.setupSheet()->scaffold());
    SetupScaffold* first = window.setupSheet()->scaffold();
    QCOMPARE(first->coordinator()->mode(), Mode::firstRun);
    QCOMPARE(first->parentWidget(), &window);
    QTest::keyClick(first, Qt::Key_Escape);
    QTRY_VERIFY(!window.setupSheet()->scaffold());
    QVERIFY(harness.defaults->didOnboard());

    QVERIFY(window.sidebar());
    // After the first wizard was closed and recorded, this button opens the wizard again, now in
    // re-run mode.
    window.sidebar()->openSetupButton()->click();
    QTRY_VERIFY(window.setupSheet()->scaffold());
    QCOMPARE(window.setupSheet()->scaffold()->coordinator()->mode(), Mode::reRun);
}

MIVO_TEST_WIDGETS(SetupSheetTest)
#include "tst_setupsheet.moc"
