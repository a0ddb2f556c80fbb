/*
 * Checks that the main window's commands follow the app model's state and reach it. A fixture
 * builds an AppModel over a scripted helper client, an UpdaterModel over a counting update
 * framework, and MainCommands over both. Named steps drive the model, either by direct calls or by
 * feeding helper events through the client's event stream. Data-driven tests replay a list of
 * steps, then compare action enablement, the requests sent, the sync phase and the inspector.
 * Other tests swap in recording reveal and URL openers to check paths and banner messages, and
 * check the menu layout, the shipped help page and how commands behave before the helper link is
 * attached.
 */
#include "App/AppModel.h"
#include "Base/Bundle.h"
#include "Services/UpdateFramework.h"
#include "Services/UpdaterModel.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/UnstartedModel.h"
#include "TestSupport/Records.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/StandInXdgOpen.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestPaths.h"
#include "Transport/ResultRecords.h"
#include "Views/MainCommands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace mivo;
using test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;

using test::server;

namespace {

// Counts checkForUpdates calls, reports automatic checks as off and ignores the setter, so only an
// explicit Check for Updates is observable.
struct CountingUpdates : UpdateFramework {
    void checkForUpdates() override { ++(*checks); }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    // The counter is shared so the fixture keeps a handle to it after this object is moved into
    // the UpdaterModel.
    std::shared_ptr<int> checks = std::make_shared<int>(0);
};

struct CommandsFixture {
    // Points at the client the model owns, so it stays valid only as long as model lives.
    ScriptedHelperClient* client;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdaterModel> updater;
    std::unique_ptr<MainCommands> commands;
    std::shared_ptr<int> updateChecks;

    CommandsFixture()
    {
        // The raw pointer is taken before ownership moves into the model; after the move, owned is
        // empty.
        auto owned = std::make_unique<ScriptedHelperClient>();
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned));
        auto updates = std::make_unique<CountingUpdates>();
        // The shared counter is copied before updates is moved away.
        updateChecks = updates->checks;
        updater = std::make_unique<UpdaterModel>(std::move(updates), QStringLiteral("1.0"));
        // MainCommands holds references to model and updater. It is declared after them, so it is
        // destroyed first and never outlives what it refers to.
        commands = std::make_unique<MainCommands>(*model, *updater);
    }

    // Each event is pushed into the client's event stream, then the loop spins until the buffered
    // count reaches zero, meaning the model has consumed every event. Returns false if qWaitFor
    // times out (five seconds by default).
    bool deliver(const QList<HelperEvent>& events)
    {
        for (const HelperEvent& event : events)
            client->events().yield(event);
        return QTest::qWaitFor([this] { return client->events().bufferedCount() == 0; });
    }

    // One step of a run as the user and the helper make it.
    bool step(const QString& name)
    {
        // Puts the sync into the preparing phase directly, without any request to the helper.
        if (name == u"prepare") {
            model->sync().markPreparing();
            return true;
        }
        // Starts run "run-1" with one playlist holding track "t1". Cancel Sync later sends that
        // run id.
        if (name == u"start") {
            TrackDTO track;
            track.id = QStringLiteral("t1");
            return deliver({ server(ServerEvent::SyncStarted { "c", "run-1", 1 }),
                server(ServerEvent::PlaylistStarted { "c", "pl", 0, "Playlist", { track } }) });
        }
        // Puts track "t1" up for review; Review Matches is expected to focus it.
        if (name == u"review")
            return deliver({ server(ServerEvent::NeedsReview { "c", "t1", "t1", std::nullopt, {} }) });
        if (name == u"cancel") {
            model->cancelSync();
            return true;
        }
        // Scripts a listPlaylists reply with one Spotify playlist "pl", refreshes the library and
        // selects it. The sent log is then cleared so the refresh request does not count toward a
        // later command. Succeeds only if exactly one playlist is selected.
        if (name == u"select") { // a playlist in the library, selected
            client->enqueue(Method::listPlaylists,
                Outcome::encoded(
                    ListPlaylistsResult { { test::playlist("pl", PlaylistSourceId::spotify, "One") } }));
            QCoro::waitFor(model->library()->refresh());
            model->library()->setSelection({ "pl" });
            client->clearSent();
            return model->library()->selectedPlaylistCount() == 1;
        }
        if (name == u"decline") { // a start with nothing selected goes back to where it was
            model->startSync();
            // Waits for the banner that the refused start leaves behind.
            return QTest::qWaitFor([this] { return model->sync().banner().has_value(); });
        }
        // An unknown step name fails, so a misspelt step in a data row shows up in QVERIFY2 with
        // that name.
        return false;
    }
};

} // namespace

