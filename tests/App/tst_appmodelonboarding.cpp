/*
 * Tests how the application model opens and closes the onboarding wizard, against a scripted
 * helper client or with no client at all. Each test builds an OnboardingFixture, which gives the
 * model its own settings file for the "didOnboard" flag and a tool path in an empty folder.
 * loadConfig primes the settings store with one scripted getConfig reply and then forgets what was
 * sent, so later checks see only the requests that onboarding makes. Holding the client's replies
 * lets a test look at the model between a request and its answer.
 */
#include "App/AppModel.h"
#include "Support/SampleData.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/ResultRecords.h"
#include "Views/Onboarding/SetupCoordinator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;
using Mode = SetupCoordinator::Mode;

namespace {

// The model on a scripted client (or on none), reading "didOnboard" from a
// settings file of its own and looking for the command-line tool where
// nothing is installed.
struct OnboardingFixture {
    // Declared before defaults and model: members are destroyed in reverse order, so the model,
    // which keeps the raw defaults pointer, goes before defaults, and defaults goes before the
    // folder holding its file.
    QTemporaryDir dir;
    std::unique_ptr<QSettingsUserDefaults> defaults;
    // Not owned: the model owns the client, and this stays null for an unattached fixture, where
    // loadConfig and enqueue must not be used.
    ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;

    // With attached false the model is built from options alone, the case the "without a helper"
    // tests use.
    explicit OnboardingFixture(bool attached = true)
        : defaults(std::make_unique<QSettingsUserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))))
    {
        AppModel::Options options;
        options.defaults = defaults.get();
        options.cliTool.toolPaths = { dir.filePath(QStringLiteral("bin/mivo")) };
        // No preferred install target, so the tool lookup has nothing to choose.
        options.cliTool.preferredTarget = [] { return std::optional<QString>(); };
        if (!attached) {
            model = std::make_unique<AppModel>(options);
            return;
        }
        // The raw pointer is taken before ownership moves into the model, so the test can still
        // script and inspect the client.
        auto owned = std::make_unique<ScriptedHelperClient>();
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned), options);
    }

    SafeConfig config() const
    {
        SafeConfig config = SampleData::sampleConfig();
        // A folder unlike both the sample's and the default "~/Music/DjayImport", so a check on
        // outputDir shows which configuration the wizard used.
        config.outputDir = QStringLiteral("~/Music/Gigs");
        return config;
    }

    bool loadConfig()
    {
        client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config() }));
        test::TaskProbe<void> loaded(model->settings()->refresh());
        const bool done = QTest::qWaitFor([&loaded] { return loaded.isDone(); });
        // Clearing the record after the read lets tests compare sentMethods with an empty list.
        client->clearSent();
        return done;
    }

    bool waitForWizard() const
    {
        return QTest::qWaitFor([this] { return model->isOnboardingPresented(); });
    }
};

} // namespace

class AppModelOnboardingTest : public QObject {
    Q_OBJECT

private slots:
    void wizardModeFollowsTheOnboardedFlag_data();
    void wizardModeFollowsTheOnboardedFlag();
    void wizardWaitsForOneConfigurationRead_data();
    void wizardWaitsForOneConfigurationRead();
    void wizardWithAConfigurationReadsNothing();
    void wizardWithoutAHelperStartsFromDefaults();
    void aSecondBeginReplacesTheWizard();
    void finishDropsTheWizardThenRereadsConfigurationAndPlaylists();
};

void AppModelOnboardingTest::wizardModeFollowsTheOnboardedFlag_data()
{
    // An empty mode leaves the choice to the stored flag; a given mode wins over it, as the last
    // two rows show.
    QTest::addColumn<std::optional<Mode>>("asked");
    QTest::addColumn<bool>("didOnboard");
    QTest::addColumn<Mode>("mode");

    QTest::newRow("not onboarded yet") << std::optional<Mode>() << false << Mode::firstRun;
    QTest::newRow("onboarded") << std::optional<Mode>() << true << Mode::reRun;
    QTest::newRow("first run asked for") << std::optional(Mode::firstRun) << true << Mode::firstRun;
    QTest::newRow("re-run asked for") << std::optional(Mode::reRun) << false << Mode::reRun;
}

void AppModelOnboardingTest::wizardModeFollowsTheOnboardedFlag()
{
    QFETCH(std::optional<Mode>, asked);
    QFETCH(bool, didOnboard);
    QFETCH(Mode, mode);

    OnboardingFixture f(false);
    f.defaults->setDidOnboard(didOnboard);
    f.model->beginOnboarding(asked);
    QVERIFY(f.waitForWizard());
    QVERIFY(f.model->setupCoordinator());
    QCOMPARE(f.model->setupCoordinator()->mode(), mode);
    // Beginning onboarding leaves the stored flag as it was.
    QCOMPARE(f.defaults->didOnboard(), didOnboard);
}

void AppModelOnboardingTest::wizardWaitsForOneConfigurationRead_data()
{
    QTest::addColumn<bool>("readSucceeds");
    QTest::addColumn<QString>("outputDir");

    QTest::newRow("configuration read") << true << "~/Music/Gigs";
    // When both tries fail, the wizard falls back to the default folder.
    QTest::newRow("configuration not read") << false << "~/Music/DjayImport";
}

