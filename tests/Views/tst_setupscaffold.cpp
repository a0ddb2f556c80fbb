/*
 * Drives the onboarding wizard's scaffold widget against a scripted helper client and checks what
 * the user sees and can do on each screen. Each test builds an OnboardingHarness, a
 * SetupCoordinator in first-run or re-run mode, and a SetupScaffold over the harness's model. It
 * then moves between screens with the coordinator or the footer buttons and queues helper replies,
 * holding and releasing them to catch in-flight states. It checks buttons found by object name,
 * the step dots, the source-warning window, page scrolling and keyboard focus. Replies are always
 * queued before the action that sends the matching request.
 */
#include "App/AppModel.h"
#include "State/ToolProvisioningStore.h"
#include "Styling/AppStyle.h"
#include "Styling/FocusRing.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/PreviewPalettes.h"
#include "Styling/TextLabel.h"
#include "Support/SampleData.h"
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/Records.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Views/Onboarding/FinishScreen.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/Onboarding/SourceWarningWindow.h"

#include <QApplication>
#include <QLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using namespace mivo;
using mivo::test::OnboardingHarness;
using mivo::test::toolsResult;
using Outcome = mivo::test::ScriptedHelperClient::Outcome;
using Mode = SetupCoordinator::Mode;
using Screen = SetupCoordinator::Screen;

namespace {

// Finds a button by object name anywhere under root and returns null when there is none, so
// callers that dereference the result depend on the name existing.
QPushButton* button(QWidget* root, const char* name)
{
    return root->findChild<QPushButton*>(QString::fromLatin1(name));
}

QString dotsText(QWidget* root)
{
    // The step dots expose their "Step n of m" text only as the accessible name. A missing dots
    // widget gives an empty string, so the comparison fails instead of crashing.
    QWidget* dots = root->findChild<QWidget*>(QStringLiteral("stepDots"));
    return dots ? dots->accessibleName() : QString();
}

// Provisions the tools to the end through the scripted helper.
void provision(OnboardingHarness& harness, bool ok)
{
    // The reply is queued before provision() runs, so the scripted client can answer the request
    // as soon as it goes out. waitFor blocks until the coroutine ends, which leaves the store
    // settled in its ready or failed phase according to ok.
    harness.client->enqueue(Method::provisionTools, Outcome::encoded(toolsResult(ok)));
    QCoro::waitFor(harness.model->toolProvisioning()->provision());
}

// Starts from the sample configuration, clears one music connection and sets the other from the
// flag. With false, no playlist source is connected, which is the case that raises the source
// warning in first-run mode. The floor and lossless flags default to accepting any quality.
SafeConfig scaffoldConfigWith(bool spotify, QualityFloor floor = QualityFloor::any, bool losslessOnly = false)
{
    SafeConfig config = SampleData::sampleConfig();
    config.appleMusicConnected = false;
    config.spotifyConnected = spotify;
    config.quality.floor = floor;
    config.quality.losslessOnly = losslessOnly;
    return config;
}

// The helper takes the next configuration patch and answers the read after it.
void acceptSave(OnboardingHarness& harness, const SafeConfig& config)
{
    // The two replies go in this order because a commit sends the patch and then reads the
    // configuration back. The empty JSON object acknowledges the patch, and the encoded config
    // becomes the model's state.
    harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
}

void goToFinish(SetupCoordinator& coordinator)
{
    // Calls advance() directly, so footer gating such as a disabled Continue during tool setup
    // does not stop it. From welcome in first run this takes five calls; from tools in re-run it
    // takes four. The loop never ends if advance() cannot reach the finish screen.
    while (coordinator.currentScreen() != Screen::finish)
        coordinator.advance();
}

const std::optional<ConfigPatch> patchSent(const OnboardingHarness& harness)
{
    // Returns the patch of the first setConfig request among those sent and skips every other
    // request kind. It gives nullopt when no save went out, which the callers poll for with QTRY.
    for (const Request& request : harness.sentRequests()) {
        if (const auto* setConfig = std::get_if<Request::SetConfig>(&request.value))
            return setConfig->patch;
    }
    return std::nullopt;
}

// The wizard without motion, so that each screen stands in place at once, in
// the application's style, with the font scaled by `fontScale`.
struct StillWizard {
    // Replaces the application's style and font for the object's lifetime. The destructor restores
    // only the font, so the new AppStyle stays in place for the tests that run later.
    // Reduce-motion is set on the window before the scaffold is created as its child, so each
    // screen swaps in without sliding.
    explicit StillWizard(qreal fontScale = 1)
        : savedFont(QApplication::font())
    {
        QApplication::setStyle(new AppStyle);
        QFont font = savedFont;
        // Scales from the saved font rather than the current one. For example, a 10 pt font with
        // fontScale 1.6 becomes 16 pt.
        font.setPointSizeF(savedFont.pointSizeF() * fontScale);
        QApplication::setFont(font);
        // The configuration is loaded before the coordinator exists, so first-run mode starts from
        // the sample values.
        harness.loadConfig(SampleData::sampleConfig());
        GlassResolver policy;
        policy.reduceMotion = true;
        GlassEnvironment::set(&window, policy);
        coordinator = std::make_unique<SetupCoordinator>(Mode::firstRun, harness.model.get());
        wizard = new SetupScaffold(*coordinator, *harness.model, &window);
        window.show();
        wizard->show();
    }
    ~StillWizard() { QApplication::setFont(savedFont); }

