/*
 * Tests the wizard's screens one at a time, each built straight from an OnboardingHarness and a
 * SetupCoordinator without the scaffold around them. A case loads a configuration through the
 * harness's scripted helper client and builds a screen. It finds the screen's parts by object name
 * with child and shown, presses or types into them, and checks what the coordinator holds, what
 * the screen shows and what was sent to the helper. Several cases load a second configuration
 * after building the screen to prove it follows the model live. The tool-row cases call
 * ToolProgressRow's static functions directly, and the welcome-emblem cases set reduce motion
 * through GlassEnvironment on a plain window.
 */
#include "App/AppModel.h"
#include "Services/AppleMusicAuthService.h"
#include "State/ToolProvisioningStore.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/SourceLogo.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Support/SampleData.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Views/DisclosurePanel.h"
#include "Views/Onboarding/ConnectMusicScreen.h"
#include "Views/Onboarding/DownloadSourcesScreen.h"
#include "Views/Onboarding/FineTuningScreen.h"
#include "Views/Onboarding/FinishScreen.h"
#include "Views/Onboarding/PrepareToolsScreen.h"
#include "Views/Onboarding/QualityOption.h"
#include "Views/Onboarding/SourceRow.h"
#include "Views/Onboarding/ToolProgressRow.h"
#include "Views/Onboarding/UnreadSettingsNotice.h"
#include "Views/Onboarding/WelcomeHero.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace mivo;
using mivo::test::OnboardingHarness;
using Outcome = mivo::test::ScriptedHelperClient::Outcome;
using Mode = SetupCoordinator::Mode;
using Status = AppleMusicLocalAccess::Status;

namespace {

// An Apple Music framework that exists but never grants anything.
class PresentMusicKit : public MusicKit {
public:
    // Answers every authorization request with denied, at once.
    QCoro::Task<AuthorizationStatus> requestAuthorization() override
    {
        co_return AuthorizationStatus::denied;
    }
    // Returns an empty token for any request.
    QCoro::Task<QString> userToken(QString, bool) override { co_return QString(); }
};

// Finds a descendant by type and object name, or null. T defaults to QWidget, so a plain
// child(root, name) is enough for visibility and enabled checks.
template <class T = QWidget> T* child(QWidget* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

// isVisibleTo asks whether the widget would show whenever root shows, so screens that are never
// shown can still be checked. A missing widget counts as not shown.
bool shown(QWidget* root, const char* name)
{
    QWidget* widget = child(root, name);
    return widget && widget->isVisibleTo(root);
}

// The connect screen's Apple Music sign-in: one this system offers, or the
// process-wide one, which it does not.
struct AppleSignIn {
    // With available true, the screen gets the service built on PresentMusicKit; otherwise it gets
    // the shared one, which the data rows treat as sign-in not offered.
    ConnectMusicScreen::Services services(bool available)
    {
        ConnectMusicScreen::Services services;
        services.appleMusic = available ? &present : &AppleMusicAuthService::shared();
        return services;
    }

    // Owned by AppleSignIn; every case declares signIn before the screen, so this service outlives
    // the screen that holds a pointer to it.
    AppleMusicAuthService present { std::make_shared<PresentMusicKit>(),
        QUrl(QStringLiteral("http://127.0.0.1:9/")) };
};

// The sample configuration with the two playlist connections set as given.
SafeConfig wizardConfigWith(bool appleMusic, bool spotify)
{
    SafeConfig config = SampleData::sampleConfig();
    config.appleMusicConnected = appleMusic;
    config.spotifyConnected = spotify;
    return config;
}

} // namespace

class WizardScreensTest : public QObject {
    Q_OBJECT

private slots:
    void connectControlsFollowWhatThisSystemHas_data();
    void connectControlsFollowWhatThisSystemHas();
    void appleRowFollowsTheConnection_data();
    void appleRowFollowsTheConnection();
    void spotifyConnectShowsProgressThenConnected();
    void matchingChoicesGoToTheCoordinator();
    void enabledSourcesKeepTheStoredOrder();
    void unreadRowsAreOfferedOnceReadAgain_data();
    void unreadRowsAreOfferedOnceReadAgain();
    void soundcloudTokenFieldFollowsItsSwitch();
    void fieldsUnderASwitchFold_data();
    void fieldsUnderASwitchFold();
    void folderChooserReplacesTheFolder_data();
    void folderChooserReplacesTheFolder();
    void folderChooserOpensAtTheFolder_data();
    void folderChooserOpensAtTheFolder();
    void qualityOptionsAreOneRadioGroup();
    void recap_data();
    void recap();
    void toolRowDetail_data();
    void toolRowDetail();
    void toolScreenFollowsTheStore();
    void welcomeHeroPulsesOnlyInSight_data();
    void welcomeHeroPulsesOnlyInSight();
    void welcomeHeroFollowsALiveChangeOfMotion();
};

// Rows: with nothing available, none of the three controls shows. With both available and consent
// undecided, appleConnect and allowAccess show. A denial swaps allowAccess for
// openAutomationSettings. Connected where sign-in is not offered shows appleConnected. Connected
// and authorized shows none of the three.
void WizardScreensTest::connectControlsFollowWhatThisSystemHas_data()
{
    QTest::addColumn<bool>("cloudAvailable");
    QTest::addColumn<bool>("localAvailable");
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("appleConnected");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");

    const QStringList none;
    QTest::newRow("this system: nothing to press")
        << false << false << Status::undetermined << false << none
        << QStringList { "appleConnect", "allowAccess", "openAutomationSettings" };
    QTest::newRow("both available, nothing decided")
        << true << true << Status::undetermined << false << QStringList { "appleConnect", "allowAccess" }
        << QStringList { "openAutomationSettings" };
    QTest::newRow("consent denied") << true << true << Status::denied << false
                                    << QStringList { "appleConnect", "openAutomationSettings" }
                                    << QStringList { "allowAccess" };
    QTest::newRow("connected where sign-in is not offered")
        << false << false << Status::undetermined << true << QStringList { "appleConnected" }
        << QStringList { "appleConnect", "allowAccess", "openAutomationSettings" };
    QTest::newRow("connected and authorized")
        << true << true << Status::authorized << true << none
        << QStringList { "appleConnect", "allowAccess", "openAutomationSettings" };
}

void WizardScreensTest::connectControlsFollowWhatThisSystemHas()
{
    QFETCH(bool, cloudAvailable);
    QFETCH(bool, localAvailable);
    QFETCH(Status, status);
    QFETCH(bool, appleConnected);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);

