/*
 * Exercises SetupCoordinator through its screen navigation, readiness queries, field setters and
 * the commit that writes the wizard's choices to the helper. Most tests build an OnboardingHarness
 * whose model talks to a ScriptedHelperClient: replies are queued per Method in the order the
 * coordinator is expected to ask, commit() is awaited with QCoro::waitFor, and the requests or
 * methods the client recorded are compared with an expected list. The coordinator reads the
 * model's stored configuration, tool store and automation status, and several tests change these
 * after construction to show it follows them, including after the model is destroyed. One test
 * starts a real helper process instead of the scripted client.
 */
#include "App/AppModel.h"
#include "Services/AutomationPermissionMonitor.h"
#include "State/SettingsStore.h"
#include "State/SyncStore.h"
#include "State/ToolProvisioningStore.h"
#include "Support/SampleData.h"
#include "Support/SubscriptionAddress.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "TestSupport/WireTesting.h"
#include "Transport/HelperError.h"
#include "Transport/ResultRecords.h"
#include "Views/Onboarding/SetupCoordinator.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;
using Mode = SetupCoordinator::Mode;
using Screen = SetupCoordinator::Screen;
using Status = AppleMusicLocalAccess::Status;

namespace {

using Harness = mivo::test::OnboardingHarness;

// Starts from the sample configuration and sets only the two cloud-account flags, so the rows of
// the playlist-source rule differ in nothing else.
SafeConfig configWith(bool appleMusic, bool spotify)
{
    SafeConfig config = SampleData::sampleConfig();
    config.appleMusicConnected = appleMusic;
    config.spotifyConnected = spotify;
    return config;
}

// Runs navigation steps written as letters: a = advance, b = back, c = go to
// connect music.
void navigate(SetupCoordinator& coordinator, const QString& steps)
{
    // Any other letter is skipped without error, so a mistyped step changes the path instead of
    // failing; an empty string leaves the coordinator on its starting screen.
    for (const QChar step : steps) {
        if (step == u'a')
            coordinator.advance();
        else if (step == u'b')
            coordinator.back();
        else if (step == u'c')
            coordinator.goToConnectMusic();
    }
}

using CoordinatorChange = std::function<void(SetupCoordinator&)>;

// These texts are the helper errors' messages and are compared as they are with lastError(), so
// the coordinator must pass the helper's message through unchanged.
const QString kSoundcloudRefused = QStringLiteral("SoundCloud rejected the token.");
const QString kProxyRefused = QStringLiteral("The subscription could not be read.");
const QString kConfigRefused = QStringLiteral("The output folder is not writable.");

} // namespace

// Each slot ending in _data fills a QtTest table whose rows the slot of the same name reads with
// QFETCH; the other slots run once.
class SetupCoordinatorTest : public QObject {
    Q_OBJECT

private slots:
    void navigation_data();
    void navigation();
    void screensHaveFixedRawValues();
    void startsFromTheConfiguration_data();
    void startsFromTheConfiguration();
    void settersNotifyOnlyOnChange();
    void toolsMustBeReadyToGoOn_data();
    void toolsMustBeReadyToGoOn();
    void playlistSourceRule_data();
    void playlistSourceRule();
    void commitSendsOnePatchThenTheTrimmedTokens();
    void commitOutcomes_data();
    void commitOutcomes();
    void commitWithoutAHelperReportsTheTokensItCouldNotStore();
    void commitSendsQualityOnlyForAChangedProfile_data();
    void commitSendsQualityOnlyForAChangedProfile();
    void commitWithoutAConfigurationSendsOnlyChanges_data();
    void commitWithoutAConfigurationSendsOnlyChanges();
    void commitBuildsOnTheConfigurationAsItIsNow_data();
    void commitBuildsOnTheConfigurationAsItIsNow();
    void readinessFollowsStoresAttachedLater();
    void commitAfterTheModelIsGoneOnlyRaisesItsFlag();
    void commitKeepsBackASubscriptionThatIsNoAddress_data();
    void commitKeepsBackASubscriptionThatIsNoAddress();
    void finishClosesTheWizardOnceSaved_data();
    void finishClosesTheWizardOnceSaved();
};

// Columns: the wizard mode, the letters handed to navigate, then the screen, index, number of
// currentScreenChanged signals and first/last flags expected after the steps.
void SetupCoordinatorTest::navigation_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<bool>("isFirst");
    QTest::addColumn<bool>("isLast");

    // The first run has six screens starting at welcome; a re-run drops welcome and has five,
    // starting at prepareTools, both at index 0.
    QTest::newRow("first run starts at welcome")
        << Mode::firstRun << "" << Screen::welcome << 0 << 0 << true << false;
    QTest::newRow("re-run starts at tools")
        << Mode::reRun << "" << Screen::prepareTools << 0 << 0 << true << false;
    // Back on the first screen emits nothing and moves nothing, even when pressed twice.
    QTest::newRow("first run: back on the first screen")
        << Mode::firstRun << "b" << Screen::welcome << 0 << 0 << true << false;
    QTest::newRow("re-run: back on the first screen")
        << Mode::reRun << "bb" << Screen::prepareTools << 0 << 0 << true << false;
    // Welcome, then prepareTools, then connectMusic, then back to prepareTools: three moves, three
    // signals, ending at index 1.
    QTest::newRow("first run: forward and back")
        << Mode::firstRun << "aab" << Screen::prepareTools << 1 << 3 << false << false;
    // Advancing on the last screen is also a silent no-op: seven advances from welcome reach
    // finish at index 5 with only five signals, and six from prepareTools reach index 4 with four.
    QTest::newRow("first run: past the last screen")
        << Mode::firstRun << "aaaaaaa" << Screen::finish << 5 << 5 << false << true;
    QTest::newRow("re-run: past the last screen")
        << Mode::reRun << "aaaaaa" << Screen::finish << 4 << 4 << false << true;
    // The jump from welcome lands on connectMusic, index 2 in the first-run order, with one
    // signal.
    QTest::newRow("first run: jump to connect music")
        << Mode::firstRun << "c" << Screen::connectMusic << 2 << 1 << false << false;
    // Three advances reach index 3; the jump then goes backwards to connectMusic at index 1 as the
    // fourth signal.
    QTest::newRow("re-run: jump back to connect music")
        << Mode::reRun << "aaac" << Screen::connectMusic << 1 << 4 << false << false;
    // One advance already reaches connectMusic, so jumping to the current screen emits nothing and
    // the count stays at one.
    QTest::newRow("jump while on connect music")
        << Mode::reRun << "ac" << Screen::connectMusic << 1 << 1 << false << false;
}