    // Looks the page's scroll area up by object name each time, so it reflects whatever the
    // scaffold currently holds.
    QScrollArea* scroll() const { return wizard->findChild<QScrollArea*>(QStringLiteral("screenScroll")); }
    // Lets the scroll area follow the screen's layout.
    void settle() const
    {
        // Runs a fixed three passes with no timers or waiting. Layout work that one pass posts,
        // such as a host resize followed by a scroll-bar range update, is then handled in a later
        // pass.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Declared first so that it is initialised from the current font before the constructor body
    // reads it.
    QFont savedFont;
    OnboardingHarness harness;
    QWidget window;
    std::unique_ptr<SetupCoordinator> coordinator;
    // Owned by window as its child, so it is never deleted through this pointer.
    SetupScaffold* wizard = nullptr;
};

} // namespace

// A Qt Test class whose private slots run as test functions. Each _data slot supplies the rows for
// the slot it is named after.
class SetupScaffoldTest : public QObject {
    Q_OBJECT

private slots:
    void footerFollowsScreenAndMode_data();
    void footerFollowsScreenAndMode();
    void headerOnlyOnMiddleScreens();
    void returnPressesOnlyAnEnabledPrimary();
    void sourceWarning();
    void sourceWarningClosedWithoutAChoice_data();
    void sourceWarningClosedWithoutAChoice();
    void reRunNeverWarns();
    void failedCommitStaysOpenAndSaysWhy();
    void reRunKeepsAStoredFloor();
    void screenChangeSlidesUnlessMotionIsReduced_data();
    void screenChangeSlidesUnlessMotionIsReduced();
    void pageScrollsOnlyAsFarAsItsScreen_data();
    void pageScrollsOnlyAsFarAsItsScreen();
    void scrollBarTrackIsThePage();
    void theToolsScreenKeepsTheKeyboardAndSaysItsState();
    void readyToolsHandTheKeyboardToContinue_data();
    void readyToolsHandTheKeyboardToContinue();
};

void SetupScaffoldTest::footerFollowsScreenAndMode_data()
{
    // Each row gives the mode, how many advance() calls to make from the first screen, and the
    // tool provisioning state to set up, followed by the footer it should produce.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("advances");
    QTest::addColumn<QString>("tools"); // idle, running, ready
    QTest::addColumn<bool>("backShown");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<bool>("skipShown");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<bool>("primaryEnabled");
    QTest::addColumn<QString>("dots");

    // Every middle screen labels its primary button with this word; only welcome and finish use
    // their own text.
    const QString go = QStringLiteral("Continue");
    // First run.
    QTest::newRow("first: welcome") << Mode::firstRun << 0 << "idle" << false << true << false
                                    << "Get Started" << true << "Step 1 of 6";
    // With the tools idle, Continue stays disabled until provisioning reports ready. Back stays
    // enabled.
    QTest::newRow("first: tools idle")
        << Mode::firstRun << 1 << "idle" << true << true << false << go << false << "Step 2 of 6";
    // While the install runs, Back is disabled as well, so the user cannot leave the tools screen
    // mid-install.
    QTest::newRow("first: tools running")
        << Mode::firstRun << 1 << "running" << true << false << false << go << false << "Step 2 of 6";
    QTest::newRow("first: tools ready")
        << Mode::firstRun << 1 << "ready" << true << true << false << go << true << "Step 2 of 6";
    QTest::newRow("first: connect") << Mode::firstRun << 2 << "ready" << true << true << true << go << true
                                    << "Step 3 of 6";
    // Past the tools screen, an install that is still running no longer disables Continue or Back.
    QTest::newRow("first: connect, tools running")
        << Mode::firstRun << 2 << "running" << true << true << true << go << true << "Step 3 of 6";
    QTest::newRow("first: sources") << Mode::firstRun << 3 << "ready" << true << true << true << go << true
                                    << "Step 4 of 6";
    QTest::newRow("first: fine tuning")
        << Mode::firstRun << 4 << "ready" << true << true << true << go << true << "Step 5 of 6";
    QTest::newRow("first: finish") << Mode::firstRun << 5 << "ready" << true << true << false
                                   << "Start Using mivo" << true << "Step 6 of 6";
    // Re-run: no welcome.
    QTest::newRow("re-run: tools running")
        << Mode::reRun << 0 << "running" << false << false << false << go << false << "Step 1 of 5";
    QTest::newRow("re-run: tools ready")
        << Mode::reRun << 0 << "ready" << false << true << false << go << true << "Step 1 of 5";
    QTest::newRow("re-run: connect") << Mode::reRun << 1 << "ready" << true << true << true << go << true
                                     << "Step 2 of 5";
    QTest::newRow("re-run: finish") << Mode::reRun << 4 << "ready" << true << true << false
                                    << "Start Using mivo" << true << "Step 5 of 5";
}

void SetupScaffoldTest::footerFollowsScreenAndMode()
{
    QFETCH(Mode, mode);
    QFETCH(int, advances);
    QFETCH(QString, tools);
    QFETCH(bool, backShown);
    QFETCH(bool, backEnabled);
    QFETCH(bool, skipShown);
    QFETCH(QString, primary);
    QFETCH(bool, primaryEnabled);
    QFETCH(QString, dots);

    OnboardingHarness harness;
    SetupCoordinator coordinator(mode, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    // The screen is reached first and provisioning is set up afterwards, so the footer must react
    // to the store's phase changing, not only to its state at construction.
    for (int step = 0; step < advances; ++step)
        coordinator.advance();

    std::optional<test::TaskProbe<void>> running;
    if (tools == u"ready") {
        provision(harness, true);
    } else if (tools == u"running") {
        // Held replies keep the provision coroutine parked in its running phase until release() is
        // called. The probe holds the unfinished task so the test can wait on it later.
        harness.client->setHoldReplies(true);
        harness.client->enqueue(Method::provisionTools, Outcome::encoded(toolsResult(true)));
        running.emplace(harness.model->toolProvisioning()->provision());
    }

    // isVisibleTo is used because the wizard is never shown, so isVisible() would be false for
    // every button.
    QCOMPARE(button(&wizard, "back")->isVisibleTo(&wizard), backShown);
    QCOMPARE(button(&wizard, "back")->isEnabled(), backEnabled);
    QCOMPARE(button(&wizard, "skip")->isVisibleTo(&wizard), skipShown);
    QCOMPARE(button(&wizard, "primary")->text(), primary);
    QCOMPARE(button(&wizard, "primary")->isEnabled(), primaryEnabled);
    QCOMPARE(dotsText(&wizard), dots);
    // Only the primary button is a default button.
    for (QPushButton* other : wizard.findChildren<QPushButton*>()) {
        if (other != button(&wizard, "primary"))
            QVERIFY2(!other->isDefault() && !other->autoDefault(), qPrintable(other->text()));
    }

    // After release, both buttons must be enabled again. This also holds for the "connect, tools
    // running" row, where they were never disabled.
    if (running) {
        harness.client->release();
        QTRY_VERIFY(running->isDone());
        QVERIFY(button(&wizard, "primary")->isEnabled());
        QVERIFY(button(&wizard, "back")->isEnabled());
    }
}

void SetupScaffoldTest::headerOnlyOnMiddleScreens()
{
    OnboardingHarness harness;
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    // One entry per first-run screen in order, welcome through finish. The empty entries stand for
    // the two screens without a header.
    const QStringList titles { QString(), QStringLiteral("Getting things ready"),
        QStringLiteral("Connect your music"), QStringLiteral("Service setup"),
        QStringLiteral("Quality & downloads"), QString() };
    for (const QString& title : titles) {
        bool shown = false;
        // For an empty entry the check becomes that no visible label has empty text, which is how
        // a missing header shows up.
        for (TextLabel* label : wizard.findChildren<TextLabel*>()) {
            if (label->text() == title && label->isVisibleTo(&wizard))
                shown = true;
        }
        QCOMPARE(shown, !title.isEmpty());
        // Each screen must have a widget in place, including the two without a header.
        QVERIFY(wizard.screenWidget());
        coordinator.advance();
    }
}

void SetupScaffoldTest::returnPressesOnlyAnEnabledPrimary()
{
    OnboardingHarness harness;
    // Replies are held so that the provisioning the tools screen starts stays running while Return
    // is pressed.
    harness.client->setHoldReplies(true);
    harness.client->enqueue(Method::provisionTools, Outcome::encoded(toolsResult(true)));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));