    OnboardingHarness harness(true, status, localAvailable);
    harness.loadConfig(wizardConfigWith(appleConnected, false));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    AppleSignIn signIn;
    ConnectMusicScreen screen(*harness.model, coordinator, signIn.services(cloudAvailable));

    for (const QString& name : visible)
        QVERIFY2(shown(&screen, qPrintable(name)), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(!shown(&screen, qPrintable(name)), qPrintable(name));
    // A source this system lacks says so and is not offered, unless it is
    // connected already.
    const bool cloudLive = cloudAvailable || appleConnected;
    // Example: the row "connected where sign-in is not offered" has cloudAvailable false but
    // appleConnected true, so cloudLive is true; the cloud text must not say "not available" and
    // the cloud row stays enabled.
    QCOMPARE(child<TextLabel>(&screen, "appleCloudText")->text().contains(u"not available on this system"),
        !cloudLive);
    QCOMPARE(child<TextLabel>(&screen, "appleLocalText")->text().contains(u"not available on this system"),
        !localAvailable);
    QCOMPARE(child(&screen, "appleCloudRow")->isEnabled(), cloudLive);
    QCOMPARE(child(&screen, "appleLocalRow")->isEnabled(), localAvailable);
    // Building and reading the screen must send nothing to the helper.
    QVERIFY(harness.client->sent().isEmpty());
}

// A sign-in that is not offered keeps its explanation as the idle text and draws the logo without
// the brand chip.
void WizardScreensTest::appleRowFollowsTheConnection_data()
{
    QTest::addColumn<bool>("cloudAvailable");
    QTest::addColumn<QString>("idleText");
    QTest::addColumn<bool>("idleChipInColour");

    QTest::newRow("sign-in offered") << true
                                     << "Sign in to read your Apple Music Cloud library and playlists."
                                     << true;
    QTest::newRow("sign-in not offered here")
        << false << "Apple Music sign-in is not available on this system." << false;
}

// The Apple Music row's text, logo and control follow the connection each
// time the configuration says otherwise, not only as the screen was built.
void WizardScreensTest::appleRowFollowsTheConnection()
{
    QFETCH(bool, cloudAvailable);
    QFETCH(QString, idleText);
    QFETCH(bool, idleChipInColour);

    OnboardingHarness harness;
    harness.loadConfig(wizardConfigWith(false, false));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    AppleSignIn signIn;
    ConnectMusicScreen screen(*harness.model, coordinator, signIn.services(cloudAvailable));
    auto* text = child<TextLabel>(&screen, "appleCloudText");
    auto* icon = child<SourceLogo>(&screen, "appleIcon");
    QVERIFY(text && icon);
    // True when the logo carries the Apple brand chip.
    const auto inColour = [icon] { return icon->look().brandChip == std::optional(Tokens::Source::apple()); };

    // Two rounds. The second starts after a disconnect, so it proves the idle state returns and
    // was not only right when the screen was built.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(text->text(), idleText);
        QCOMPARE(inColour(), idleChipInColour);
        QVERIFY(!shown(&screen, "appleConnected"));
        QCOMPARE(shown(&screen, "appleConnect"), cloudAvailable);

        // Loading a connected configuration must change text, logo and controls on the existing
        // screen.
        harness.loadConfig(wizardConfigWith(true, false));
        QCOMPARE(text->text(), QStringLiteral("mivo reads your Apple Music Cloud library and playlists."));
        QVERIFY(inColour());
        QVERIFY(shown(&screen, "appleConnected"));
        QVERIFY(!shown(&screen, "appleConnect"));
        QVERIFY(child(&screen, "appleCloudRow")->isEnabled());

        // Disconnected in Settings: back as it was.
        harness.loadConfig(wizardConfigWith(false, false));
    }
}