void SetupCoordinatorTest::navigation()
{
    QFETCH(Mode, mode);
    QFETCH(QString, steps);
    QFETCH(Screen, screen);
    QFETCH(int, index);
    QFETCH(int, notifications);
    QFETCH(bool, isFirst);
    QFETCH(bool, isLast);

    // With no model the coordinator still navigates, and advance() leaves prepareTools here
    // although canAdvancePastTools() is false without a model, so that gate is a separate query
    // and not a check inside advance().
    SetupCoordinator coordinator(mode, nullptr);
    QCOMPARE(coordinator.stepCount(), mode == Mode::firstRun ? 6 : 5);
    QCOMPARE(coordinator.screenOrder().contains(Screen::welcome), mode == Mode::firstRun);
    // The spy is attached after construction, so the starting screen is never counted as a change.
    QSignalSpy changed(&coordinator, &SetupCoordinator::currentScreenChanged);

    navigate(coordinator, steps);

    QCOMPARE(coordinator.currentScreen(), screen);
    QCOMPARE(coordinator.currentIndex(), index);
    QCOMPARE(changed.count(), notifications);
    QCOMPARE(coordinator.isFirst(), isFirst);
    QCOMPARE(coordinator.isLast(), isLast);
}

// The raw values are the screens' positions in allScreens(), 0 to 5, and screenFromRawValue maps
// each back while anything outside that range, such as -1 or 6, gives nullopt.
void SetupCoordinatorTest::screensHaveFixedRawValues()
{
    const QList<Screen> all = SetupCoordinator::allScreens();
    QCOMPARE(all.size(), 6);
    for (int raw = 0; raw < 6; ++raw) {
        QCOMPARE(int(all.at(raw)), raw);
        QCOMPARE(SetupCoordinator::screenFromRawValue(raw), std::optional(all.at(raw)));
    }
    QCOMPARE(SetupCoordinator::screenFromRawValue(-1), std::nullopt);
    QCOMPARE(SetupCoordinator::screenFromRawValue(6), std::nullopt);
}

void SetupCoordinatorTest::startsFromTheConfiguration_data()
{
    // Columns: the configuration loaded before construction (none for the first row) and what the
    // coordinator should show from it.
    QTest::addColumn<std::optional<SafeConfig>>("config");
    QTest::addColumn<QList<SourceId>>("sources");
    QTest::addColumn<QualityProfile>("profile");
    QTest::addColumn<bool>("identityEnabled");
    QTest::addColumn<bool>("identityStrict");
    QTest::addColumn<QString>("outputDir");

    const QList<SourceId> all { SourceId::soulseek, SourceId::bandcamp, SourceId::soundcloud,
        SourceId::youtube };
    // Without a stored configuration the coordinator offers all four sources in this order, the
    // balanced profile, identity matching off and the default folder.
    QTest::newRow("no configuration") << std::optional<SafeConfig>() << all << QualityProfile::balanced
                                      << false << false << "~/Music/DjayImport";

    SafeConfig config = SampleData::sampleConfig();
    config.sources = { SourceId::youtube, SourceId::soulseek };
    config.quality = SafeConfig::Quality { QualityFloor::flac, true, true, true };
    config.identity = SafeConfig::Identity { true, true };
    config.ui.theme = Theme::light;
    config.outputDir = QStringLiteral("~/Sets");
    // A flac floor with the three quality switches on reads as the best profile; the light theme
    // plays no part in anything compared here.
    QTest::newRow("configuration") << std::optional(config) << config.sources << QualityProfile::best << true
                                   << true << "~/Sets";

    // An empty source list stays empty instead of falling back to all four, a missing folder falls
    // back to the default, and clearing bestQuality on the sample record reads as the fast
    // profile.
    SafeConfig bare = SampleData::sampleConfig();
    bare.sources = {};
    bare.outputDir = std::nullopt;
    bare.quality.bestQuality = false;
    QTest::newRow("no sources, no folder") << std::optional(bare) << QList<SourceId>() << QualityProfile::fast
                                           << true << false << "~/Music/DjayImport";
}