    // Return on welcome presses "Get Started", the only default button, which moves to the tools
    // screen.
    QTest::keyClick(&wizard, Qt::Key_Return);
    QCOMPARE(coordinator.currentScreen(), Screen::prepareTools);
    // The tools screen started the provisioning; until it is done Return does nothing.
    QTRY_COMPARE(harness.model->toolProvisioning()->phase(), ToolProvisioningStore::Phase::running);
    // The primary button is disabled here, so Return must neither advance nor reach any other
    // button.
    QTest::keyClick(&wizard, Qt::Key_Return);
    QCOMPARE(coordinator.currentScreen(), Screen::prepareTools);
    harness.client->release();
    QTRY_COMPARE(harness.model->toolProvisioning()->phase(), ToolProvisioningStore::Phase::ready);
    QTest::keyClick(&wizard, Qt::Key_Return);
    QCOMPARE(coordinator.currentScreen(), Screen::connectMusic);
}

void SetupScaffoldTest::sourceWarning()
{
    OnboardingHarness harness;
    // No source is connected, so committing from the finish screen in first-run mode raises the
    // warning.
    harness.loadConfig(scaffoldConfigWith(false));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    // Shown, as the wizard is: a failed commit then leaves it open.
    harness.model->setOnboardingPresented(true);
    goToFinish(coordinator);

    button(&wizard, "primary")->click();
    SourceWarningWindow* warning = wizard.sourceWarning();
    QVERIFY(warning);
    // The warning is its own window rather than a QMessageBox. The static_cast to QDialog relies
    // on SourceWarningWindow deriving from QDialog.
    QVERIFY(!qobject_cast<QMessageBox*>(static_cast<QDialog*>(warning)));
    QCOMPARE(warning->title()->text(), QStringLiteral("Continue without a playlist source?"));
    QVERIFY(warning->message()->text().contains(u"nothing to sync until you do."));
    QVERIFY(warning->title()->wordWrap() && warning->message()->wordWrap());
    // The two ways on, in this order, the first the default.
    QList<QPushButton*> choices = warning->findChildren<QPushButton*>();
    // findChildren returns creation order, not screen order, so the buttons are sorted by their
    // index in the warning's layout. A button not held directly by that layout gets -1 and would
    // sort first.
    std::sort(choices.begin(), choices.end(), [warning](QPushButton* a, QPushButton* b) {
        return warning->layout()->indexOf(a) < warning->layout()->indexOf(b);
    });
    QCOMPARE(choices.size(), 2);
    QCOMPARE(choices.at(0)->text(), QStringLiteral("Connect a Source"));
    QCOMPARE(choices.at(1)->text(), QStringLiteral("Continue Anyway"));
    QVERIFY(choices.at(0)->isDefault() && !choices.at(1)->isDefault() && !choices.at(1)->autoDefault());
    // Showing the warning sends nothing; saving waits for a choice.
    QVERIFY(harness.client->sent().isEmpty());
    warning->connectSourceButton()->click();
    QCOMPARE(coordinator.currentScreen(), Screen::connectMusic);
    // The dots confirm the connect screen of first run, not only the coordinator's state.
    QCOMPARE(dotsText(&wizard), QStringLiteral("Step 3 of 6"));
    // The window may go away only after the event loop runs, so its absence is polled.
    QTRY_VERIFY(!wizard.sourceWarning());

    // Back at the end, going on anyway saves; the save fails, and the next
    // attempt asks no more.
    goToFinish(coordinator);
    button(&wizard, "primary")->click();
    QVERIFY(wizard.sourceWarning());
    // The error reply is queued before the click because "Continue Anyway" sends the save
    // immediately.
    harness.client->enqueue(
        Method::setConfig, Outcome::engineError("bad_config", "The folder is not writable."));
    coordinator.setOutputDir(QStringLiteral("~/Crates"));
    wizard.sourceWarning()->continueAnywayButton()->click();
    QTRY_VERIFY(coordinator.lastError().has_value());
    // The dismissal outlives the failed save. This is why the next click on the primary button
    // commits without asking again.
    QVERIFY(coordinator.dismissedSourceWarning());
    QTRY_VERIFY(!wizard.sourceWarning());

    acceptSave(harness, scaffoldConfigWith(false));
    // Marked as presented again so that the successful commit's clearing of the flag can be
    // observed.
    harness.model->setOnboardingPresented(true);
    button(&wizard, "primary")->click();
    QVERIFY(!wizard.sourceWarning());
    // A successful commit closes onboarding and clears the error left by the earlier failure.
    QTRY_VERIFY(!harness.model->isOnboardingPresented());
    QCOMPARE(coordinator.lastError(), std::nullopt);
}