void WizardScreensTest::spotifyConnectShowsProgressThenConnected()
{
    OnboardingHarness harness;
    harness.loadConfig(wizardConfigWith(false, false));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    ConnectMusicScreen screen(*harness.model, coordinator);
    QCOMPARE(child<TextLabel>(&screen, "spotifyText")->text(),
        QStringLiteral("Authorize mivo in your browser to read your Spotify playlists."));

    // Replies are held so the screen can be read mid-connect. One answer is queued for each of
    // connectSpotify, getConfig and listPlaylists; the configuration now reports Spotify
    // connected.
    harness.client->setHoldReplies(true);
    harness.client->enqueue(Method::connectSpotify, Outcome::result("{}"));
    harness.client->enqueue(
        Method::getConfig, Outcome::encoded(ConfigResult { wizardConfigWith(false, true) }));
    harness.client->enqueue(Method::listPlaylists, Outcome::result(R"({"playlists":[]})"));
    child<QPushButton>(&screen, "spotifyConnect")->click();
    QVERIFY(screen.isConnectingSpotify());
    QCOMPARE(child<TextLabel>(&screen, "spotifyText")->text(), QStringLiteral("Connecting in your browser…"));
    QVERIFY(!shown(&screen, "spotifyConnect"));

    // Stops holding and delivers the queued replies; QTRY then waits for the connect to finish.
    harness.client->setHoldReplies(false);
    harness.client->release();
    QTRY_VERIFY(!screen.isConnectingSpotify());
    // The first request sent must have been connectSpotify, before any read.
    QCOMPARE(harness.client->sentMethods().first(), Method::connectSpotify);
    QVERIFY(harness.model->settings()->config()->spotifyConnected);
    QVERIFY(!shown(&screen, "spotifyConnect"));
    QCOMPARE(child<TextLabel>(&screen, "spotifyText")->text(),
        QStringLiteral("mivo reads your Spotify playlists."));
}

void WizardScreensTest::matchingChoicesGoToTheCoordinator()
{
    OnboardingHarness harness;
    SafeConfig config = SampleData::sampleConfig();
    // Matching is off, so the key field starts hidden.
    config.identity = { false, false };
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    ConnectMusicScreen screen(*harness.model, coordinator);
    QVERIFY(!shown(&screen, "acoustidKey"));

    // The switch writes straight into the coordinator; the field and the strict box appear under
    // it.
    child<SwitchButton>(&screen, "matchingSwitch")->click();
    QVERIFY(coordinator.identityEnabled());
    QVERIFY(shown(&screen, "acoustidKey") && shown(&screen, "strictMatching"));
    child<QCheckBox>(&screen, "strictMatching")->click();
    QTest::keyClicks(child<QLineEdit>(&screen, "acoustidKey"), QStringLiteral("key-1"));
    QVERIFY(coordinator.identityStrict());
    QCOMPARE(coordinator.acoustidKey(), QStringLiteral("key-1"));
    // The key is typed into a password field, so it is not shown on screen.
    QCOMPARE(child<QLineEdit>(&screen, "acoustidKey")->echoMode(), QLineEdit::Password);

    // Off hides the details but keeps them.
    child<SwitchButton>(&screen, "matchingSwitch")->click();
    QVERIFY(!shown(&screen, "acoustidKey"));
    QCOMPARE(coordinator.acoustidKey(), QStringLiteral("key-1"));
    // None of these choices reached the helper; only the coordinator holds them.
    QVERIFY(harness.client->sent().isEmpty());
}

void WizardScreensTest::unreadRowsAreOfferedOnceReadAgain_data()
{
    // false covers the download sources screen, true the connect-music screen's matching switch.
    QTest::addColumn<bool>("matching"); // the connect-music screen, else the download sources

    QTest::newRow("download sources") << false;
    QTest::newRow("matching") << true;
}