void SetupCoordinatorTest::startsFromTheConfiguration()
{
    QFETCH(std::optional<SafeConfig>, config);
    QFETCH(QList<SourceId>, sources);
    QFETCH(QualityProfile, profile);
    QFETCH(bool, identityEnabled);
    QFETCH(bool, identityStrict);
    QFETCH(QString, outputDir);

    Harness harness;
    if (config)
        harness.loadConfig(*config);
    // hasStoredSettings is true exactly when a configuration was loaded into the harness before
    // the coordinator was built.
    const SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    QCOMPARE(coordinator.hasStoredSettings(), config.has_value());
    QCOMPARE(coordinator.selectedSources(), sources);
    QCOMPARE(coordinator.qualityProfile(), profile);
    QCOMPARE(coordinator.identityEnabled(), identityEnabled);
    QCOMPARE(coordinator.identityStrict(), identityStrict);
    QCOMPARE(coordinator.outputDir(), outputDir);
    // Stored secrets are never shown again.
    QVERIFY(coordinator.soundcloudToken().isEmpty() && coordinator.acoustidKey().isEmpty()
        && coordinator.proxySubscription().isEmpty());
    QVERIFY(!coordinator.isCommitting() && !coordinator.lastError() && !coordinator.dismissedSourceWarning());
}

void SetupCoordinatorTest::settersNotifyOnlyOnChange()
{
    Harness harness;
    harness.loadConfig(SampleData::sampleConfig());
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    QSignalSpy profile(&coordinator, &SetupCoordinator::qualityProfileChanged);
    QSignalSpy sources(&coordinator, &SetupCoordinator::selectedSourcesChanged);
    QSignalSpy token(&coordinator, &SetupCoordinator::soundcloudTokenChanged);
    // The stored profile is read back so the first round can set every field to the value it
    // already holds.
    const QualityProfile stored = coordinator.qualityProfile();

    coordinator.setQualityProfile(stored);
    coordinator.setSelectedSources(coordinator.selectedSources());
    // An empty token equals the starting value, since stored secrets are never shown, so this is
    // no change either.
    coordinator.setSoundcloudToken(QString());
    QCOMPARE(profile.count() + sources.count() + token.count(), 0);

    // Picks a profile that differs from the stored one whichever it is, so each of the three
    // setters makes one real change and emits its own signal once.
    coordinator.setQualityProfile(
        stored == QualityProfile::fast ? QualityProfile::best : QualityProfile::fast);
    coordinator.setSelectedSources({ SourceId::bandcamp });
    coordinator.setSoundcloudToken(QStringLiteral("abc"));
    QCOMPARE(profile.count() + sources.count() + token.count(), 3);
}

void SetupCoordinatorTest::toolsMustBeReadyToGoOn_data()
{
    // The situation picks a setup: no model, a harness without a scripted client, or a client
    // whose tool provisioning is left idle, held in flight, answered with a failing status or
    // answered with an ok status; only the last lets the wizard leave the tools screen.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("canAdvance");

    QTest::newRow("no model") << "no model" << false;
    QTest::newRow("no tool store") << "no helper" << false;
    QTest::newRow("tools idle") << "idle" << false;
    QTest::newRow("tools provisioning") << "running" << false;
    QTest::newRow("tools failed") << "failed" << false;
    QTest::newRow("tools ready") << "ready" << true;
}

void SetupCoordinatorTest::toolsMustBeReadyToGoOn()
{
    QFETCH(QString, situation);
    QFETCH(bool, canAdvance);

    if (situation == u"no model") {
        // With no model a temporary coordinator is enough, since only its answer is checked.
        QCOMPARE(SetupCoordinator(Mode::firstRun, nullptr).canAdvancePastTools(), canAdvance);
        return;
    }
    // The harness's first argument chooses whether it gets a scripted client; "no helper" leaves
    // harness.client null, so that row skips the provisioning branch below.
    Harness harness(situation != u"no helper");
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    QSignalSpy readiness(&coordinator, &SetupCoordinator::readinessChanged);
    if (harness.client && situation != u"idle") {
        ToolProvisioningStore* tools = harness.model->toolProvisioning();
        const bool ok = situation == u"ready";
        // One provisionTools reply listing a single tool whose status is "ok" only in the ready
        // row; the failed and running rows get "error" in the same shape.
        harness.client->enqueue(Method::provisionTools,
            Outcome::encoded(ProvisionToolsResult {
                ok, { ToolStatusDTO { "yt-dlp", "yt-dlp", ok ? "ok" : "error", {} } } }));
        // Holding replies keeps provision() waiting, so the running row checks readiness while
        // provisioning is still in progress.
        harness.client->setHoldReplies(situation == u"running");
        test::TaskProbe<void> provisioning(tools->provision());
        if (situation != u"running")
            QTRY_VERIFY(provisioning.isDone());
        // readinessChanged must have fired in each of these rows, even while the reply is held, so
        // the start of provisioning alone notifies the coordinator.
        QVERIFY(readiness.count() > 0);
        QCOMPARE(coordinator.canAdvancePastTools(), canAdvance);
        // Releasing the held reply and waiting lets the provisioning task finish before the
        // harness and its client are destroyed.
        harness.client->release();
        QTRY_VERIFY(provisioning.isDone());
        return;
    }
    QCOMPARE(coordinator.canAdvancePastTools(), canAdvance);
}

void SetupCoordinatorTest::playlistSourceRule_data()
{
    // hasNoSource is true only when neither Apple Music nor Spotify is marked connected and
    // automation access is not authorized; authorized automation or either cloud account is
    // enough.
    QTest::addColumn<bool>("appleMusic");
    QTest::addColumn<bool>("spotify");
    QTest::addColumn<Status>("automation");
    QTest::addColumn<bool>("hasNoSource");

    QTest::newRow("nothing, automation undetermined") << false << false << Status::undetermined << true;
    QTest::newRow("nothing, automation denied") << false << false << Status::denied << true;
    QTest::newRow("nothing, automation authorized") << false << false << Status::authorized << false;
    QTest::newRow("spotify, automation denied") << false << true << Status::denied << false;
    QTest::newRow("apple music, automation denied") << true << false << Status::denied << false;
}