void SetupScaffoldTest::sourceWarningClosedWithoutAChoice_data()
{
    QTest::addColumn<bool>("escape"); // else the title bar's close button
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

// Closed without a choice, the source-warning window leaves the wizard on its
// finish screen with nothing saved, and the next attempt asks again.
void SetupScaffoldTest::sourceWarningClosedWithoutAChoice()
{
    // Selects how the warning is dismissed, from the data rows above.
    QFETCH(bool, escape);
    OnboardingHarness harness;
    harness.loadConfig(scaffoldConfigWith(false));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    harness.model->setOnboardingPresented(true);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    goToFinish(coordinator);
    // Set before the commit attempt, so the assertions below show that the window's closing kept
    // even this change unsent.
    coordinator.setOutputDir(QStringLiteral("~/Crates"));

    button(&wizard, "primary")->click();
    // A QPointer turns null when the window object is deleted, so the test can tell deletion apart
    // from merely being hidden.
    const QPointer<SourceWarningWindow> warning = wizard.sourceWarning();
    QVERIFY(warning);
    QVERIFY(QTest::qWaitForWindowExposed(warning));
    // Parented to the wizard and modal, so it blocks the wizard until it is closed.
    QCOMPARE(warning->parentWidget(), &wizard);
    QVERIFY(warning->isModal());
    if (escape)
        QTest::keyClick(warning, Qt::Key_Escape);
    else
        QVERIFY(warning->close());
    // Requires the window to be deleted, not just hidden, once it is closed.
    QTRY_VERIFY(!warning);
    QVERIFY(!wizard.sourceWarning());
    QCOMPARE(coordinator.currentScreen(), Screen::finish);
    // Neither choice was recorded and no commit started, so the next click on the primary button
    // must show the warning again.
    QVERIFY(!coordinator.dismissedSourceWarning());
    QVERIFY(!coordinator.isCommitting());
    QVERIFY(harness.client->sent().isEmpty());
    QVERIFY(wizard.isVisible() && harness.model->isOnboardingPresented());

    button(&wizard, "primary")->click();
    QVERIFY(wizard.sourceWarning());
    // Return takes the default: back to the connect screen.
    QTest::keyClick(wizard.sourceWarning(), Qt::Key_Return);
    QCOMPARE(coordinator.currentScreen(), Screen::connectMusic);
}

void SetupScaffoldTest::reRunNeverWarns()
{
    OnboardingHarness harness;
    // No source is connected, yet re-run mode saves straight away without the warning.
    harness.loadConfig(scaffoldConfigWith(false));
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    goToFinish(coordinator);
    // Both replies are queued before the click because the commit sends at once.
    acceptSave(harness, scaffoldConfigWith(false));
    harness.model->setOnboardingPresented(true);
    button(&wizard, "primary")->click();
    QVERIFY(!wizard.sourceWarning());
    QTRY_VERIFY(!harness.model->isOnboardingPresented());
}

void SetupScaffoldTest::failedCommitStaysOpenAndSaysWhy()
{
    OnboardingHarness harness;
    // A source is connected, so the click commits directly without the warning getting in the way.
    harness.loadConfig(scaffoldConfigWith(true));
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    harness.model->setOnboardingPresented(true);
    goToFinish(coordinator);
    // In re-run mode the finish screen is a FinishScreen, whose error label starts out hidden.
    auto* finish = qobject_cast<FinishScreen*>(wizard.screenWidget());
    QVERIFY(finish);
    QVERIFY(!finish->errorText()->isVisibleTo(&wizard));

    coordinator.setOutputDir(QStringLiteral("/mnt/readonly"));
    // Held replies keep the commit in flight so the locked footer can be inspected.
    harness.client->setHoldReplies(true);
    harness.client->enqueue(
        Method::setConfig, Outcome::engineError("bad_config", "The folder is not writable."));
    button(&wizard, "primary")->click();
    // The commit flag is set synchronously by the click, before any reply arrives.
    QVERIFY(coordinator.isCommitting());
    // While the commit runs nothing can start another one or change a choice
    // that would then not be saved: not Back, not the folder's button.
    for (const char* name : { "primary", "back", "changeFolder" })
        QVERIFY2(!button(&wizard, name)->isEnabled(), name);
    harness.client->release();
    QTRY_VERIFY(!coordinator.isCommitting());

    // A failed save leaves the wizard presented and re-enables the controls so the user can change
    // the folder and retry.
    QVERIFY(harness.model->isOnboardingPresented());
    for (const char* name : { "primary", "back", "changeFolder" })
        QVERIFY2(button(&wizard, name)->isEnabled(), name);
    QVERIFY(finish->errorText()->isVisibleTo(&wizard));
    QCOMPARE(finish->errorText()->text(), QStringLiteral("The folder is not writable."));
}

void SetupScaffoldTest::reRunKeepsAStoredFloor()
{
    OnboardingHarness harness;
    // The stored configuration has a FLAC floor with lossless-only set. The walk through the
    // screens must leave both untouched.
    harness.loadConfig(scaffoldConfigWith(true, QualityFloor::flac, true));
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    // Provisioning is done first so that the tools screen's primary button is enabled for the
    // clicks below.
    provision(harness, true);
    // Clears earlier traffic so that patchSent only sees the commit.
    harness.client->clearSent();
    // Through every screen with the footer's buttons.
    for (const char* name : { "primary", "skip", "primary", "primary" })
        button(&wizard, name)->click();
    QCOMPARE(coordinator.currentScreen(), Screen::finish);
    // Only the folder changed: the patch says nothing of quality.
    coordinator.setOutputDir(QStringLiteral("~/Crates"));
    acceptSave(harness, scaffoldConfigWith(true));
    button(&wizard, "primary")->click();
    QTRY_VERIFY(patchSent(harness).has_value());
    // A default patch with only the folder set. Equality proves the quality fields stayed unset
    // rather than being rewritten with the stored floor.
    ConfigPatch folderOnly;
    folderOnly.outputDir = QStringLiteral("~/Crates");
    QCOMPARE(*patchSent(harness), folderOnly);
}

void SetupScaffoldTest::screenChangeSlidesUnlessMotionIsReduced_data()
{
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("motion") << false;
    QTest::newRow("reduced motion") << true;
}

void SetupScaffoldTest::screenChangeSlidesUnlessMotionIsReduced()
{
    QFETCH(bool, reduceMotion);
    OnboardingHarness harness;
    QWidget window;
    GlassResolver policy;
    // The policy is set on the parent window before the scaffold is created inside it.
    policy.reduceMotion = reduceMotion;
    GlassEnvironment::set(&window, policy);
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    auto* wizard = new SetupScaffold(coordinator, *harness.model, &window);
    window.show();
    wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(wizard));

    // Guarded, because the welcome screen is deleted once it has left.
    const QPointer<QWidget> welcome = wizard->screenWidget();
    coordinator.advance();
    QVERIFY(wizard->screenWidget() != welcome);
    // Without motion the old screen is gone at once; with it, once it has slid out.
    QCOMPARE(welcome.isNull(), reduceMotion);
    QTRY_VERIFY(welcome.isNull());
    // Polls until the new screen rests at the left content margin of its parent's layout, meaning
    // any slide has finished.
    QTRY_COMPARE(wizard->screenWidget()->pos().x(),
        wizard->screenWidget()->parentWidget()->layout()->contentsMargins().left());
}