// After a failed read, the rows of a list or record the wizard could not read
// say "As stored" and offer nothing to change, with the reason above them;
// Try Again reads again, and once the configuration is there they show it
// and can be changed.
void WizardScreensTest::unreadRowsAreOfferedOnceReadAgain()
{
    QFETCH(bool, matching);
    OnboardingHarness harness;
    // Two engine errors are queued for getConfig. The refresh below ends in failure, so the
    // screens are built with no configuration read.
    harness.client->enqueue(Method::getConfig,
        { Outcome::engineError(QStringLiteral("internal"), QStringLiteral("disk on fire")),
            Outcome::engineError(QStringLiteral("internal"), QStringLiteral("disk on fire")) });
    QCoro::waitFor(harness.model->settings()->refresh());
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    std::unique_ptr<QWidget> screen;
    if (matching)
        screen = std::make_unique<ConnectMusicScreen>(*harness.model, coordinator);
    else
        screen = std::make_unique<DownloadSourcesScreen>(coordinator);
    auto* notice = screen->findChild<UnreadSettingsNotice*>();
    QVERIFY(notice && notice->isVisibleTo(screen.get()));
    // The notice's text ends with the engine's message on a line of its own.
    QVERIFY(notice->text()->text().endsWith(QStringLiteral("\ndisk on fire")));
    // Per row: 1 while it says "As stored" in place of its switch, 0 while it
    // offers the switch, -1 for anything in between.
    const auto asStoredRows = [&] {
        QList<int> rows;
        // Example: switch hidden and "As stored" shown gives 1; both shown or both hidden gives
        // -1.
        const auto state = [](bool switchShown, bool asStoredShown) {
            return switchShown == asStoredShown ? -1 : int(asStoredShown);
        };
        if (matching) {
            rows << state(shown(screen.get(), "matchingSwitch"), shown(screen.get(), "matchingAsStored"));
        } else {
            for (SourceRow* row : static_cast<DownloadSourcesScreen*>(screen.get())->rows())
                rows << state(row->toggle()->isVisibleTo(screen.get()), shown(row, "asStored"));
        }
        return rows;
    };
    // One row on the connect screen (the matching switch) and four on the sources screen, all as
    // stored at first.
    QCOMPARE(asStoredRows(), QList<int>(matching ? 1 : 4, 1));

    SafeConfig config = SampleData::sampleConfig();
    config.sources = { SourceId::bandcamp };
    config.identity = { true, false };
    // The sent list is cleared, so only the read started by Try Again is counted below.
    harness.client->clearSent();
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
    notice->tryAgainButton()->click();
    // Waits until the coordinator has the configuration that the Try Again read brought.
    QTRY_VERIFY(coordinator.hasStoredSettings());
    QCOMPARE(harness.client->sentMethods(), QList { Method::getConfig });
    QVERIFY(!notice->isVisibleTo(screen.get()));
    // Every row now offers its switch and none says "As stored".
    QCOMPARE(asStoredRows(), QList<int>(matching ? 1 : 4, 0));
    if (matching) {
        QVERIFY(child<SwitchButton>(screen.get(), "matchingSwitch")->isChecked());
        child<SwitchButton>(screen.get(), "matchingSwitch")->click();
        QVERIFY(!coordinator.identityEnabled());
    } else {
        const QList<SourceRow*> rows = static_cast<DownloadSourcesScreen*>(screen.get())->rows();
        // With sources set to { bandcamp }, row 1 is on. Switching row 0 on adds soulseek after
        // it.
        QVERIFY(rows.at(1)->toggle()->isChecked());
        rows.at(0)->toggle()->click();
        QCOMPARE(coordinator.selectedSources(), (QList { SourceId::bandcamp, SourceId::soulseek }));
    }
}

// The stored order is the search priority set in Settings: switching sources
// in the wizard keeps it, and a source switched on joins the end.
void WizardScreensTest::enabledSourcesKeepTheStoredOrder()
{
    OnboardingHarness harness;
    SafeConfig config = SampleData::sampleConfig();
    config.sources = { SourceId::youtube, SourceId::soulseek };
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    DownloadSourcesScreen screen(coordinator);
    // One row per source: soulseek, bandcamp, soundcloud, youtube.
    QCOMPARE(screen.rows().size(), 4);

    // Stored order is youtube, soulseek; bandcamp, newly on, joins the end.
    screen.rows().at(1)->toggle()->click(); // Bandcamp
    QCOMPARE(coordinator.selectedSources(),
        (QList<SourceId> { SourceId::youtube, SourceId::soulseek, SourceId::bandcamp }));
    // Switches every checked row off, leaving nothing selected.
    for (SourceRow* row : screen.rows()) {
        if (row->toggle()->isChecked())
            row->toggle()->click();
    }
    QCOMPARE(coordinator.selectedSources(), QList<SourceId>());
    // Switched on as youtube, soundcloud, soulseek, yet the result is youtube, soulseek,
    // soundcloud. The two stored sources keep the stored order, and soundcloud, not stored, goes
    // last.
    screen.rows().at(3)->toggle()->click(); // YouTube
    screen.rows().at(2)->toggle()->click(); // SoundCloud
    screen.rows().at(0)->toggle()->click(); // Soulseek
    QCOMPARE(coordinator.selectedSources(),
        (QList<SourceId> { SourceId::youtube, SourceId::soulseek, SourceId::soundcloud }));
}