void SetupCoordinatorTest::playlistSourceRule()
{
    QFETCH(bool, appleMusic);
    QFETCH(bool, spotify);
    QFETCH(Status, automation);
    QFETCH(bool, hasNoSource);

    // The second argument is the automation permission status the harness reports to the model.
    Harness harness(true, automation);
    const SetupCoordinator before(Mode::firstRun, harness.model.get());
    // Without a configuration no cloud account counts as connected.
    QCOMPARE(before.hasNoSource(), automation != Status::authorized);

    // A second coordinator built before the configuration arrives must pick up the later load and
    // emit readinessChanged for it.
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    QSignalSpy readiness(&coordinator, &SetupCoordinator::readinessChanged);
    harness.loadConfig(configWith(appleMusic, spotify));
    QCOMPARE(coordinator.hasNoSource(), hasNoSource);
    QVERIFY(readiness.count() > 0);

    // Once the model is gone nothing is usable.
    harness.model.reset();
    QVERIFY(coordinator.hasNoSource());
}

void SetupCoordinatorTest::commitSendsOnePatchThenTheTrimmedTokens()
{
    Harness harness;
    SafeConfig config = SampleData::sampleConfig();
    config.ui.theme = Theme::light;
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    // Bandcamp is chosen before Soulseek here, yet the patch lists Soulseek first: sources are
    // sent in their declared order, not in the order they were picked.
    coordinator.setSelectedSources({ SourceId::bandcamp, SourceId::soulseek });
    coordinator.setQualityProfile(QualityProfile::balanced);
    coordinator.setIdentityEnabled(true);
    coordinator.setIdentityStrict(false);
    // The folder, token and subscription carry surrounding whitespace, and the AcoustID key is
    // whitespace only, to show which values are trimmed before sending.
    coordinator.setOutputDir(QStringLiteral(" ~/Music/Sets "));
    coordinator.setSoundcloudToken(QStringLiteral("  sc-token\n"));
    coordinator.setAcoustidKey(QStringLiteral(" \n\t "));
    coordinator.setProxySubscription(QStringLiteral("\nhttps://vpn.example/subscription/1 "));

    // Replies for the config write, the read that follows it, and both token stores from one
    // queued list of two outcomes.
    harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
    harness.client->enqueue(Method::storeAccountToken, { Outcome::result("{}"), Outcome::result("{}") });
    QSignalSpy committing(&coordinator, &SetupCoordinator::isCommittingChanged);
    QCoro::waitFor(coordinator.commit());

    // Only what was changed, the sources in their declared order; the theme
    // and the identity switches the user left alone are not sent.
    ConfigPatch patch;
    patch.sources = QList<SourceId> { SourceId::soulseek, SourceId::bandcamp };
    // The balanced profile's quality record; it is sent because the sample configuration's quality
    // reads as a different profile.
    patch.quality = SafeConfig::Quality { QualityFloor::any, false, true, false };
    // The folder goes out with its spaces; only tokens and the subscription are trimmed.
    patch.outputDir = QStringLiteral(" ~/Music/Sets ");
    // The tokens follow the config read; the AcoustID key trims to empty and is not sent at all.
    const QList<Request> expected {
        Request::setConfig(patch),
        Request::getConfig(),
        Request::storeAccountToken(AccountService::soundcloud, QStringLiteral("sc-token")),
        Request::storeAccountToken(
            AccountService::proxy, QStringLiteral("https://vpn.example/subscription/1")),
    };
    QCOMPARE(harness.sentRequests(), expected);
    // Every request of the commit, config and tokens alike, carries a 15000 ms timeout.
    for (const ScriptedHelperClient::Sent& sent : harness.client->sent())
        QCOMPARE(sent.timeout, std::optional(std::chrono::milliseconds(15000)));

    // The committing flag goes up once and down once, two signals for the whole commit.
    QCOMPARE(committing.count(), 2);
    QVERIFY(!coordinator.isCommitting());
    QCOMPARE(coordinator.lastError(), std::nullopt);
    // The fields keep what was typed.
    QCOMPARE(coordinator.soundcloudToken(), QStringLiteral("  sc-token\n"));
    QCOMPARE(coordinator.acoustidKey(), QStringLiteral(" \n\t "));
}