void AppModelOnboardingTest::wizardWaitsForOneConfigurationRead()
{
    QFETCH(bool, readSucceeds);
    QFETCH(QString, outputDir);

    OnboardingFixture f;
    if (readSucceeds) {
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { f.config() }));
    } else {
        // The plain read and its second try both fail.
        f.client->enqueue(Method::getConfig, { Outcome::timeout(), Outcome::timeout() });
    }
    // The getConfig reply is held, so the state before the answer can be checked.
    f.client->setHoldReplies(true);
    // The wizard is presented only once its coordinator exists.
    bool coordinatorWhenPresented = false;
    // The coordinator is checked at the moment the presented flag changes, not afterwards.
    connect(f.model.get(), &AppModel::isOnboardingPresentedChanged, this,
        [&] { coordinatorWhenPresented = f.model->setupCoordinator() != nullptr; });

    f.model->beginOnboarding(Mode::firstRun);
    // One held request means the read has been sent but not answered.
    QTRY_COMPARE(f.client->waiting(), 1);
    QVERIFY(!f.model->setupCoordinator());
    QVERIFY(!f.model->isOnboardingPresented());

    f.client->setHoldReplies(false);
    f.client->release();
    QVERIFY(f.waitForWizard());
    QVERIFY(coordinatorWhenPresented);
    QCOMPARE(f.model->setupCoordinator()->outputDir(), outputDir);
    QCOMPARE(f.client->sentMethods().first(), Method::getConfig);
    // The wizard reads the configuration only, never the playlists.
    QVERIFY(!f.client->sentMethods().contains(Method::listPlaylists));
}

void AppModelOnboardingTest::wizardWithAConfigurationReadsNothing()
{
    OnboardingFixture f;
    QVERIFY(f.loadConfig());
    f.model->beginOnboarding(Mode::reRun);
    QVERIFY(f.waitForWizard());
    QCOMPARE(f.model->setupCoordinator()->outputDir(), QStringLiteral("~/Music/Gigs"));
    QCOMPARE(f.client->sentMethods(), QList<Method>());
}

void AppModelOnboardingTest::wizardWithoutAHelperStartsFromDefaults()
{
    OnboardingFixture f(false);
    f.model->beginOnboarding(Mode::firstRun);
    QVERIFY(f.waitForWizard());
    QCOMPARE(f.model->setupCoordinator()->outputDir(), QStringLiteral("~/Music/DjayImport"));
    QCOMPARE(f.model->setupCoordinator()->qualityProfile(), QualityProfile::balanced);
}

void AppModelOnboardingTest::aSecondBeginReplacesTheWizard()
{
    OnboardingFixture f;
    QVERIFY(f.loadConfig());
    f.model->beginOnboarding(Mode::firstRun);
    QVERIFY(f.waitForWizard());
    const QPointer<SetupCoordinator> first = f.model->setupCoordinator();
    // Moves the first wizard off its opening screen, so the checks below show that the replacement
    // does not carry over that step.
    first->advance();

    QSignalSpy replaced(f.model.get(), &AppModel::setupCoordinatorChanged);
    f.model->beginOnboarding(Mode::reRun);
    QTRY_COMPARE(replaced.count(), 1);
    QVERIFY(f.model->setupCoordinator() != first);
    QCOMPARE(f.model->setupCoordinator()->mode(), Mode::reRun);
    QCOMPARE(f.model->setupCoordinator()->currentScreen(), SetupCoordinator::Screen::prepareTools);
    QVERIFY(f.model->isOnboardingPresented());
    // Polled, since the old coordinator may be deleted after the replacement is announced.
    QTRY_VERIFY(first.isNull());
}

void AppModelOnboardingTest::finishDropsTheWizardThenRereadsConfigurationAndPlaylists()
{
    OnboardingFixture f;
    QVERIFY(f.loadConfig());
    f.model->beginOnboarding(Mode::firstRun);
    QVERIFY(f.waitForWizard());
    const QPointer<SetupCoordinator> coordinator = f.model->setupCoordinator();

    // Replies for the re-read are queued now and held, so the state right after finishOnboarding
    // can be checked.
    f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
    f.client->enqueue(
        Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { SampleData::playlists() }));
    f.client->setHoldReplies(true);
    f.model->finishOnboarding();

    // The wizard is dropped at once, before any reply arrives.
    QVERIFY(!f.model->isOnboardingPresented());
    QVERIFY(!f.model->setupCoordinator());
    // The playlists are asked for only once the configuration has been read.
    QTRY_COMPARE(f.client->waiting(), 1);
    // Only getConfig has gone out while its reply is held: listPlaylists waits for it.
    QCOMPARE(f.client->sentMethods(), QList<Method> { Method::getConfig });
    f.client->setHoldReplies(false);
    f.client->release();
    QTRY_COMPARE(f.model->library()->playlists(), SampleData::playlists());

    // The second request sent is the plain playlist listing.
    QCOMPARE(f.client->sent().at(1).request, Request::listPlaylists());
    QCOMPARE(f.model->settings()->config(), std::optional(SampleData::sampleConfig()));
    QTRY_VERIFY(coordinator.isNull());
    // finishOnboarding leaves the stored flag unset in this setup.
    QVERIFY(!f.defaults->didOnboard());
}

MIVO_TEST_GUILESS(AppModelOnboardingTest)
#include "tst_appmodelonboarding.moc"