void WizardScreensTest::soundcloudTokenFieldFollowsItsSwitch()
{
    OnboardingHarness harness;
    SafeConfig config = SampleData::sampleConfig();
    config.sources = { SourceId::soulseek };
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    DownloadSourcesScreen screen(coordinator);
    // Row 2 is soundcloud, the only row with a token field.
    SourceRow* soundcloud = screen.rows().at(2);
    for (SourceRow* row : screen.rows()) {
        if (row != soundcloud)
            QVERIFY(!row->tokenField());
    }
    QVERIFY(!soundcloud->tokenField()->isVisibleTo(&screen));
    soundcloud->toggle()->click();
    QVERIFY(soundcloud->tokenField()->isVisibleTo(&screen));
    QCOMPARE(
        soundcloud->tokenField()->placeholderText(), QStringLiteral("SoundCloud OAuth token (optional)"));
    QTest::keyClicks(soundcloud->tokenField(), QStringLiteral("sc-1"));
    soundcloud->toggle()->click();
    QVERIFY(!soundcloud->tokenField()->isVisibleTo(&screen));
    // Switching the row off hides the token but keeps it in the coordinator.
    QCOMPARE(coordinator.soundcloudToken(), QStringLiteral("sc-1"));

    // The VPN field is there whatever the switches say.
    QVERIFY(screen.subscriptionField()->isVisibleTo(&screen));
    QTest::keyClicks(screen.subscriptionField(), QStringLiteral("vpn://x"));
    QCOMPARE(coordinator.proxySubscription(), QStringLiteral("vpn://x"));

    // Not an address: refused under the field once typing is done, until mended.
    QVERIFY(!screen.subscriptionRefusal()->isVisibleTo(&screen));
    // Emitting editingFinished acts as the user leaving the field; only then is the refusal shown.
    emit screen.subscriptionField()->editingFinished();
    QVERIFY(screen.subscriptionRefusal()->isVisibleTo(&screen));
    screen.subscriptionField()->clear();
    QTest::keyClicks(screen.subscriptionField(), QStringLiteral("https://vpn.example/s/1"));
    // Typing a valid address hides the refusal at once, before editing finishes; editing finished
    // again leaves it hidden.
    QVERIFY(!screen.subscriptionRefusal()->isVisibleTo(&screen));
    emit screen.subscriptionField()->editingFinished();
    QVERIFY(!screen.subscriptionRefusal()->isVisibleTo(&screen));
}

void WizardScreensTest::fieldsUnderASwitchFold_data()
{
    // true covers the matching key on the connect screen; false covers the soundcloud token on the
    // sources screen.
    QTest::addColumn<bool>("matching"); // the matching details, else the SoundCloud token
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("matching details, animated") << true << false;
    QTest::newRow("matching details, reduce motion") << true << true;
    QTest::newRow("SoundCloud token, animated") << false << false;
    QTest::newRow("SoundCloud token, reduce motion") << false << true;
}