void SetupCoordinatorTest::commitOutcomes_data()
{
    // Columns: whether setConfig succeeds, whether the read after it fails, which token services
    // refuse, the methods expected on the wire and the error the commit should report.
    QTest::addColumn<bool>("configSaved");
    QTest::addColumn<bool>("rereadFails");
    QTest::addColumn<QList<AccountService>>("refused");
    QTest::addColumn<QList<Method>>("methods");
    QTest::addColumn<std::optional<QString>>("lastError");

    // After a saved configuration come the read and the three tokens in SoundCloud, AcoustID,
    // proxy order; a refused configuration skips the read, but the tokens are still sent.
    const QList<Method> saved { Method::setConfig, Method::getConfig, Method::storeAccountToken,
        Method::storeAccountToken, Method::storeAccountToken };
    const QList<Method> notSaved { Method::setConfig, Method::storeAccountToken, Method::storeAccountToken,
        Method::storeAccountToken };

    QTest::newRow("everything saved")
        << true << false << QList<AccountService>() << saved << std::optional<QString>();
    // The helper took the configuration; only reading it back failed (asked
    // twice, the second time for a bare value).
    QList<Method> savedUnread = saved;
    // The failed read is asked again once, so getConfig appears twice before the tokens.
    savedUnread.insert(1, Method::getConfig);
    // A failed read after a successful save is not the commit's error.
    QTest::newRow("configuration saved, the read after it failed")
        << true << true << QList<AccountService>() << savedUnread << std::optional<QString>();
    QTest::newRow("configuration refused, tokens still stored")
        << false << false << QList<AccountService>() << notSaved << std::optional(kConfigRefused);
    QTest::newRow("a token refused") << true << false << QList<AccountService> { AccountService::proxy }
                                     << saved << std::optional(kProxyRefused);
    // With two refusals only the first in sending order is reported, so SoundCloud's text wins
    // over the proxy's.
    QTest::newRow("two tokens refused: the first is reported")
        << true << false << QList<AccountService> { AccountService::soundcloud, AccountService::proxy }
        << saved << std::optional(kSoundcloudRefused);
    // A refused configuration is reported ahead of any refused token.
    QTest::newRow("configuration and a token refused: the configuration is reported")
        << false << false << QList<AccountService> { AccountService::soundcloud } << notSaved
        << std::optional(kConfigRefused);
}