void SetupScaffoldTest::pageScrollsOnlyAsFarAsItsScreen_data()
{
    QTest::addColumn<qreal>("fontScale");
    QTest::newRow("every screen fits") << 1.0;
    QTest::newRow("large text: some overflow") << 1.6;
}

// A screen that fits the page shows no scroll bar and the wheel does not move
// it; one taller than the page scrolls exactly to its last line. (The page once
// took the screen's height at its narrowest width, where every text wraps, and
// scrolled "Service setup" into empty space while cutting its top card.)
void SetupScaffoldTest::pageScrollsOnlyAsFarAsItsScreen()
{
    // Each row runs the whole walk with a fresh wizard at one text size.
    QFETCH(qreal, fontScale);
    StillWizard still(fontScale);
    QVERIFY(QTest::qWaitForWindowExposed(still.wizard));
    QScrollArea* scroll = still.scroll();
    QScrollBar* bar = scroll->verticalScrollBar();
    int overflowing = 0;
    // At most six steps, one per first-run screen; the walk stops once the finish screen has been
    // checked.
    for (int step = 0; step < 6; ++step) {
        still.settle();
        const Screen screen = still.coordinator->currentScreen();
        // Used in the failure messages to name the screen by its enum value.
        const QString where = QStringLiteral("screen %1").arg(int(screen));
        QWidget* host = scroll->widget();
        const int page = scroll->viewport()->height();
        // Measures at the scroll area's full width, before any bar takes space. A host taller than
        // the viewport at that width counts as overflowing.
        const bool fits = host->heightForWidth(scroll->width()) <= page;
        if (fontScale == 1.0 && screen == Screen::downloadSources)
            QVERIFY2(fits, "the service setup screen fits the page at the usual text size");
        if (fits) {
            QVERIFY2(!bar->isVisible(), qPrintable(where));
            QCOMPARE(bar->maximum(), 0);
            // Two notches downward (−240, at 120 per notch) are sent straight to the viewport. A
            // page that fits must not move.
            QWheelEvent wheel(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(scroll->viewport(), &wheel);
            QCOMPARE(bar->value(), 0);
            // A fitting host is stretched to exactly the page height instead of its natural one.
            QCOMPARE(host->height(), page);
        } else {
            ++overflowing;
            QVERIFY2(bar->isVisible(), qPrintable(where));
            // An overflowing host is measured at the viewport's width, which the visible bar has
            // already narrowed.
            QCOMPARE(host->height(), host->heightForWidth(scroll->viewport()->width()));
            // Scrolling stops at the last line. For example, a host 900 high on a 600 page gives a
            // maximum of 300.
            QCOMPARE(bar->maximum(), host->height() - page);
        }
        if (screen == Screen::finish)
            break;
        still.coordinator->advance();
    }
    // At the usual size nothing may overflow; at 1.6 at least one screen must overflow, or the
    // overflow branch went untested.
    QCOMPARE(overflowing > 0, fontScale > 1);
}

// The scroll bar lies on the page: the column of its track has the colour of
// the page beside it, light and dark.
void SetupScaffoldTest::scrollBarTrackIsThePage()
{
    // Each pass builds a fresh wizard so that the palette change applies from the start.
    for (const bool dark : { false, true }) {
        // Large text makes the service setup screen overflow, so the bar is shown.
        StillWizard still(1.6);
        QApplication::setPalette(dark ? PreviewPalettes::dark() : PreviewPalettes::light());
        QVERIFY(QTest::qWaitForWindowExposed(still.wizard));
        while (still.coordinator->currentScreen() != Screen::downloadSources)
            still.coordinator->advance();
        still.settle();
        QScrollArea* scroll = still.scroll();
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        const QImage image = still.wizard->grab().toImage();
        // Near the bottom of the page, below the handle, and in the page's left margin.
        const QPoint track = bar->mapTo(still.wizard, QPoint(bar->width() / 2, bar->height() - 4));
        const QPoint margin = scroll->mapTo(still.wizard, QPoint(4, bar->height() - 4));
        // Compares the #rrggbb names, so alpha differences are ignored.
        QCOMPARE(QColor(image.pixel(track)).name(), QColor(image.pixel(margin)).name());
    }
    // Leaves the light palette set for the tests that follow, not whatever palette was set before.
    QApplication::setPalette(PreviewPalettes::light());
}

// Walked by the keyboard alone: "Get Started" leaves the keyboard on the tool
// rows (not on Back, which is off while the tools install), each row says its
// tool's state, a failure hands the keyboard to "Try Again", which says what to
// do, and "Try Again" hands it back to the rows, so a second Space does not go
// back a screen. Once the tools are ready, Continue has it.
void SetupScaffoldTest::theToolsScreenKeepsTheKeyboardAndSaysItsState()
{
    OnboardingHarness harness;
    harness.client->setHoldReplies(true);
    // A failing result, held back, so the running state can be observed before the failure
    // arrives.
    harness.client->enqueue(Method::provisionTools, Outcome::encoded(toolsResult(false)));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    wizard.show();
    wizard.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    // Focus is read each time from the application, not from the wizard. The name lambda gives a
    // readable failure message.
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto focusedName = [&] { return focused() ? focused()->objectName() : QStringLiteral("nothing"); };
    QPushButton* primary = button(&wizard, "primary");
    // An active wizard on welcome starts with the keyboard on the primary button.
    QCOMPARE(focused(), primary);

    // Space activates the focused "Get Started" button, the keyboard-only path into the tools
    // screen.
    QTest::keyClick(primary, Qt::Key_Space);
    QCOMPARE(coordinator.currentScreen(), Screen::prepareTools);
    ToolProvisioningStore* store = harness.model->toolProvisioning();
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::running);
    auto* tools = wizard.findChild<QListView*>(QStringLiteral("toolList"));
    QVERIFY(tools);
    QTRY_VERIFY2(focused() == tools, qPrintable(focusedName()));
    QVERIFY(!button(&wizard, "back")->isEnabled());

    const test::AccessibleTree tree(&wizard);
    // Searches the accessibility tree for a list named "Tools", the way a screen reader would meet
    // it.
    QAccessibleInterface* list = tree.find(QAccessible::List, QStringLiteral("Tools"));
    QVERIFY(list);
    // One row per tool, two in all. The first row's description tracks the install phase.
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("yt-dlp"));
    QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("Downloading"));
    QVERIFY(list->child(0)->state().focused);

    harness.client->release();
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::failed);
    QPushButton* tryAgain = button(&wizard, "tryAgain");
    QTRY_VERIFY2(focused() == tryAgain, qPrintable(focusedName()));
    QVERIFY2(tryAgain->accessibleDescription().contains(QStringLiteral("then try again.")),
        qPrintable(tryAgain->accessibleDescription()));
    // The second row reports the failure, while focus has moved on to "Try Again".
    QCOMPARE(list->child(1)->text(QAccessible::Description), QStringLiteral("Couldn't install"));

    // The success reply is queued before the retry is pressed, and it stays held.
    harness.client->enqueue(Method::provisionTools, Outcome::encoded(toolsResult(true)));
    QTest::keyClick(tryAgain, Qt::Key_Space);
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::running);
    QVERIFY2(focused() == tools, qPrintable(focusedName()));
    // Space on the list must not reach Back or any footer button, so the screen stays put.
    QTest::keyClick(focused(), Qt::Key_Space);
    QCOMPARE(coordinator.currentScreen(), Screen::prepareTools);

    harness.client->release();
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::ready);
    // The row's description switches to the ready wording once the store is ready.
    QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("Installed, Ready"));
    QTRY_VERIFY2(focused() == primary, qPrintable(focusedName()));
    // The ring shows because the focus arrived by keyboard.
    QVERIFY(FocusRing::shows(primary));
}