// On a screen in sight the field under a switch folds open and shut, at once
// under reduce motion; it ends shown at its full height or hidden, what was
// typed kept.
void WizardScreensTest::fieldsUnderASwitchFold()
{
    QFETCH(bool, matching);
    QFETCH(bool, reduceMotion);

    OnboardingHarness harness;
    SafeConfig config = SampleData::sampleConfig();
    config.sources = { SourceId::soulseek };
    config.identity.enabled = false;
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    QWidget window;
    GlassResolver glass;
    glass.reduceMotion = reduceMotion;
    // Set on the host window so the screen inside reads the reduce-motion choice from it.
    GlassEnvironment::set(&window, glass);
    auto* column = new QVBoxLayout(&window);
    QWidget* screen = matching ? static_cast<QWidget*>(new ConnectMusicScreen(*harness.model, coordinator))
                               : new DownloadSourcesScreen(coordinator);
    column->addWidget(screen);
    column->addStretch(1);
    window.resize(700, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QLineEdit* field = matching ? child<QLineEdit>(screen, "acoustidKey")
                                : static_cast<DownloadSourcesScreen*>(screen)->rows().at(2)->tokenField();
    QAbstractButton* toggle = matching
        ? static_cast<QAbstractButton*>(child<SwitchButton>(screen, "matchingSwitch"))
        : static_cast<DownloadSourcesScreen*>(screen)->rows().at(2)->toggle();
    // Walks up from the field to the nearest DisclosurePanel, the widget that folds.
    DisclosurePanel* panel = nullptr;
    for (QWidget* up = field; up && !panel; up = up->parentWidget())
        panel = qobject_cast<DisclosurePanel*>(up);
    QVERIFY(panel);
    QVERIFY(!field->isVisible());

    toggle->click();
    // Moving right after the click only when animated; under reduce motion the panel is already at
    // rest.
    QCOMPARE(panel->isMoving(), !reduceMotion);
    QTRY_VERIFY(!panel->isMoving());
    QVERIFY(field->isVisible());
    // Fully open means the panel is as tall as its content, and the content sits at the top rather
    // than part-way through a slide.
    QTRY_COMPARE(panel->height(), panel->content()->height());
    QCOMPARE(panel->content()->y(), 0);
    QTest::keyClicks(field, QStringLiteral("typed"));

    toggle->click();
    QCOMPARE(panel->isMoving(), !reduceMotion);
    QTRY_VERIFY(!field->isVisible());
    QVERIFY(!panel->isMoving());
    // Folding shut keeps the typed text in the coordinator.
    QCOMPARE(matching ? coordinator.acoustidKey() : coordinator.soundcloudToken(), QStringLiteral("typed"));
}

void WizardScreensTest::folderChooserReplacesTheFolder_data()
{
    QTest::addColumn<bool>("onFinishScreen");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("fine tuning, chosen") << false << true;
    QTest::newRow("fine tuning, cancelled") << false << false;
    QTest::newRow("finish, chosen") << true << true;
}

void WizardScreensTest::folderChooserReplacesTheFolder()
{
    QFETCH(bool, onFinishScreen);
    QFETCH(bool, confirm);

    OnboardingHarness harness;
    SafeConfig config = SampleData::sampleConfig();
    // Stored with a leading ~, which the path label shows as it stands.
    config.outputDir = QStringLiteral("~/Music/DjayImport");
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    std::unique_ptr<QWidget> screen;
    if (onFinishScreen)
        screen = std::make_unique<FinishScreen>(coordinator, *harness.model);
    else
        screen = std::make_unique<FineTuningScreen>(coordinator);
    screen->resize(560, 500);
    screen->show();
    auto* path = child<TextLabel>(screen.get(), "folderPath");
    QCOMPARE(path->fullText(), QStringLiteral("~/Music/DjayImport"));

    const QString chosen = QDir::homePath() + QStringLiteral("/Sets/Friday");
    child<QPushButton>(screen.get(), "changeFolder")->click();
    // Found as the screen's child by object name, so the case drives the chooser itself.
    auto* dialog = child<QFileDialog>(screen.get(), "folderChooser");
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    if (confirm) {
        // The chosen folder is created under the real home folder before it is accepted; the Sets
        // folder is removed again afterwards.
        QDir().mkpath(chosen);
        dialog->setDirectory(QDir::homePath() + QStringLiteral("/Sets"));
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(coordinator.outputDir(), chosen);
        // The path label folds the home folder back to ~.
        QCOMPARE(path->fullText(), QStringLiteral("~/Sets/Friday"));
        QDir(QDir::homePath() + QStringLiteral("/Sets")).removeRecursively();
    } else {
        dialog->reject();
        // Cancelling leaves the stored folder untouched.
        QCOMPARE(coordinator.outputDir(), QStringLiteral("~/Music/DjayImport"));
    }
}

void WizardScreensTest::folderChooserOpensAtTheFolder_data()
{
    QTest::addColumn<QString>("outputDir");
    // {home} is replaced with the temporary home folder in the case. A folder that does not exist
    // gives an empty value, meaning home itself.
    QTest::addColumn<QString>("opensAt"); // below the home folder; empty is home itself
    QTest::newRow("folder below home") << "~/Crates"
                                       << "Crates";
    QTest::newRow("absolute folder") << "{home}/Crates"
                                     << "Crates";
    QTest::newRow("missing folder") << "~/Gone/Away"
                                    << "";
}

// The chooser opens at the folder shown ("~" expanded), or at home when that
// folder does not exist, never in the process's working directory.
void WizardScreensTest::folderChooserOpensAtTheFolder()
{
    QFETCH(QString, outputDir);
    QFETCH(QString, opensAt);
    QTemporaryDir home;
    // HOME points at a temporary folder for this case only, and Crates exists in it while Gone
    // does not.
    const test::ScopedEnvironment environment { { "HOME", home.path().toLocal8Bit() } };
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Crates"))));

    OnboardingHarness harness;
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    coordinator.setOutputDir(QString(outputDir).replace(QStringLiteral("{home}"), home.path()));
    FineTuningScreen screen(coordinator);
    screen.show();
    child<QPushButton>(&screen, "changeFolder")->click();
    auto* dialog = child<QFileDialog>(&screen, "folderChooser");
    QVERIFY(dialog);
    // Compares absolute paths, so ~ must be expanded against the temporary HOME.
    QCOMPARE(dialog->directory().absolutePath(), opensAt.isEmpty() ? home.path() : home.filePath(opensAt));
    dialog->reject();
}

void WizardScreensTest::qualityOptionsAreOneRadioGroup()
{
    OnboardingHarness harness;
    SafeConfig config = SampleData::sampleConfig();
    // Starts on balanced, so exactly one option, Balanced, is checked.
    config.quality = toQuality(QualityProfile::balanced);
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    QSignalSpy changes(&coordinator, &SetupCoordinator::qualityProfileChanged);
    FineTuningScreen screen(coordinator);
    const auto checked = [&screen] {
        QStringList names;
        for (QualityOption* option : screen.options()) {
            if (option->isChecked())
                names.append(option->info().name);
        }
        return names;
    };
    QCOMPARE(checked(), QStringList { "Balanced" });
    // Option 2 is Fast; a mouse click at (300, 20) inside it chooses it.
    QTest::mouseClick(screen.options().at(2), Qt::LeftButton, {}, QPoint(300, 20));
    QCOMPARE(coordinator.qualityProfile(), QualityProfile::fast);
    QCOMPARE(checked(), QStringList { "Fast" });
    // Clicking the chosen option again emits no second change, so the spy stays at 1.
    screen.options().at(2)->click();
    QCOMPARE(changes.count(), 1);

    // As into a group of radio buttons, Tab comes to the chosen option and
    // leaves the group from it; the arrows move the choice.
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QPushButton* change = child<QPushButton>(&screen, "changeFolder");
    change->setFocus(Qt::TabFocusReason);
    // Tab from the folder button lands on the chosen option, index 2, not the first one.
    QTest::keyClick(change, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), screen.options().at(2));
    // Up moves from Fast at index 2 to Balanced at index 1, changing the choice and the focus
    // together.
    QTest::keyClick(screen.options().at(2), Qt::Key_Up);
    QCOMPARE(coordinator.qualityProfile(), QualityProfile::balanced);
    QCOMPARE(QApplication::focusWidget(), screen.options().at(1));
    QTest::keyClick(screen.options().at(1), Qt::Key_Tab);
    // A single Tab leaves the group from the chosen option instead of visiting the other options.
    QVERIFY(!screen.options().contains(qobject_cast<QualityOption*>(QApplication::focusWidget())));
}