void SetupCoordinatorTest::commitOutcomes()
{
    QFETCH(bool, configSaved);
    QFETCH(bool, rereadFails);
    QFETCH(QList<AccountService>, refused);
    QFETCH(QList<Method>, methods);
    QFETCH(std::optional<QString>, lastError);

    Harness harness;
    harness.loadConfig(SampleData::sampleConfig());
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    // A changed folder and all three tokens make a setConfig and three token stores due in every
    // row.
    coordinator.setOutputDir(QStringLiteral("~/Crates"));
    coordinator.setSoundcloudToken(QStringLiteral("sc"));
    coordinator.setAcoustidKey(QStringLiteral("ac"));
    coordinator.setProxySubscription(QStringLiteral("https://vpn.example/s"));

    if (configSaved) {
        harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
        if (rereadFails) {
            for (int ask = 0; ask < 2; ++ask)
                harness.client->enqueue(Method::getConfig,
                    Outcome::engineError(QStringLiteral("internal"), QStringLiteral("read failed")));
        } else
            harness.client->enqueue(
                Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
    } else {
        harness.client->enqueue(
            Method::setConfig, Outcome::engineError(QStringLiteral("bad_config"), kConfigRefused));
    }
    // Queues the token replies in the order the coordinator sends them, so each refusal reaches
    // the request for its own service.
    for (const AccountService service :
        { AccountService::soundcloud, AccountService::acoustid, AccountService::proxy }) {
        if (!refused.contains(service))
            harness.client->enqueue(Method::storeAccountToken, Outcome::result("{}"));
        else if (service == AccountService::soundcloud)
            harness.client->enqueue(
                Method::storeAccountToken, Outcome::engineError("invalid_token", kSoundcloudRefused));
        else
            harness.client->enqueue(
                Method::storeAccountToken, Outcome::engineError("invalid_token", kProxyRefused));
    }

    QCoro::waitFor(coordinator.commit());

    QCOMPARE(harness.client->sentMethods(), methods);
    QCOMPARE(coordinator.lastError(), lastError);
    QVERIFY(!coordinator.isCommitting());
}

void SetupCoordinatorTest::commitWithoutAHelperReportsTheTokensItCouldNotStore()
{
    // Without a scripted client the model has no helper to send to; with nothing typed and nothing
    // changed, commit() has nothing to lose and reports no error.
    Harness harness(false);
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    QCoro::waitFor(coordinator.commit());
    // Nothing typed, nothing lost.
    QCOMPARE(coordinator.lastError(), std::nullopt);

    // Once a key is typed the commit cannot store it and reports the helper-unavailable text.
    coordinator.setAcoustidKey(QStringLiteral("key"));
    QCoro::waitFor(coordinator.commit());
    QCOMPARE(coordinator.lastError(), std::optional(HelperError::helperUnavailable().userText()));
    QVERIFY(!coordinator.isCommitting());
}

using OptionalQuality = std::optional<SafeConfig::Quality>;

void SetupCoordinatorTest::commitSendsQualityOnlyForAChangedProfile_data()
{
    // In a re-run with a stored quality record, only a profile that differs from the one the
    // stored record reads as is sent.
    QTest::addColumn<OptionalQuality>("stored");
    QTest::addColumn<QList<QualityProfile>>("choices");
    QTest::addColumn<OptionalQuality>("sent");

    const SafeConfig::Quality flacOnly { QualityFloor::flac, true, true, true };
    const SafeConfig::Quality mp3Floor { QualityFloor::mp3_320, false, true, false };
    QTest::newRow("re-run, flac floor untouched")
        << OptionalQuality(flacOnly) << QList<QualityProfile>() << OptionalQuality();
    // The mp3-320 record reads as balanced, so choosing balanced again sends nothing and the
    // stored record stays, although the balanced profile itself is sent as an any-floor record
    // when it does change.
    QTest::newRow("re-run, mp3-320 floor, profile chosen again")
        << OptionalQuality(mp3Floor) << QList<QualityProfile> { QualityProfile::balanced }
        << OptionalQuality();
    // Fast then best returns to the flac record's profile: the last choice decides, not whether
    // the setter was called.
    QTest::newRow("re-run, changed and changed back")
        << OptionalQuality(flacOnly) << QList<QualityProfile> { QualityProfile::fast, QualityProfile::best }
        << OptionalQuality();
    QTest::newRow("re-run, changed") << OptionalQuality(flacOnly)
                                     << QList<QualityProfile> { QualityProfile::fast }
                                     << OptionalQuality(toQuality(QualityProfile::fast));
}

void SetupCoordinatorTest::commitSendsQualityOnlyForAChangedProfile()
{
    QFETCH(OptionalQuality, stored);
    QFETCH(QList<QualityProfile>, choices);
    QFETCH(OptionalQuality, sent);

    Harness harness;
    SafeConfig config = SampleData::sampleConfig();
    if (stored)
        config.quality = *stored;
    harness.loadConfig(config);
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    for (const QualityProfile profile : choices)
        coordinator.setQualityProfile(profile);

    harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
    QCoro::waitFor(coordinator.commit());

    // Nothing else was changed: the quality is all there is to send, or nothing is sent.
    ConfigPatch patch;
    patch.quality = sent;
    // An empty patch means no setConfig and no read after it, so nothing reaches the helper.
    const QList<Request> expected
        = sent ? QList<Request> { Request::setConfig(patch), Request::getConfig() } : QList<Request> {};
    QCOMPARE(harness.sentRequests(), expected);
}

// Began without a configuration (its read failed): finishing writes only the
// fields the user set whole (the folder, the quality profile), also where the
// choice equals a default, nothing when nothing was set, and never a list or
// a record made up around a change (the sources, the identity pair); the
// failed read is not reported as the commit's failure.
void SetupCoordinatorTest::commitWithoutAConfigurationSendsOnlyChanges_data()
{
    QTest::addColumn<CoordinatorChange>("change");
    QTest::addColumn<ConfigPatch>("sent"); // empty: nothing is sent

    QTest::newRow("untouched") << CoordinatorChange([](SetupCoordinator&) {}) << ConfigPatch {};
    // Fields set whole are sent even when the final value equals the default, since without a
    // stored record there is nothing to compare them against.
    ConfigPatch defaults;
    defaults.outputDir = QString::fromLatin1(SetupCoordinator::kDefaultOutputDir);
    defaults.quality = toQuality(QualityProfile::balanced);
    QTest::newRow("changed and set to the defaults") << CoordinatorChange([](SetupCoordinator& c) {
        c.setOutputDir(QStringLiteral("~/Crates"));
        c.setQualityProfile(QualityProfile::best);
        c.setOutputDir(QString::fromLatin1(SetupCoordinator::kDefaultOutputDir));
        c.setQualityProfile(QualityProfile::balanced);
    }) << defaults;
    ConfigPatch folder;
    folder.outputDir = QStringLiteral("~/Crates");
    QTest::newRow("folder") << CoordinatorChange([](SetupCoordinator& c) {
        c.setOutputDir(QStringLiteral("~/Crates"));
    }) << folder;
    // A source list or identity pair would have to be made up around the one switch the user
    // touched, so neither is sent.
    QTest::newRow("sources: a list not read")
        << CoordinatorChange([](SetupCoordinator& c) { c.setSelectedSources({ SourceId::youtube }); })
        << ConfigPatch {};
    ConfigPatch quality;
    quality.quality = toQuality(QualityProfile::fast);
    QTest::newRow("quality") << CoordinatorChange([](SetupCoordinator& c) {
        c.setQualityProfile(QualityProfile::fast);
    }) << quality;
    QTest::newRow("strict only: a record not read")
        << CoordinatorChange([](SetupCoordinator& c) { c.setIdentityStrict(true); }) << ConfigPatch {};
    QTest::newRow("matching and a folder: only the folder") << CoordinatorChange([](SetupCoordinator& c) {
        c.setIdentityEnabled(true);
        c.setOutputDir(QStringLiteral("~/Crates"));
    }) << folder;
}

void SetupCoordinatorTest::commitWithoutAConfigurationSendsOnlyChanges()
{
    QFETCH(CoordinatorChange, change);
    QFETCH(ConfigPatch, sent);

    Harness harness;
    // Two failing replies because a failed config read is asked once more before giving up.
    const Outcome unreadable = Outcome::engineError("internal", "The configuration file is damaged.");
    harness.client->enqueue(Method::getConfig, { unreadable, unreadable });
    QCoro::waitFor(harness.model->settings()->refresh());
    // The settings store keeps the failure, so the coordinator is built without a configuration.
    QVERIFY(harness.model->settings()->lastError());
    // Forgets the reads made by refresh() so only the commit's requests are compared.
    harness.client->clearSent();

    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    change(coordinator);
    harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
    QCoro::waitFor(coordinator.commit());

    const QList<Request> expected = sent == ConfigPatch {}
        ? QList<Request> {}
        : QList<Request> { Request::setConfig(sent), Request::getConfig() };
    QCOMPARE(harness.sentRequests(), expected);
    QCOMPARE(coordinator.lastError(), std::nullopt);
}

// The configuration changes while the wizard is open (Settings changed it):
// what the user left alone shows the newer value and is not written; what the
// user changed is written on top of the newer record.
void SetupCoordinatorTest::commitBuildsOnTheConfigurationAsItIsNow_data()
{
    QTest::addColumn<CoordinatorChange>("change");
    QTest::addColumn<QList<SourceId>>("shownSources");
    QTest::addColumn<ConfigPatch>("sent"); // empty: nothing is sent

    // The sources Settings holds after it changes the configuration while the wizard is open.
    const QList<SourceId> newer { SourceId::soulseek, SourceId::bandcamp };
    QTest::newRow("untouched") << CoordinatorChange([](SetupCoordinator&) {}) << newer << ConfigPatch {};
    ConfigPatch sources;
    sources.sources = QList { SourceId::soulseek, SourceId::bandcamp, SourceId::youtube };
    // The user added YouTube to the opened Soulseek; after Settings adds Bandcamp the shown and
    // sent list is the newer list plus YouTube, in declared order.
    QTest::newRow("another source switched") << CoordinatorChange([](SetupCoordinator& c) {
        c.setSelectedSources({ SourceId::soulseek, SourceId::youtube });
    }) << sources.sources.value() << sources;
    ConfigPatch strict;
    // Strict comes from the user, matching stays on as Settings left it, and the pair goes out as
    // one record.
    strict.identity = SafeConfig::Identity { true, true };
    QTest::newRow("strict switched: matching as Settings left it")
        << CoordinatorChange([](SetupCoordinator& c) { c.setIdentityStrict(true); }) << newer << strict;
    ConfigPatch folder;
    folder.outputDir = QStringLiteral("~/Wizard");
    QTest::newRow("folder chosen in both: the wizard's is the later word")
        << CoordinatorChange([](SetupCoordinator& c) { c.setOutputDir(QStringLiteral("~/Wizard")); }) << newer
        << folder;
}

void SetupCoordinatorTest::commitBuildsOnTheConfigurationAsItIsNow()
{
    QFETCH(CoordinatorChange, change);
    QFETCH(QList<SourceId>, shownSources);
    QFETCH(ConfigPatch, sent);

    SafeConfig opened = SampleData::sampleConfig();
    // The configuration as it was when the wizard opened: Soulseek only and identity matching off.
    opened.sources = { SourceId::soulseek };
    opened.identity = SafeConfig::Identity { false, false };
    opened.ui.theme = Theme::light;
    Harness harness;
    harness.loadConfig(opened);
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    change(coordinator);

    // What Settings writes meanwhile: Bandcamp added, matching on, a folder and a dark theme; the
    // theme is never part of any patch here.
    SafeConfig changed = opened;
    changed.sources = { SourceId::soulseek, SourceId::bandcamp };
    changed.identity.enabled = true;
    changed.outputDir = QStringLiteral("~/Settings");
    changed.ui.theme = Theme::dark;
    const QList<SourceId> shownBefore = coordinator.selectedSources();
    QSignalSpy sourcesShown(&coordinator, &SetupCoordinator::selectedSourcesChanged);
    // Loading a newer configuration while the coordinator lives updates the fields the user left
    // alone.
    harness.loadConfig(changed);
    QCOMPARE(coordinator.selectedSources(), shownSources);
    // selectedSourcesChanged fires exactly when the shown list differs from what was shown before
    // the load.
    QCOMPARE(sourcesShown.isEmpty(), shownBefore == shownSources);
    QCOMPARE(coordinator.identityEnabled(), true);
    // The user's folder if one was chosen in the wizard, otherwise the folder Settings wrote.
    QCOMPARE(coordinator.outputDir(), sent.outputDir.value_or(QStringLiteral("~/Settings")));

    harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { changed }));
    QCoro::waitFor(coordinator.commit());
    const QList<Request> expected = sent == ConfigPatch {}
        ? QList<Request> {}
        : QList<Request> { Request::setConfig(sent), Request::getConfig() };
    QCOMPARE(harness.sentRequests(), expected);
}