void SetupScaffoldTest::readyToolsHandTheKeyboardToContinue_data()
{
    QTest::addColumn<bool>("byKey"); // else the rows were clicked
    QTest::newRow("rows reached by Tab") << true;
    QTest::newRow("rows clicked") << false;
}

// With the keyboard on the tool rows, the tools becoming ready hand it on to
// Continue, the next thing to do, without Back between; its ring shows as the
// rows' did.
void SetupScaffoldTest::readyToolsHandTheKeyboardToContinue()
{
    QFETCH(bool, byKey);
    OnboardingHarness harness;
    harness.client->setHoldReplies(true);
    harness.client->enqueue(Method::provisionTools, Outcome::encoded(toolsResult(true)));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    // Advanced before the scaffold exists, so it opens directly on the tools screen and starts the
    // held provisioning.
    coordinator.advance();
    SetupScaffold wizard(coordinator, *harness.model);
    wizard.show();
    wizard.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    ToolProvisioningStore* store = harness.model->toolProvisioning();
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::running);
    auto* tools = wizard.findChild<QListView*>(QStringLiteral("toolList"));
    // As Tab, or a click in the application (which puts the rings away), gives it.
    FocusRing::giveFocus(tools, byKey ? Qt::TabFocusReason : Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), tools);
    QCOMPARE(FocusRing::shows(tools), byKey);

    harness.client->release();
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::ready);
    QPushButton* primary = button(&wizard, "primary");
    // Readiness moves the focus to Continue, and the ring's visibility follows the way the rows
    // got it.
    QTRY_COMPARE(QApplication::focusWidget(), primary);
    QCOMPARE(FocusRing::shows(primary), byKey);
    // Back is one Backtab away, and Return goes on.
    QTest::keyClick(primary, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), button(&wizard, "back"));
    // Tab returns to the primary button, and Return presses it, leaving the tools screen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(coordinator.currentScreen(), Screen::connectMusic);
}

// The moc file is included after this because the Q_OBJECT class is declared in this source file
// rather than in a header.
MIVO_TEST_WIDGETS(SetupScaffoldTest)
#include "tst_setupscaffold.moc"