class TestMainCommands : public QObject {
    Q_OBJECT

private slots:
    // Each row lists the steps to replay and the expected enabled state of Sync, Cancel Sync and
    // Review Matches.
    void enablementFollowsTheRun_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("review");

        QTest::newRow("idle") << QStringList {} << true << false << false;
        QTest::newRow("preparing") << QStringList { "prepare" } << false << true << false;
        QTest::newRow("running") << QStringList { "prepare", "start" } << false << true << false;
        QTest::newRow("running with a track awaiting review")
            << QStringList { "prepare", "start", "review" } << false << true << true;
        // A stopped run's reviews can no longer be decided.
        QTest::newRow("cancelled with a track awaiting review")
            << QStringList { "prepare", "start", "review", "cancel" } << true << false << false;
        // Starting with nothing selected puts up a banner and leaves the run idle, so only Sync is
        // enabled.
        QTest::newRow("a declined start returns to idle")
            << QStringList { "decline" } << true << false << false;
    }
    void enablementFollowsTheRun()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, sync);
        QFETCH(bool, cancel);
        QFETCH(bool, review);
        // Every row gets a fresh fixture, so no state carries over from an earlier row.
        CommandsFixture f;
        for (const QString& step : steps)
            QVERIFY2(f.step(step), qPrintable(step));
        // Enablement follows coalesced notifications too.
        QTRY_COMPARE(f.commands->reviewMatchesAction()->isEnabled(), review);
        // Sync and Cancel Sync are compared without retrying, because the QTRY on Review Matches
        // above has already let pending notifications settle.
        QCOMPARE(f.commands->syncAction()->isEnabled(), sync);
        QCOMPARE(f.commands->cancelSyncAction()->isEnabled(), cancel);
        // Refresh Library and Reveal Output Folder stay enabled in every row, whatever the run is
        // doing.
        QVERIFY(f.commands->refreshLibraryAction()->isEnabled());
        QVERIFY(f.commands->revealOutputAction()->isEnabled());
    }

    // The menu bar must hold exactly File and Help. File items are rendered as "text shortcut",
    // with an em dash for each separator. Reveal Output Folder has no shortcut, so its entry ends
    // in a bare space.
    void menusInOrderWithApplicationWideShortcuts()
    {
        CommandsFixture f;
        QMenuBar bar;
        f.commands->populate(&bar);
        const QList<QAction*> menus = bar.actions();
        QCOMPARE(menus.size(), 2);
        QStringList file;
        for (const QAction* action : menus[0]->menu()->actions())
            file.append(action->isSeparator() ? QStringLiteral("—")
                                              : action->text() + u' ' + MainCommands::shortcutText(action));
        QCOMPARE(file,
            (QStringList { "Sync Ctrl+R", "Cancel Sync Ctrl+.", "Refresh Library Ctrl+Shift+R",
                "Reveal Output Folder ", "—", "Review Matches Ctrl+Alt+R", "—", "Settings… Ctrl+,", "—",
                "Quit Ctrl+Q" }));
        QStringList help;
        for (const QAction* action : menus[1]->menu()->actions())
            help.append(action->text());
        QCOMPARE(help, (QStringList { "mivo Help", "About mivo", "Check for Updates\u2026" }));
        // Every File item except separators must use an application-wide shortcut context.
        for (const QAction* action : menus[0]->menu()->actions())
            QVERIFY(action->isSeparator() || action->shortcutContext() == Qt::ApplicationShortcut);
    }

    void revealOutputExpandsTheHomeFolder_data()
    {
        // The outputDir column is optional; an empty value means no folder is configured, and the
        // expected reveal list is then empty.
        QTest::addColumn<std::optional<QString>>("outputDir");
        QTest::addColumn<QStringList>("revealed");

        // A leading tilde expands to the home path, giving for example the home path followed by
        // "/Music/Sets". An absolute path passes through unchanged.
        QTest::newRow("tilde") << std::optional<QString>("~/Music/Sets")
                               << QStringList { QDir::homePath() + "/Music/Sets" };
        QTest::newRow("absolute") << std::optional<QString>("/srv/music") << QStringList { "/srv/music" };
        QTest::newRow("no folder set") << std::optional<QString>() << QStringList {};
    }
    void revealOutputExpandsTheHomeFolder()
    {
        QFETCH(std::optional<QString>, outputDir);
        QFETCH(QStringList, revealed);
        CommandsFixture f;
        QStringList seen;
        // The recorder replaces the real file-manager call and reports success through an already
        // finished task.
        f.commands->setReveal([&seen](QString path) {
            seen.append(path);
            return test::readyTask(true);
        });

        f.commands->revealOutputAction()->trigger(); // no configuration read yet
        QVERIFY(seen.isEmpty());

        // The settings refresh reads the scripted config, which gives the reveal command a folder
        // to use.
        SafeConfig config;
        config.outputDir = outputDir;
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
        QCoro::waitFor(f.model->settings()->refresh());
        f.commands->revealOutputAction()->trigger();
        QCOMPARE(seen, revealed);
    }

    // When no file manager or web browser could be started, the sync banner
    // says so in one line.
    void actionsThatCouldNotBeDoneSaySo()
    {
        CommandsFixture f;
        // Revealing always reports failure. Opening a URL records the URL and reports whatever
        // browser is set to, which the test flips later.
        f.commands->setReveal([](QString) { return test::readyTask(false); });
        QList<QUrl> opened;
        bool browser = true;
        f.commands->setOpenUrl([&](QUrl url) {
            opened.append(url);
            return test::readyTask(browser);
        });
        SafeConfig config;
        config.outputDir = QStringLiteral("~/Music/Sets");
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
        QCoro::waitFor(f.model->settings()->refresh());

        f.commands->revealOutputAction()->trigger();
        QTRY_VERIFY(f.model->sync().banner().has_value());
        // The banner quotes the path as configured, tilde included, not the expanded form.
        QCOMPARE(f.model->sync().banner()->message,
            QStringLiteral("No file manager could show \u201C~/Music/Sets\u201D."));
        QCOMPARE(f.model->sync().banner()->kind, SyncBanner::Kind::error);

        // The tests run outside a bundle: no help page ships beside them.
        f.commands->helpAction()->trigger();
        // With no help page found, nothing is handed to the opener; only the banner changes.
        QVERIFY(opened.isEmpty());
        QCOMPARE(f.model->sync().banner()->message,
            QStringLiteral("mivo Help is missing from this installation."));

        // The banner is cleared so that the later check of no banner after a successful open means
        // something.
        f.model->sync().setBanner(std::nullopt);
        // An absolute help page path is opened as a file URL.
        f.commands->setHelpPage(QStringLiteral("/opt/mivo.app/Contents/Resources/Help/index.html"));
        f.commands->helpAction()->trigger();
        QCOMPARE(opened,
            QList<QUrl> {
                QUrl::fromLocalFile(QStringLiteral("/opt/mivo.app/Contents/Resources/Help/index.html")) });
        QCOMPARE(f.model->sync().banner(), std::nullopt);
        // With the opener now failing, the attempt is still recorded as a second URL, and the
        // banner reports it.
        browser = false;
        f.commands->helpAction()->trigger();
        QCOMPARE(opened.size(), 2);
        QVERIFY(f.model->sync().banner().has_value());
        QCOMPARE(f.model->sync().banner()->message, QStringLiteral("No web browser could open mivo Help."));
    }

    // Without a stand-in opener the page goes to xdg-open, whose failure to
    // find a browser shows in the banner, not only in the log.
    void helpSaysWhenXdgOpenFindsNoBrowser()
    {
        test::StandInXdgOpen xdgOpen("exit 3");
        CommandsFixture f;
        const QString page = QStringLiteral("/opt/mivo/Help/index.html");
        f.commands->setHelpPage(page);

        f.commands->helpAction()->trigger();
        QTRY_VERIFY(f.model->sync().banner().has_value());
        QCOMPARE(f.model->sync().banner()->message, QStringLiteral("No web browser could open mivo Help."));
        // The help page path is passed to xdg-open as its only argument.
        QCOMPARE(xdgOpen.arguments(), QStringList { page });
    }

    // The page "mivo Help" opens is a file of the built application, and it
    // covers what a new user needs.
    void theHelpPageShipsInTheBundle()
    {
        const QString bundle = QFileInfo(test::standInHelperPath()).absolutePath() + QStringLiteral("/../..");
        const std::optional<QString> page
            = Bundle(bundle).resourcePath(QString::fromLatin1(MainCommands::kHelpPage));
        QVERIFY(page);
        QFile file(*page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QLatin1String("<title>mivo Help</title>")));
        // Every listed section id must appear in the page; QVERIFY2 names the section that is
        // missing.
        for (const char* section : { "what", "first-run", "sync", "reviews", "leftovers", "files" })
            QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(section))), section);
    }

    // Each command does its model's work: what it sends the helper and what
    // it changes in the window's state.
    void commandsReachTheModel_data()
    {
        // Each row gives the steps, the command to trigger, the exact requests expected, the sync
        // phase afterwards and whether the inspector is shown.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<Request>>("sent");
        QTest::addColumn<SyncPhase>("phase");
        QTest::addColumn<bool>("inspector");

        const PlaylistSelection one { PlaylistSourceId::spotify, "pl", "One" };
        // After the select step, Sync sends startSync with that one playlist and moves the run to
        // preparing.
        QTest::newRow("Sync starts the selection")
            << QStringList { "select" } << "Sync" << QList { Request::startSync({ one }) }
            << SyncPhase::preparing << false;
        // Cancel Sync sends cancelSync for "run-1", the run id from the start step, and the phase
        // becomes cancelled.
        QTest::newRow("Cancel Sync stops the run")
            << QStringList { "prepare", "start" } << "Cancel Sync" << QList { Request::cancelSync("run-1") }
            << SyncPhase::cancelled << false;
        QTest::newRow("Refresh Library reads every source")
            << QStringList {} << "Refresh Library" << QList { Request::listPlaylists() } << SyncPhase::idle
            << false;
        // Review Matches sends nothing to the helper; it only opens the inspector on the waiting
        // track.
        QTest::newRow("Review Matches opens the inspector on the waiting track")
            << QStringList { "prepare", "start", "review" } << "Review Matches" << QList<Request> {}
            << SyncPhase::running << true;
    }
    void commandsReachTheModel()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, command);
        QFETCH(QList<Request>, sent);
        QFETCH(SyncPhase, phase);
        QFETCH(bool, inspector);
        CommandsFixture f;
        for (const QString& step : steps)
            QVERIFY2(f.step(step), qPrintable(step));
        // Requests from the steps are cleared first. Replies are queued for both startSync and
        // listPlaylists so whichever command runs gets an answer; the unused reply is left queued.
        f.client->clearSent();
        f.client->enqueue(Method::startSync, Outcome::result("{\"runId\":\"run-2\"}"));
        f.client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult {}));

        const QMap<QString, QAction*> actions { { "Sync", f.commands->syncAction() },
            { "Cancel Sync", f.commands->cancelSyncAction() },
            { "Refresh Library", f.commands->refreshLibraryAction() },
            { "Review Matches", f.commands->reviewMatchesAction() } };
        // A retrying check, because enablement can trail the last step through coalesced
        // notifications.
        QTRY_VERIFY(actions[command]->isEnabled());
        actions[command]->trigger();

        // The check waits for the expected number of requests. The extra qWait(0) then lets the
        // model handle the reply before the phase and inspector are checked.
        QTRY_COMPARE(f.client->sent().size(), sent.size());
        QTest::qWait(0);
        QList<Request> requests;
        for (const auto& one : f.client->sent())
            requests.append(one.request);
        QCOMPARE(requests, sent);
        QCOMPARE(f.model->sync().phase(), phase);
        QCOMPARE(f.model->isInspectorPresented(), inspector);
        if (inspector)
            QCOMPARE(f.model->focusedReviewTrackId(), std::optional<QString>("t1"));
    }

    void checkForUpdatesAsksTheFramework()
    {
        CommandsFixture f;
        f.commands->checkForUpdatesAction()->trigger();
        // One trigger makes exactly one framework check and sends no request to the helper.
        QCOMPARE(*f.updateChecks, 1);
        QVERIFY(f.client->sent().isEmpty());
    }

    // Before the helper link is attached, Refresh Library and Reveal Output
    // Folder do nothing and leave nothing behind: the start reads the playlists
    // once, as every start does. Once attached, both do their work.
    void commandsBeforeTheLinkDoNothing()
    {
        // The model is built but not started, so the helper link is not yet attached.
        test::UnstartedModel unstarted;
        AppModel& model = unstarted.model;
        UpdaterModel updater(std::make_unique<CountingUpdates>(), QStringLiteral("1.0"));
        MainCommands commands(model, updater);
        QStringList revealed;
        commands.setReveal([&revealed](QString path) {
            revealed.append(path);
            return test::readyTask(true);
        });
        int loads = 0;
        // The library's load-state signal is hooked only once the model reports attached. From
        // then on, each move into the loading state is counted.
        connect(&model, &AppModel::attached, this, [&model, &loads] {
            connect(model.library(), &LibraryStore::loadStateChanged, model.library(), [&model, &loads] {
                if (model.library()->loadState() == LibraryStore::LoadState::loading())
                    ++loads;
            });
        });
        // Both actions are enabled even before the link exists; triggering them must still do
        // nothing.
        QVERIFY(commands.refreshLibraryAction()->isEnabled());
        QVERIFY(commands.revealOutputAction()->isEnabled());

        commands.refreshLibraryAction()->trigger();
        commands.revealOutputAction()->trigger();
        // One pass of the event loop gives any queued work a chance to run before the check that
        // nothing was revealed.
        QTest::qWait(0);
        QVERIFY(revealed.isEmpty());

        // Wraps the start task so the test can poll until it finishes.
        test::TaskProbe<void> started(model.start());
        QTRY_VERIFY(started.isDone());
        QVERIFY(!model.startupError());
        QCOMPARE(model.library()->loadState(), LibraryStore::LoadState::loaded());
        // Exactly one load: the start's own read. The refresh triggered before attaching left
        // nothing pending to add another.
        QCOMPARE(loads, 1);
        QVERIFY(revealed.isEmpty());

        commands.refreshLibraryAction()->trigger();
        // The count rises as soon as the action is triggered, so the library enters loading before
        // trigger returns.
        QCOMPARE(loads, 2);
        QTRY_COMPARE(model.library()->loadState(), LibraryStore::LoadState::loaded());
        // The start has also read a config with an output folder, which is what lets the reveal
        // below succeed.
        QVERIFY(model.settings()->config() && model.settings()->config()->outputDir);
        commands.revealOutputAction()->trigger();
        QCOMPARE(revealed.size(), 1);
    }
};

MIVO_TEST_WIDGETS(TestMainCommands)
#include "tst_maincommands.moc"