// A wizard opened before the helper link exists: the tool store that start()
// makes later still decides whether the tools screen can be left.
void SetupCoordinatorTest::readinessFollowsStoresAttachedLater()
{
    QTemporaryDir dir;
    // Points the model at the helper executable test::standInHelperPath() returns and keeps that
    // helper's config file in the temporary directory.
    qputenv("MIVO_HELPER_PATH", test::standInHelperPath().toLocal8Bit());
    qputenv("MIVO_STANDIN_CONFIG", dir.filePath(QStringLiteral("config.json")).toLocal8Bit());
    // Removes both variables when the test ends so later tests do not start a real helper.
    const auto cleanup = qScopeGuard([] {
        qunsetenv("MIVO_HELPER_PATH");
        qunsetenv("MIVO_STANDIN_CONFIG");
    });

    // No scripted client: the model has no tool store until start() makes one.
    Harness harness(false);
    // The helper ends while its folder is still there.
    const auto stop = qScopeGuard([&harness] { harness.model->stopHelper(); });
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    QSignalSpy readiness(&coordinator, &SetupCoordinator::readinessChanged);
    // Starting a real process can be slow, hence the 30 second timeouts here and below.
    test::TaskProbe<void> start(harness.model->start());
    QTRY_VERIFY_WITH_TIMEOUT(start.isDone(), 30000);
    QVERIFY(harness.model->toolProvisioning());
    QVERIFY(readiness.count() > 0);
    // The new store exists but its tools are not provisioned yet.
    QVERIFY(!coordinator.canAdvancePastTools());

    // Cleared so the next check shows that provisioning itself, not the store's arrival, notifies.
    readiness.clear();
    test::TaskProbe<void> provisioning(harness.model->toolProvisioning()->provision());
    QTRY_VERIFY_WITH_TIMEOUT(provisioning.isDone(), 30000);
    QVERIFY(readiness.count() > 0);
    QVERIFY(coordinator.canAdvancePastTools());
}