void WizardScreensTest::recap_data()
{
    QTest::addColumn<bool>("appleMusic");
    QTest::addColumn<bool>("spotify");
    QTest::addColumn<Status>("automation");
    QTest::addColumn<QList<SourceId>>("sources");
    QTest::addColumn<QString>("playlists");
    QTest::addColumn<QString>("downloads");

    // With the cloud connected and local access authorized, only "Apple Music" is listed. Local
    // access with the cloud off gives "Apple Music (local)", followed by Spotify. With nothing
    // connected the text is empty and the line hidden.
    QTest::newRow("cloud beats local")
        << true << false << Status::authorized << QList<SourceId> { SourceId::youtube } << "Apple Music"
        << "YouTube";
    QTest::newRow("local and spotify")
        << false << true << Status::authorized << QList<SourceId> { SourceId::soulseek, SourceId::soundcloud }
        << "Apple Music (local), Spotify"
        << "Soulseek, SoundCloud";
    QTest::newRow("nothing") << false << false << Status::denied << QList<SourceId>() << ""
                             << "";
}

void WizardScreensTest::recap()
{
    QFETCH(bool, appleMusic);
    QFETCH(bool, spotify);
    QFETCH(Status, automation);
    QFETCH(QList<SourceId>, sources);
    QFETCH(QString, playlists);
    QFETCH(QString, downloads);

    OnboardingHarness harness(true, automation);
    harness.loadConfig(wizardConfigWith(appleMusic, spotify));
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    coordinator.setSelectedSources(sources);
    FinishScreen screen(coordinator, *harness.model);
    QCOMPARE(screen.playlistValue()->fullText(), playlists);
    QCOMPARE(screen.playlistValue()->isVisibleTo(&screen), !playlists.isEmpty());
    QCOMPARE(screen.sourcesValue()->fullText(), downloads);
    // The sample configuration's quality reads as Best.
    QCOMPARE(screen.qualityValue()->fullText(), QStringLiteral("Best"));

    // A source connected elsewhere shows at once.
    harness.loadConfig(wizardConfigWith(appleMusic, true));
    QVERIFY(screen.playlistValue()->fullText().endsWith(u"Spotify"));
}

// The percent runs from 0 to 100 and the bar is a fraction clamped to 0–1: 40 gives 0.4, 130 gives
// 1.0 and -5 gives 0.0. A download without a percent spins with no bar. In these rows, verify and
// install spin without a bar even at 50 percent, done and error neither spin nor show a bar, and
// error shows its detail or a fallback text.
void WizardScreensTest::toolRowDetail_data()
{
    QTest::addColumn<ToolPhase>("phase");
    QTest::addColumn<std::optional<double>>("percent");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("bar");
    QTest::addColumn<bool>("spinning");

    using P = std::optional<double>;
    QTest::newRow("download, no percent") << ToolPhase::download << P() << ""
                                          << "" << P() << true;
    QTest::newRow("download, 40 %") << ToolPhase::download << P(40) << ""
                                    << "" << P(0.4) << false;
    QTest::newRow("download, above 100") << ToolPhase::download << P(130) << ""
                                         << "" << P(1.0) << false;
    QTest::newRow("download, negative") << ToolPhase::download << P(-5) << ""
                                        << "" << P(0.0) << false;
    QTest::newRow("verify") << ToolPhase::verify << P() << ""
                            << "Verifying…" << P() << true;
    QTest::newRow("install") << ToolPhase::install << P(50) << ""
                             << "Installing…" << P() << true;
    QTest::newRow("done") << ToolPhase::done << P(100) << ""
                          << "Installed" << P() << false;
    QTest::newRow("error with detail") << ToolPhase::error << P() << "checksum mismatch"
                                       << "checksum mismatch" << P() << false;
    QTest::newRow("error without detail") << ToolPhase::error << P() << ""
                                          << "Couldn't install" << P() << false;
}

void WizardScreensTest::toolRowDetail()
{
    QFETCH(ToolPhase, phase);
    QFETCH(std::optional<double>, percent);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, bar);
    QFETCH(bool, spinning);

    // An empty detail in the row becomes nullopt, the case that needs the fallback text.
    ToolProgress tool { QStringLiteral("yt-dlp"), QStringLiteral("yt-dlp"), percent, phase,
        detail.isEmpty() ? std::nullopt : std::optional(detail) };
    QCOMPARE(ToolProgressRow::detailText(tool), text);
    QCOMPARE(ToolProgressRow::barFraction(tool), bar);
    QCOMPARE(ToolProgressRow::isSpinning(tool), spinning);
}