void SetupCoordinatorTest::commitAfterTheModelIsGoneOnlyRaisesItsFlag()
{
    Harness harness;
    SetupCoordinator coordinator(Mode::firstRun, harness.model.get());
    // A token is typed so the commit has work, then the model is destroyed before the commit
    // starts.
    coordinator.setSoundcloudToken(QStringLiteral("sc"));
    harness.model.reset();

    QSignalSpy committing(&coordinator, &SetupCoordinator::isCommittingChanged);
    QCoro::waitFor(coordinator.commit());
    // The flag still goes up and down once, and with no model to write through, nothing is
    // reported.
    QCOMPARE(committing.count(), 2);
    QVERIFY(!coordinator.isCommitting());
    QCOMPARE(coordinator.lastError(), std::nullopt);
}

// A VPN subscription must be an absolute http or https address: anything else
// is not handed over, and the commit says why.
void SetupCoordinatorTest::commitKeepsBackASubscriptionThatIsNoAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    QTest::newRow("words") << "not a url" << false;
    QTest::newRow("other scheme") << "vpn://subscription/1" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("relative") << "/sub/1" << false;
    // Surrounding spaces are trimmed before the check, so this one is accepted.
    QTest::newRow("https") << " https://vpn.example/sub?token=1 " << true;
    // A numeric host with a port counts as an address.
    QTest::newRow("http") << "http://10.0.0.1:8080/s" << true;
}

void SetupCoordinatorTest::commitKeepsBackASubscriptionThatIsNoAddress()
{
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    Harness harness;
    harness.loadConfig(SampleData::sampleConfig());
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    coordinator.setProxySubscription(typed);
    harness.client->enqueue(Method::setConfig, Outcome::result("{}"));
    harness.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
    harness.client->enqueue(Method::storeAccountToken, Outcome::result("{}"));
    QCoro::waitFor(coordinator.commit());

    // The token store is only called for an accepted address; a rejected one sets the refusal text
    // instead.
    QCOMPARE(harness.client->sentMethods().contains(Method::storeAccountToken), sent);
    QCOMPARE(
        coordinator.lastError(), sent ? std::nullopt : std::optional(SubscriptionAddress::refusalText()));
    // The field keeps exactly what was typed, spaces included.
    QCOMPARE(coordinator.proxySubscription(), typed);
}

void SetupCoordinatorTest::finishClosesTheWizardOnceSaved_data()
{
    QTest::addColumn<bool>("saved");
    // Columns: whether setConfig succeeds, whether the wizard is closed while the commit runs,
    // whether it should be presented afterwards, and the sync banner expected.
    QTest::addColumn<bool>("closedMeanwhile"); // the wizard, while the commit ran
    QTest::addColumn<bool>("presented"); // after the commit
    QTest::addColumn<std::optional<SyncBanner>>("banner");

    // The banner a refused save raises when the wizard is no longer on screen, carrying the
    // helper's message.
    const SyncBanner refused { SyncBanner::Kind::error, kConfigRefused, std::nullopt };
    QTest::newRow("saved") << true << false << false << std::optional<SyncBanner>();
    // The finish screen says why.
    QTest::newRow("refused, the wizard still open") << false << false << true << std::optional<SyncBanner>();
    // The wizard's last step still runs; the failure is said where the user looks now.
    QTest::newRow("refused, the wizard closed meanwhile") << false << true << false << std::optional(refused);
}

// The last screen's way out commits, and lets the model close the wizard once
// everything is saved; a failure keeps an open wizard open, and goes to the
// sync banner when the wizard was closed meanwhile.
void SetupCoordinatorTest::finishClosesTheWizardOnceSaved()
{
    QFETCH(bool, saved);
    QFETCH(bool, closedMeanwhile);
    QFETCH(bool, presented);
    QFETCH(std::optional<SyncBanner>, banner);

    Harness harness;
    harness.answerSampleReads();
    // The sample reads answered at start are forgotten, so only requests from finish() are
    // counted.
    harness.client->clearSent();
    SetupCoordinator coordinator(Mode::reRun, harness.model.get());
    // The wizard is marked as shown, so the test can see whether finish() closes it.
    harness.model->setOnboardingPresented(true);
    // A changed folder gives the commit a setConfig to send.
    coordinator.setOutputDir(QStringLiteral("~/Crates"));
    // Held replies keep the commit in flight, so the second press and the closing below happen
    // while it runs.
    harness.client->setHoldReplies(true);
    harness.client->enqueue(Method::setConfig,
        saved ? Outcome::result("{}") : Outcome::engineError(QStringLiteral("bad_config"), kConfigRefused));

    coordinator.finish();
    QVERIFY(coordinator.isCommitting());
    // A second press while the commit runs starts nothing.
    coordinator.finish();
    if (closedMeanwhile)
        harness.model->setOnboardingPresented(false);
    // Stops holding new replies and delivers the one already held.
    harness.client->setHoldReplies(false);
    harness.client->release();
    QTRY_VERIFY(!coordinator.isCommitting());

    // Two presses sent one setConfig.
    QCOMPARE(harness.client->sentMethods().count(Method::setConfig), 1);
    QCOMPARE(coordinator.lastError().has_value(), !saved);
    // Waits, since the model may close the wizard after the committing flag drops.
    QTRY_COMPARE(harness.model->isOnboardingPresented(), presented);
    // A banner appears only for a refusal with the wizard already closed; an open wizard shows the
    // error itself.
    QCOMPARE(harness.model->sync().banner(), banner);
}

// The moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
MIVO_TEST_WIDGETS(SetupCoordinatorTest)
#include "tst_setupcoordinator.moc"