void WizardScreensTest::toolScreenFollowsTheStore()
{
    // Without a helper link the screen shows only its introduction and starts nothing.
    OnboardingHarness detached(false);
    PrepareToolsScreen waiting(*detached.model);
    waiting.show();
    QVERIFY(!shown(&waiting, "toolList") && !shown(&waiting, "tryAgain") && !shown(&waiting, "toolsReady"));

    OnboardingHarness harness;
    PrepareToolsScreen screen(*harness.model);
    harness.client->enqueue(Method::provisionTools,
        Outcome::encoded(ProvisionToolsResult { false,
            { ToolStatusDTO { "yt-dlp", "yt-dlp", "ok", {} },
                ToolStatusDTO { "ffmpeg", "ffmpeg", "error", "disk full" } } }));
    screen.show();
    // One tool reports ok and the other an error with a reason; the store ends failed with both
    // rows listed.
    QTRY_COMPARE(harness.model->toolProvisioning()->phase(), ToolProvisioningStore::Phase::failed);
    QCOMPARE(screen.toolList()->model()->rowCount(), 2);
    QVERIFY(shown(&screen, "tryAgain"));
    QVERIFY(!shown(&screen, "toolsReady"));
    // The screen says why once: in the failed tool's row, not again below it.
    int saysWhy = 0;
    // Counts every place the reason appears: visible labels on the screen, plus the detail text of
    // each model row. Since the failed row has it, no visible label may repeat it.
    for (TextLabel* label : screen.findChildren<TextLabel*>())
        saysWhy += label->text() == u"disk full" && label->isVisibleTo(&screen);
    for (int row = 0; row < 2; ++row)
        saysWhy
            += ToolProgressRow::detailText(ToolProgressRow::rowAt(screen.toolList()->model()->index(row, 0)))
            == u"disk full";
    QCOMPARE(saysWhy, 1);
    // A failure that fits one line leaves its row as tall as the finished one.
    QCOMPARE(screen.toolList()->sizeHintForRow(1), screen.toolList()->sizeHintForRow(0));

    // Shown again, a failed store is left alone; Try Again starts over.
    screen.hide();
    screen.show();
    // Showing the screen again sent no second provisionTools; only the first is recorded.
    QCOMPARE(harness.client->sentMethods(), QList<Method> { Method::provisionTools });
    harness.client->enqueue(Method::provisionTools,
        Outcome::encoded(ProvisionToolsResult { true,
            { ToolStatusDTO { "yt-dlp", "yt-dlp", "ok", {} },
                ToolStatusDTO { "ffmpeg", "ffmpeg", "ok", {} } } }));
    // Try Again starts provisioning over, and this time both tools report ok, so the store reaches
    // ready.
    child<QPushButton>(&screen, "tryAgain")->click();
    QTRY_COMPARE(harness.model->toolProvisioning()->phase(), ToolProvisioningStore::Phase::ready);
    QVERIFY(shown(&screen, "toolsReady"));
    QVERIFY(!shown(&screen, "tryAgain"));
}

void WizardScreensTest::welcomeHeroPulsesOnlyInSight_data()
{
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("animated") << false;
    QTest::newRow("reduced motion") << true;
}

void WizardScreensTest::welcomeHeroPulsesOnlyInSight()
{
    QFETCH(bool, reduceMotion);

    QWidget window;
    GlassResolver glass;
    glass.reduceMotion = reduceMotion;
    GlassEnvironment::set(&window, glass);
    auto* hero = new WelcomeHero(&window);
    window.show();
    // Shown with motion allowed it pulses; under reduce motion it never starts.
    QCOMPARE(hero->isPulsing(), !reduceMotion);

    // The window going away (or the wizard moving past the welcome) hides it.
    window.hide();
    // Hiding the host window stops the pulse, and showing it again restarts it.
    QVERIFY(!hero->isPulsing());
    window.show();
    QCOMPARE(hero->isPulsing(), !reduceMotion);

    hero->hide();
    // Hiding the emblem alone stops it too.
    QVERIFY(!hero->isPulsing());
    hero->show();
    QCOMPARE(hero->isPulsing(), !reduceMotion);
}

// The desktop's reduce motion turned on while the emblem pulses stops it at
// once, at its resting size; turned off again, it pulses the next time it shows.
void WizardScreensTest::welcomeHeroFollowsALiveChangeOfMotion()
{
    QWidget window;
    GlassResolver glass;
    GlassEnvironment::set(&window, glass);
    auto* hero = new WelcomeHero(&window);
    window.show();
    QVERIFY(hero->isPulsing());

    glass.reduceMotion = true;
    GlassEnvironment::set(&window, glass);
    // Setting the environment again reaches the already shown emblem; QTRY allows the stop to land
    // on a later event.
    QTRY_VERIFY(!hero->isPulsing());
    // It stops at its resting size rather than frozen mid-pulse.
    QCOMPARE(hero->scale(), WelcomeHero::kRestingScale);
    hero->hide();
    hero->show();
    QVERIFY(!hero->isPulsing());

    glass.reduceMotion = false;
    GlassEnvironment::set(&window, glass);
    hero->hide();
    hero->show();
    // The change back does not restart the pulse by itself; this hide and show is what starts it
    // again.
    QVERIFY(hero->isPulsing());
}

MIVO_TEST_WIDGETS(WizardScreensTest)
#include "tst_wizardscreens.moc"
