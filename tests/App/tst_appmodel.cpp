/*
 * Runs the application model against a scripted helper client. A Fixture builds an AppModel with a
 * manual clock for the preview's quiet period and a tool path inside an empty temporary directory.
 * It then feeds helper events through the client's event stream and queues scripted replies for
 * each method. Each test calls model actions such as selection, start, cancel, review and account
 * requests, then checks the stores the model exposes and the requests the client recorded. Many
 * tests hold replies back and release them later, so the state between a request and its answer
 * can be seen. QTRY_ checks and qWait(0) let queued work run before and after the checks.
 */
#include "App/AppModel.h"
#include "Support/MockHelperClient.h"
#include "Support/SampleData.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/Records.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/ResultRecords.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mivo;
using namespace std::chrono_literals;
using Outcome = test::ScriptedHelperClient::Outcome;

using test::server;

namespace {

// Every playlist built in this file comes from the Spotify source. isFolder defaults to false, so
// only rows that pass true are folders, and the start tests count a folder alone as nothing
// selected.
PlaylistDTO playlist(const QString& id, const QString& name, bool isFolder = false)
{
    return test::playlist(id, PlaylistSourceId::spotify, name, isFolder);
}

// A track carrying only the fields the run events need. The title is "Title " followed by the id,
// so "pl#0" becomes "Title pl#0". Every track has the same artist and lasts 180 seconds.
TrackDTO track(const QString& id)
{
    TrackDTO track;
    track.id = id;
    track.title = QStringLiteral("Title ") + id;
    track.artist = QStringLiteral("Artist");
    track.durationSec = 180;
    return track;
}

// Turns a JSON text into a successful scripted reply. The text goes through test::jsonLine first,
// and the tests write it with single quotes, as in {'runId':'r'}. The raw bytes of that line
// become the outcome's result.
Outcome json(const char* text)
{
    return Outcome::result(test::jsonLine(text).constData());
}

// A helper log event at warning level with its first field left empty. The diagnostics tests check
// that both the message and the warn level reach the store unchanged.
HelperEvent logLine(const QString& message)
{
    return server(ServerEvent::Log { std::nullopt, LogLevel::warn, message });
}

// The model on a scripted client, with the preview's quiet period on a clock the
// test moves and the command-line tool looked for where nothing is installed.
struct Fixture {
    // Time for the preview's debounce. Tests call advance(PreviewStore::kDebounce) to let a
    // pending preview request go out, so no test waits on a real timer for the quiet period.
    test::ManualClock clock;
    // An empty temporary directory. The command-line tool is looked for at bin/mivo inside it,
    // where nothing exists, and the attached-model test expects the tool's state to be
    // notInstalled as a result.
    QTemporaryDir toolDir;
    // Non-owning pointer to the scripted client, which the model owns once it is constructed, so
    // the pointer is valid only while model lives. It stays null in an unattached fixture, so
    // deliver, loadLibrary and the other helpers that use it must not be called there.
    test::ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;

    // With attached false, the model is built from the options alone, with no client, for tests of
    // what it does without a helper. Otherwise the client is created first, so that its raw
    // pointer can be kept before ownership moves into the model.
    explicit Fixture(bool attached = true)
    {
        AppModel::Options options;
        options.clock = &clock;
        options.cliTool.toolPaths = { toolDir.filePath(QStringLiteral("bin/mivo")) };
        options.cliTool.preferredTarget = [] { return std::optional<QString>(); };
        if (!attached) {
            model = std::make_unique<AppModel>(options);
            return;
        }
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned), options);
    }

    // Shorthand for the model's sync store, which most tests read for the phase, banner, groups
    // and review count.
    SyncStore& sync() { return model->sync(); }

    // Hands the events to the model through the client's stream and waits until
    // the bridge has routed them all.
    bool deliver(const QList<HelperEvent>& events)
    {
        // Each event is yielded into the client's stream in list order. The order matters because
        // the routing tests check that a run's events reach the sync store in the order they were
        // sent.
        for (const HelperEvent& event : events)
            client->events().yield(event);
        // A buffer count of zero means the model's bridge has taken every event off the stream.
        // qWaitFor spins the event loop up to its default time-out and returns false if the buffer
        // never drains, which callers wrap in QVERIFY.
        return QTest::qWaitFor([this] { return client->events().bufferedCount() == 0; });
    }

    bool loadLibrary(const QList<PlaylistDTO>& playlists)
    {
        // Queues a single listPlaylists reply carrying the playlists exactly as given, duplicate
        // ids included, which the selection-order test relies on. It then refreshes the library
        // and waits for that task to complete.
        client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { playlists }));
        // The probe watches the refresh task, so the wait below can poll isDone instead of
        // blocking.
        test::TaskProbe<void> loaded(model->library()->refresh());
        return QTest::qWaitFor([&loaded] { return loaded.isDone(); });
    }

    // A run that has started one playlist with `trackIds`, the tracks of
    // `reviewIds` waiting for review.
    bool runWithReviews(
        const QStringList& trackIds, const QStringList& reviewIds, const QList<CandidateDTO>& candidates = {})
    {
        QList<TrackDTO> tracks;
        for (const QString& id : trackIds)
            tracks.append(track(id));
        // Every run built here has the run id "run-1" and one playlist "pl" at index 0. That is
        // why the tests use track ids such as "pl#0" and compare decisions against "run-1".
        QList<HelperEvent> events { server(ServerEvent::SyncStarted { "c", "run-1", 1 }),
            server(ServerEvent::PlaylistStarted { "c", "pl", 0, "Playlist", tracks }) };
        for (const QString& id : reviewIds)
            events.append(server(ServerEvent::NeedsReview { "c", id, id, std::nullopt, candidates }));
        return deliver(events);
    }

    QList<Method> sentMethods() const { return client->sentMethods(); }

    // Collects the playlist id of each GetPlaylistTracks request the client recorded, in the order
    // they were sent. The selection tests compare this list with the order the preview is expected
    // to follow.
    QStringList previewRequests() const
    {
        QStringList ids;
        for (const auto& sent : client->sent()) {
            // std::get_if yields null for any other alternative of the request variant, so every
            // request that is not a preview request is skipped.
            if (const auto* request = std::get_if<Request::GetPlaylistTracks>(&sent.request.value))
                ids.append(request->id);
        }
        return ids;
    }
};

} // namespace

// The application model against a scripted client: event routing and the user
// actions.
class TestAppModel : public QObject {
    Q_OBJECT

private slots:
    // MARK: Start-up and routing

    void attachedModelCreatesItsStoresAndNeverLaunches()
    {
        // A model built with a client creates every store, including the seeded tool rows. It
        // reports the command-line tool as not installed, because the only path it may look at is
        // empty.
        Fixture f;
        QVERIFY(f.model->library() && f.model->preview() && f.model->settings() && f.model->diagnostics()
            && f.model->orphans() && f.model->toolProvisioning());
        QCOMPARE(f.model->client(), static_cast<HelperClienting*>(f.client));
        QCOMPARE(f.model->cliTool().state(), CLIToolStore::State::notInstalled());
        QCOMPARE(f.model->toolProvisioning()->tools(), ToolProvisioningStore::seedRows());

        // The start task is already done right after the call, so start does not wait on the
        // helper. qWait(0) lets any queued call run before the checks: nothing may be sent, and
        // the model stays not ready with no start-up error until a ready event arrives.
        test::TaskProbe<void> started(f.model->start());
        QVERIFY(started.isDone());
        QTest::qWait(0);
        QVERIFY(f.client->sent().isEmpty());
        QVERIFY(!f.model->isReady());
        QCOMPARE(f.model->startupError(), std::nullopt);
    }

    void unattachedModelHasOnlyItsOwnStores()
    {
        // Without a client the model keeps only the stores it owns: there is no library or
        // preview. The tool state stays unknown here, where the attached case gives notInstalled,
        // and the sync phase starts at idle.
        Fixture f(false);
        QCOMPARE(f.model->client(), nullptr);
        QCOMPARE(f.model->library(), nullptr);
        QCOMPARE(f.model->preview(), nullptr);
        QCOMPARE(f.model->cliTool().state(), CLIToolStore::State::unknown());
        QCOMPARE(f.sync().phase(), SyncPhase::idle);
    }

    void readinessFollowsTheHelper()
    {
        Fixture f;
        // A ready event makes the model ready.
        QVERIFY(f.deliver({ HelperEvent::helperReady() }));
        QVERIFY(f.model->isReady());
        // A crash followed by another ready event leaves the model ready again, so readiness
        // follows the latest helper event rather than staying off after a crash.
        QVERIFY(f.deliver({ HelperEvent::helperCrashed(), HelperEvent::helperReady() }));
        QVERIFY(f.model->isReady());
    }

    // The sync store sees every event first; the run's events reach it in order.
    void runEventsReachTheSyncStore()
    {
        Fixture f;
        // Two tracks with one of them waiting give a review count of 1, and the run id comes from
        // the SyncStarted event.
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1" }, { "pl#1" }));
        QCOMPARE(f.sync().phase(), SyncPhase::running);
        QCOMPARE(f.sync().runId(), QStringLiteral("run-1"));
        QCOMPARE(f.sync().reviewCount(), 1);
        // SyncDone moves the run to done, and the summary it carries is kept; its present count is
        // read back as 1.
        QVERIFY(f.deliver(
            { server(ServerEvent::SyncDone { "c", "run-1", SyncSummary { 1, 0, 0, 0, 1, 0, 0 } }) }));
        QCOMPARE(f.sync().phase(), SyncPhase::done);
        QCOMPARE(f.sync().summary()->present, 1);
    }

    // In the idle row the log line reaches diagnostics only, and the provisioning store's last log
    // stays empty. While provision() is under way, the same line also becomes that store's last
    // log.
    void logLinesReachDiagnosticsAndRunningProvisioning_data()
    {
        QTest::addColumn<bool>("provisioning");
        QTest::addColumn<std::optional<QString>>("lastLog");
        QTest::newRow("tools idle") << false << std::optional<QString>();
        QTest::newRow("tools being provisioned") << true << std::optional<QString>("fetching ffmpeg");
    }
    void logLinesReachDiagnosticsAndRunningProvisioning()
    {
        QFETCH(bool, provisioning);
        QFETCH(std::optional<QString>, lastLog);

        Fixture f;
        // Holding replies keeps the provision request unanswered, so provisioning is still in
        // progress when the log line arrives. The release at the end lets the held request finish
        // before the fixture is torn down.
        f.client->setHoldReplies(true);
        std::optional<test::TaskProbe<void>> provision;
        if (provisioning)
            provision.emplace(f.model->toolProvisioning()->provision());
        QVERIFY(f.deliver({ logLine("fetching ffmpeg") }));

        const auto logs = f.model->diagnostics()->logs();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first().message, QStringLiteral("fetching ffmpeg"));
        QCOMPARE(logs.first().level, LogLevel::warn);
        QCOMPARE(f.model->toolProvisioning()->lastLog(), lastLog);
        f.client->release();
    }

    void toolProgressUpdatesItsRow()
    {
        Fixture f;
        // Two tool updates: one for a named tool, one for a tool name that has no row. The test
        // expects the unknown name to add nothing.
        QVERIFY(f.deliver({ server(ServerEvent::ToolProgress {
                                "ffmpeg", ToolPhase::install, 40.0, "unpacking" }),
            server(ServerEvent::ToolProgress { "unknown-tool", ToolPhase::done, 100.0, std::nullopt }) }));
        const QList<ToolProgress> tools = f.model->toolProvisioning()->tools();
        // The first seeded row is left exactly as seeded. Only the row at index 1 takes the
        // update's phase, percent and detail, so an update touches only its own row.
        QCOMPARE(tools[0], ToolProvisioningStore::seedRows()[0]);
        QCOMPARE(tools[1].phase, ToolPhase::install);
        QCOMPARE(tools[1].percent, 40.0);
        QCOMPARE(tools[1].detail, QStringLiteral("unpacking"));
    }

    void orphansReachTheOrphansStore()
    {
        Fixture f;
        QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        // Two orphan events: one names playlist pl, the other names no playlist. Their paths
        // overlap on "/b".
        QVERIFY(f.deliver({ server(ServerEvent::OrphansFound { "c", "pl", { "/a", "/b" } }),
            server(ServerEvent::OrphansFound { "c", std::nullopt, { "/b", "/c" } }) }));
        // The orphans store merges both events' paths in first-seen order, keeping "/b" once. Only
        // the event that names pl attaches its paths to that playlist's group; the other adds to
        // the store alone.
        QCOMPARE(f.model->orphans()->paths(), QList<QString>({ "/a", "/b", "/c" }));
        QCOMPARE(f.sync().groups().first()->orphanPaths(), QList<QString>({ "/a", "/b" }));
    }

    // Only the code spotify_auth_expired makes the model read the settings again, with one
    // getConfig. Any other code, or no code at all, sends nothing. The banner shows the message
    // with whatever code came in every row.
    void onlyAnExpiredSpotifySignInRereadsTheSettings_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<int>("configReads");
        QTest::newRow("spotify_auth_expired") << std::optional<QString>("spotify_auth_expired") << 1;
        QTest::newRow("another code") << std::optional<QString>("rate_limited") << 0;
        QTest::newRow("no code") << std::optional<QString>() << 0;
    }
    void onlyAnExpiredSpotifySignInRereadsTheSettings()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(int, configReads);

        Fixture f;
        // The getConfig reply is queued in every row but is only used where a re-read is expected.
        // qWait(0) gives a request queued by the event time to be sent before the requests are
        // counted.
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult {}));
        QVERIFY(f.deliver({ server(ServerEvent::Error { "c", std::nullopt, code, "Sign in again" }) }));
        QTest::qWait(0);
        QCOMPARE(f.sentMethods().count(Method::getConfig), configReads);
        QCOMPARE(f.sync().banner(), (SyncBanner { SyncBanner::Kind::error, "Sign in again", code }));
        if (configReads > 0)
            QTRY_VERIFY(f.model->settings()->config());
    }

    // Once the stream has ended, no event of a run can come any more.
    void endOfTheEventStreamInterruptsARun_data()
    {
        QTest::addColumn<StreamEnd>("reason");
        QTest::addColumn<bool>("running");
        QTest::addColumn<SyncPhase>("phase");
        QTest::newRow("restarts given up during a run")
            << StreamEnd::gaveUp << true << SyncPhase::interrupted;
        QTest::newRow("clean exit during a run") << StreamEnd::cleanExit << true << SyncPhase::interrupted;
        QTest::newRow("relaunch failed while idle") << StreamEnd::relaunchFailed << false << SyncPhase::idle;
    }
    void endOfTheEventStreamInterruptsARun()
    {
        QFETCH(StreamEnd, reason);
        QFETCH(bool, running);
        QFETCH(SyncPhase, phase);

        Fixture f;
        if (running)
            QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        // Ends the client's event stream with the row's reason, as when the helper is gone for
        // good.
        f.client->events().finish(reason);
        QTRY_COMPARE(f.sync().phase(), phase);
        // Checking the phase again after qWait(0) makes sure it does not move past the expected
        // value once it has reached it.
        QTest::qWait(0);
        QCOMPARE(f.sync().phase(), phase);
    }

    // A stopped bridge consumes the events and routes none, not even the end.
    void shutdownStopsRouting()
    {
        Fixture f;
        QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        // After shutdown, the bridge still drains the stream, so deliver's wait succeeds, but no
        // event takes effect. The model never becomes ready, no log is kept, and the run stays
        // running even after SyncDone and the stream's end.
        f.model->shutdown();
        QVERIFY(f.deliver({ HelperEvent::helperReady(), logLine("late"),
            server(ServerEvent::SyncDone { "c", "run-1", {} }) }));
        f.client->events().finish(StreamEnd::gaveUp);
        QTest::qWait(0);
        QVERIFY(!f.model->isReady());
        QVERIFY(f.model->diagnostics()->logs().isEmpty());
        QCOMPARE(f.sync().phase(), SyncPhase::running);
    }

    // MARK: Selection

    void selectionIsPreviewedInNameOrder()
    {
        Fixture f;
        // The library holds a folder, and the id "dup" twice with two names. The selection adds
        // "gone", which is not in the library at all.
        QVERIFY(f.loadLibrary({ playlist("p10", "Set 10"), playlist("p2", "Set 2"), playlist("pb", "beta"),
            playlist("pa", "Alpha"), playlist("folder", "Folder", true), playlist("dup", "Same"),
            playlist("dup", "Same, later") }));
        f.model->library()->setSelection({ "p10", "p2", "pb", "pa", "folder", "gone", "dup" });
        // Five preview replies are queued for the five playlists expected to be previewed. The
        // folder and the unknown id get no request, and the duplicated id is asked for only once.
        f.client->enqueue(Method::getPlaylistTracks,
            QList<Outcome>(5, Outcome::encoded(PreviewTracksResult { { PreviewTrackDTO {} } })));

        f.model->selectionChanged();
        // The preview reports loading as soon as the selection changes, before the quiet period
        // has passed. Advancing the clock by kDebounce then lets the requests go out.
        QVERIFY(f.model->preview()->isLoading());
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_VERIFY(!f.model->preview()->isLoading());
        // Names are ordered without regard to case and with numbers compared by value. Alpha comes
        // before beta, Same before Set 2, and Set 2 before Set 10 although "1" sorts before "2" as
        // a character. The requests sent and the groups shown must both follow this order.
        const QStringList order { "pa", "pb", "dup", "p2", "p10" };
        QCOMPARE(f.previewRequests(), order);
        QStringList shown;
        for (const auto& group : f.model->preview()->groups())
            shown.append(group->id());
        QCOMPARE(shown, order);
    }

    void selectionDuringARunOnlyClearsThePreview_data()
    {
        // Covers a start whose reply came back but whose run has no start event yet (preparing),
        // and a run under way.
        QTest::addColumn<bool>("started");
        QTest::newRow("preparing") << false;
        QTest::newRow("running") << true;
    }
    void selectionDuringARunOnlyClearsThePreview()
    {
        QFETCH(bool, started);

        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        f.model->library()->setSelection({ "p1" });
        // The start reply arrives, but the phase stays preparing until the helper's SyncStarted
        // event. In the running row, runWithReviews delivers that event along with one playlist.
        f.client->enqueue(Method::startSync, json("{'runId':'run-1'}"));
        f.model->startSync();
        if (started)
            QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        QTRY_COMPARE(f.client->waiting(), 0);
        const SyncPhase phase = f.sync().phase();
        QCOMPARE(phase, started ? SyncPhase::running : SyncPhase::preparing);

        // A selection change during a run sends no preview request, even after the quiet period.
        // The preview does not stay loading, and the run's phase and groups are untouched.
        f.model->selectionChanged();
        f.clock.advance(PreviewStore::kDebounce);
        QTest::qWait(0);
        QVERIFY(f.previewRequests().isEmpty());
        QVERIFY(!f.model->preview()->isLoading());
        QCOMPARE(f.sync().phase(), phase);
        QCOMPARE(f.sync().groups().size(), started ? 1 : 0);
    }

    void selectionAfterARunClearsItsResults()
    {
        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        // The run is finished before the new selection, so the next selection change is made after
        // a done run.
        QVERIFY(f.deliver({ server(ServerEvent::SyncDone { "c", "run-1", {} }) }));
        f.model->library()->setSelection({ "p1" });
        f.client->enqueue(Method::getPlaylistTracks, Outcome::encoded(PreviewTracksResult {}));

        // The selection change resets the sync store at once, before any clock advance: idle, no
        // groups, no summary and no run id. The preview of p1 is asked for once the quiet period
        // passes.
        f.model->selectionChanged();
        QCOMPARE(f.sync().phase(), SyncPhase::idle);
        QVERIFY(f.sync().groups().isEmpty());
        QCOMPARE(f.sync().summary(), std::nullopt);
        QCOMPARE(f.sync().runId(), std::nullopt);
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_COMPARE(f.previewRequests(), QStringList { "p1" });
    }

    // MARK: Starting a sync

    // A start that the library store declines or that fails shows its banner and
    // goes back to where it was, with the preview of the selection restored; an
    // accepted start stays preparing until the helper's events move it on.
    void startOutcome_data()
    {
        // Columns: the selection, the startSync reply (none where no request is expected), whether
        // the start goes through retryTrack, the phases the sync store passes through, and the
        // banner expected at the end.
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<std::optional<Outcome>>("reply");
        QTest::addColumn<bool>("viaRetry");
        QTest::addColumn<QList<SyncPhase>>("phases");
        QTest::addColumn<std::optional<SyncBanner>>("banner");

        const QList<SyncPhase> preparing { SyncPhase::preparing };
        const QList<SyncPhase> backToIdle { SyncPhase::preparing, SyncPhase::idle };
        const SyncBanner nothingSelected { SyncBanner::Kind::info, "Select one or more playlists first.",
            {} };
        QTest::newRow("accepted") << QStringList { "p1" } << std::optional(json("{'runId':'r'}")) << false
                                  << preparing << std::optional<SyncBanner>();
        QTest::newRow("a retry runs the same start")
            << QStringList { "p1" } << std::optional(json("{'runId':'r'}")) << true << preparing
            << std::optional<SyncBanner>();
        // With nothing selected, no startSync is sent. The phase goes to preparing and back to
        // idle with an info banner asking for a selection.
        QTest::newRow("nothing selected") << QStringList {} << std::optional<Outcome>() << false << backToIdle
                                          << std::optional(nothingSelected);
        // A folder alone counts as nothing selected. This row goes through retryTrack, which shows
        // that a retry applies the same checks as a start.
        QTest::newRow("only a folder selected") << QStringList { "folder" } << std::optional<Outcome>()
                                                << true << backToIdle << std::optional(nothingSelected);
        // The engine error's message becomes an error banner without its code.
        QTest::newRow("engine error")
            << QStringList { "p1" }
            << std::optional(Outcome::engineError("sync_in_progress", "A sync is already running.")) << false
            << backToIdle
            << std::optional(SyncBanner { SyncBanner::Kind::error, "A sync is already running.", {} });
        // A time-out shows the user text of requestTimedOut as an error banner.
        QTest::newRow("time-out") << QStringList { "p1" } << std::optional(Outcome::timeout()) << false
                                  << backToIdle
                                  << std::optional(SyncBanner { SyncBanner::Kind::error,
                                         HelperError::requestTimedOut().userText(), {} });
    }
    void startOutcome()
    {
        QFETCH(QStringList, selection);
        QFETCH(std::optional<Outcome>, reply);
        QFETCH(bool, viaRetry);
        QFETCH(QList<SyncPhase>, phases);
        QFETCH(std::optional<SyncBanner>, banner);

        Fixture f;
        QList<SyncPhase> seen;
        // Records every phase the store announces, so the whole sequence can be compared and not
        // just the last phase.
        connect(&f.sync(), &SyncStore::phaseChanged, this, [&] { seen.append(f.sync().phase()); });
        QVERIFY(f.loadLibrary({ playlist("p1", "One"), playlist("folder", "Folder", true) }));
        f.model->library()->setSelection(QSet<QString>(selection.begin(), selection.end()));
        // Two preview replies: one for the preview before the start, and one for the preview that
        // comes back after a declined start.
        f.client->enqueue(Method::getPlaylistTracks,
            { Outcome::encoded(PreviewTracksResult { { PreviewTrackDTO {} } }),
                Outcome::encoded(PreviewTracksResult { { PreviewTrackDTO {} } }) });
        f.model->selectionChanged();
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_VERIFY(!f.model->preview()->isLoading());
        const qsizetype shownGroups = f.model->preview()->groups().size();
        // An earlier warning is set so the test can see that the start's outcome replaces it.
        // Every row's expected banner, including none for an accepted start, differs from this
        // one.
        f.sync().setBanner(SyncBanner { SyncBanner::Kind::warning, "earlier", {} });
        if (reply)
            f.client->enqueue(Method::startSync, *reply);
        // Holding replies lets the test look at the moment right after the call. The phase is
        // already preparing and the preview groups are cleared before any answer arrives.
        f.client->setHoldReplies(true);

        if (viaRetry)
            f.model->retryTrack(QStringLiteral("any#3"));
        else
            f.model->startSync();
        QCOMPARE(seen.first(), SyncPhase::preparing);
        QVERIFY(f.model->preview()->groups().isEmpty());

        f.client->setHoldReplies(false);
        f.client->release();
        // The banner and the end of waiting are both checked with retries, because the reply is
        // handled asynchronously after release.
        QTRY_COMPARE(f.sync().banner(), banner);
        QTRY_COMPARE(f.client->waiting(), 0);
        QTest::qWait(0);
        QCOMPARE(seen, phases);
        const SyncPhase phase = phases.last();
        const qsizetype starts = f.sentMethods().count(Method::startSync);
        // Exactly one startSync goes out when a reply was queued, and none when the selection held
        // no playlist.
        QCOMPARE(starts, reply ? 1 : 0);
        if (starts > 0) {
            // The request names the one selected playlist with its source, id and name, and
            // carries no options, whether it came from startSync or retryTrack.
            const auto& request = std::get<Request::StartSync>(f.client->sent().last().request.value);
            QCOMPARE(
                request.selection, (QList<PlaylistSelection> { { PlaylistSourceId::spotify, "p1", "One" } }));
            QCOMPARE(request.options, std::nullopt);
        }

        // The preview comes back only when no run began.
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_VERIFY(!f.model->preview()->isLoading());
        // After a declined start the preview comes back with as many groups as before. After an
        // accepted start it stays empty while preparing.
        QCOMPARE(f.model->preview()->groups().size(), phase == SyncPhase::preparing ? 0 : shownGroups);
    }

    // A run that stops before any of its playlists is reported (crashed, cancelled)
    // leaves no groups: the detail shows the selection's preview again instead of
    // an empty one, and a preview asked for while the helper was down is asked for
    // again once it is back.
    void previewComesBackAfterARunWithoutGroups_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("helper crashed") << true;
        QTest::newRow("cancelled") << false;
    }
    void previewComesBackAfterARunWithoutGroups()
    {
        QFETCH(bool, crash);
        Fixture f;
        // Sets up a preview of one group for p1 before the run begins.
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        f.model->library()->setSelection({ QStringLiteral("p1") });
        f.client->enqueue(Method::getPlaylistTracks, Outcome::encoded(PreviewTracksResult { { PreviewTrackDTO {} } }));
        f.model->selectionChanged();
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_COMPARE(f.model->preview()->groups().size(), 1);

        // The start event empties the preview, because the run's groups take its place in the
        // detail.
        f.model->startSync();
        QTRY_COMPARE(f.client->waiting(), 0);
        QVERIFY(f.deliver({ server(ServerEvent::SyncStarted { "c", "run-1", 1 }) }));
        QVERIFY(f.model->preview()->groups().isEmpty());
        // While the helper is down its preview requests fail: the playlist says so.
        f.client->enqueue(Method::getPlaylistTracks,
            { Outcome::failure(HelperError::helperUnavailable()), Outcome::failure(HelperError::helperUnavailable()) });
        if (crash)
            QVERIFY(f.deliver({ HelperEvent::helperCrashed() }));
        else
            f.model->cancelSync();
        // Neither a crash nor a cancel leaves groups, because no PlaylistStarted event ever came.
        QVERIFY(f.sync().groups().isEmpty());
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_COMPARE(f.model->preview()->groups().size(), 1);
        QTRY_VERIFY(!f.model->preview()->isLoading());
        QVERIFY(f.model->preview()->groups().first()->loadFailed());

        f.client->enqueue(Method::getPlaylistTracks, Outcome::encoded(PreviewTracksResult { { PreviewTrackDTO {} } }));
        // A ready event makes the model ask for the preview again. After the quiet period the
        // group loads without failure and shows its single track.
        QVERIFY(f.deliver({ HelperEvent::helperReady() }));
        f.clock.advance(PreviewStore::kDebounce);
        QTRY_VERIFY(!f.model->preview()->isLoading());
        QCOMPARE(f.model->preview()->groups().size(), 1);
        QVERIFY(!f.model->preview()->groups().first()->loadFailed());
        QCOMPARE(f.model->preview()->trackCount(), 1);
    }

    void startDeclinedAfterARunReturnsToThatRun()
    {
        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        QVERIFY(f.deliver({ server(ServerEvent::SyncDone { "c", "run-1", {} }) }));

        // No selection was set on the library, so the start is declined with a banner. The
        // finished run comes back as it was, done with its one group, and no preview is asked for
        // because the run's groups are still what is shown.
        f.model->startSync();
        QTRY_VERIFY(f.sync().banner());
        QCOMPARE(f.sync().phase(), SyncPhase::done);
        QCOMPARE(f.sync().groups().size(), 1);
        f.clock.advance(PreviewStore::kDebounce);
        QTest::qWait(0);
        QVERIFY(f.previewRequests().isEmpty());
    }

    // Only the newest start writes its outcome; a phase set meanwhile stays.
    void onlyTheNewestStartWritesItsOutcome_data()
    {
        // Both starts are answered with an engine error, the first queued reply going to the first
        // start. A second start wins with its own failure and goes back to idle. A cancel in
        // between keeps the phase cancelled, and the banner is then the first start's, since that
        // start is still the newest.
        QTest::addColumn<bool>("cancelInBetween");
        QTest::addColumn<SyncPhase>("phase");
        QTest::newRow("a second start") << false << SyncPhase::idle;
        QTest::newRow("a cancel") << true << SyncPhase::cancelled;
    }
    void onlyTheNewestStartWritesItsOutcome()
    {
        QFETCH(bool, cancelInBetween);
        QFETCH(SyncPhase, phase);

        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        f.model->library()->setSelection({ "p1" });
        f.client->enqueue(Method::startSync,
            { Outcome::engineError("a", "first failed"), Outcome::engineError("b", "second failed") });
        // Holding replies makes both calls happen before either answer arrives, so the answers
        // come after the newer action.
        f.client->setHoldReplies(true);
        f.model->startSync();
        if (cancelInBetween)
            f.model->cancelSync();
        else
            f.model->startSync();
        f.client->setHoldReplies(false);
        f.client->release();
        QTRY_COMPARE(f.client->waiting(), 0);
        QTest::qWait(0);

        QCOMPARE(f.sync().phase(), phase);
        QCOMPARE(f.sync().banner()->message,
            cancelInBetween ? QStringLiteral("first failed") : QStringLiteral("second failed"));
    }

    // A start whose request fails although the helper began its run (the reply
    // held back past its time-out): the run's own notice, an expired sign-in
    // with its Reconnect, is what stays. A failure that comes before the run's
    // start event shows, over that notice or alone, and is withdrawn once the
    // start event arrives after all.
    void startFailureOverARunThatStarted_data()
    {
        // startEventFirst delivers the run's start event before the time-out reply is released.
        // noticeFirst delivers the expired sign-in error before it.
        QTest::addColumn<bool>("startEventFirst");
        QTest::addColumn<bool>("noticeFirst");
        QTest::newRow("the run began, then the time-out") << true << true;
        QTest::newRow("the time-out, then the run began") << false << false;
        QTest::newRow("the time-out over a notice, then the run began") << false << true;
    }
    void startFailureOverARunThatStarted()
    {
        QFETCH(bool, startEventFirst);
        QFETCH(bool, noticeFirst);

        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        f.model->library()->setSelection({ "p1" });
        // The scripted time-out is held, so waiting reaches 1 and events can be placed before the
        // failure arrives.
        f.client->enqueue(Method::startSync, Outcome::timeout());
        f.client->setHoldReplies(true);
        f.model->startSync();
        QTRY_COMPARE(f.client->waiting(), 1);

        const HelperEvent runStarted = server(ServerEvent::SyncStarted { "c", "run-1", 1 });
        const QString expired = QStringLiteral("spotify_auth_expired");
        const SyncBanner notice { SyncBanner::Kind::error, "Spotify sign-in has expired", expired };
        const SyncBanner timedOut { SyncBanner::Kind::error, HelperError::requestTimedOut().userText(), {} };
        if (startEventFirst)
            QVERIFY(f.deliver({ runStarted }));
        if (noticeFirst)
            QVERIFY(f.deliver({ server(ServerEvent::Error { "c", "spotify", expired, notice.message }) }));

        f.client->setHoldReplies(false);
        f.client->release();
        QTRY_COMPARE(f.client->waiting(), 0);
        QTest::qWait(0);
        // When the time-out comes first, its banner shows at first. The later start event must
        // withdraw it, leaving the notice if there was one, or no banner at all.
        if (!startEventFirst) {
            QCOMPARE(f.sync().banner(), timedOut);
            QVERIFY(f.deliver({ runStarted }));
        }
        QCOMPARE(f.sync().banner(), noticeFirst ? std::optional(notice) : std::nullopt);
        // In every row the run ends up running under run-1: a failed request does not undo a run
        // the helper started.
        QCOMPARE(f.sync().phase(), SyncPhase::running);
        QCOMPARE(f.sync().runId(), QStringLiteral("run-1"));
    }

    // A run cancelled before the helper confirmed it has no groups of its own:
    // once the helper's start event has emptied the groups, the selection's
    // preview comes back, also when the start was a second one over the first
    // run's groups.
    void previewComesBackAfterAnUnconfirmedStartIsCancelled_data()
    {
        QTest::addColumn<bool>("afterARun");
        QTest::newRow("a first start") << false;
        QTest::newRow("a second start over the first run's groups") << true;
    }
    void previewComesBackAfterAnUnconfirmedStartIsCancelled()
    {
        QFETCH(bool, afterARun);
        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("pl", "One") }));
        f.model->library()->setSelection({ QStringLiteral("pl") });
        if (afterARun) {
            QVERIFY(f.runWithReviews({ "pl#0" }, {}));
            QVERIFY(f.deliver({ server(ServerEvent::SyncDone { "c", "run-1", {} }) }));
            QCOMPARE(f.sync().groups().size(), 1);
        }
        // The run-2 reply is held, and the cancel comes right after the start. With an earlier
        // run, its groups remain after the cancel; with no earlier run, there are none.
        f.client->enqueue(Method::startSync, json("{'runId':'run-2'}"));
        f.client->setHoldReplies(true);
        f.model->startSync();
        f.model->cancelSync();
        QCOMPARE(f.sync().groups().isEmpty(), !afterARun);

        f.client->enqueue(
            Method::getPlaylistTracks, Outcome::encoded(PreviewTracksResult { { PreviewTrackDTO {} } }));
        // The start event for run-2 arrives after the cancel. It empties any earlier groups, while
        // the phase stays cancelled.
        QVERIFY(f.deliver({ server(ServerEvent::SyncStarted { "c", "run-2", 1 }) }));
        f.client->setHoldReplies(false);
        f.client->release();
        QTRY_COMPARE(f.client->waiting(), 0);
        QCOMPARE(f.sync().phase(), SyncPhase::cancelled);
        QVERIFY(f.sync().groups().isEmpty());
        f.clock.advance(PreviewStore::kDebounce);
        // The preview then comes back: pl is asked for exactly once and shows its one track.
        QTRY_COMPARE(f.model->preview()->groups().size(), 1);
        QCOMPARE(f.model->preview()->trackCount(), 1);
        QCOMPARE(f.previewRequests(), QStringList { "pl" });
    }

    // MARK: Cancel and review

    void cancelMarksTheRunBeforeTellingTheHelper_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<std::optional<QString>>("runId");
        // A run id exists only when a SyncStarted event named the run; before that, the cancel is
        // sent without one.
        QTest::newRow("with a run id") << true << std::optional<QString>("run-1");
        QTest::newRow("before the helper named the run") << false << std::optional<QString>();
    }
    void cancelMarksTheRunBeforeTellingTheHelper()
    {
        QFETCH(bool, started);
        QFETCH(std::optional<QString>, runId);

        Fixture f;
        if (started)
            QVERIFY(f.runWithReviews({ "pl#0" }, {}));
        std::optional<SyncPhase> phaseWhenSent;
        // requestReceived fires when the client receives the request. Capturing the phase there
        // shows the store was already cancelled before the cancel went out.
        connect(f.client, &test::ScriptedHelperClient::requestReceived, this,
            [&] { phaseWhenSent = f.sync().phase(); });
        f.model->cancelSync();
        QCOMPARE(f.sync().phase(), SyncPhase::cancelled);
        QTRY_COMPARE(f.client->sent().size(), 1);
        QCOMPARE(phaseWhenSent, SyncPhase::cancelled);
        QCOMPARE(f.client->sent().first().request, Request::cancelSync(runId));
        // The cancel request carries no time-out, unlike the account requests, which use
        // kDefaultTimeout.
        QCOMPARE(f.client->sent().first().timeout, std::nullopt);
    }

    void reviewDecisionsCarryTheRunId_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<ReviewDecision>("decision");
        // In the started rows pl#1 waits for review. The web-address row has no run, so its
        // decision goes out with no run id.
        QTest::newRow("accept during a run") << true << false << ReviewDecision::accept();
        QTest::newRow("a candidate") << true << false << ReviewDecision::candidate("cand-2");
        QTest::newRow("a web address, no run id")
            << false << false << ReviewDecision::url("https://example.org/a");
        QTest::newRow("skip") << true << true << ReviewDecision::skip();
    }
    void reviewDecisionsCarryTheRunId()
    {
        QFETCH(bool, started);
        QFETCH(bool, skip);
        QFETCH(ReviewDecision, decision);

        Fixture f;
        if (started)
            QVERIFY(f.runWithReviews({ "pl#0", "pl#1" }, { "pl#1" }));
        if (skip)
            f.model->skipTrack(QStringLiteral("pl#1"));
        else
            f.model->submitReview(QStringLiteral("pl#1"), decision);
        QTRY_COMPARE(f.client->sent().size(), 1);
        const std::optional<QString> runId = started ? std::optional<QString>("run-1") : std::nullopt;
        // The decision request carries the run id if there is one, the track id and the decision,
        // with no time-out.
        QCOMPARE(f.client->sent().first().request, Request::reviewDecision(runId, "pl#1", decision));
        QCOMPARE(f.client->sent().first().timeout, std::nullopt);
        // The helper's events move the track on, not the model: until they do, it
        // waits with its decision sent, out of the review count.
        if (started) {
            QVERIFY(f.sync().trackState(QStringLiteral("pl#1")).isDecisionSent());
            QCOMPARE(f.sync().reviewCount(), 0);
        }
    }

    // The sample run flags track 1 and goes on to its end: the track stays in the
    // queue after syncDone, the review opens on it and the decision goes with
    // that run's id.
    void sampleRunKeepsItsReviewAfterTheEnd()
    {
        // Uses the MockHelperClient playing the sample sync script instead of the scripted client,
        // and a model with default options.
        auto owned = std::make_unique<MockHelperClient>(QMap<Method, JSONValue> {}, SampleData::syncScript());
        MockHelperClient* client = owned.get();
        AppModel model(std::move(owned));
        client->play(false);
        QTRY_COMPARE(model.sync().phase(), SyncPhase::done);
        QTRY_COMPARE(model.sync().summary().has_value(), true);

        // Track 1 of the sample is the one the script flags. It must still be in the review queue
        // after the run has reached done and has a summary.
        const QString flagged = SampleData::trackId(1);
        QCOMPARE(model.sync().reviewCount(), 1);
        QCOMPARE(model.sync().reviewQueue().size(), 1);
        QCOMPARE(model.sync().reviewQueue().first()->id(), flagged);
        model.openReview();
        QVERIFY(model.isInspectorPresented());
        QCOMPARE(model.focusedReviewTrackId(), flagged);
        QVERIFY(model.resolvedFocusedReview());
        QVERIFY(model.canSkip(flagged));

        // Choosing candidate c1 sends one decision under run-1. Since no other track waits, the
        // inspector closes, the review count drops to 0 and the track can no longer be skipped.
        QVERIFY(model.decideFocusedReview(ReviewDecision::candidate("c1")));
        QTRY_COMPARE(client->sent().size(), 1);
        QCOMPARE(client->sent().first(),
            Request::reviewDecision(QStringLiteral("run-1"), flagged, ReviewDecision::candidate("c1")));
        QVERIFY(!model.isInspectorPresented());
        QCOMPARE(model.sync().reviewCount(), 0);
        QVERIFY(!model.canSkip(flagged));
    }

    // A start after a finished run keeps that run's waiting tracks reviewable
    // while it waits, after it was cancelled, and after it was refused: their
    // decisions go with the finished run's id, not with none.
    void finishedRunsReviewsOutliveANewStart_data()
    {
        // refused: the finished run's phase done comes back. cancelled, then refused: the cancel
        // made while the start waited stays.
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<SyncPhase>("phase");
        QTest::newRow("refused") << false << SyncPhase::done;
        QTest::newRow("cancelled, then refused") << true << SyncPhase::cancelled;
    }
    void finishedRunsReviewsOutliveANewStart()
    {
        QFETCH(bool, cancelled);
        QFETCH(SyncPhase, phase);

        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1" }, { "pl#0", "pl#1" }, { CandidateDTO { .id = "c1" } }));
        QVERIFY(f.deliver({ server(ServerEvent::SyncDone { "c", "run-1", {} }) }));
        f.model->openReview();
        // Clearing the recorded requests here numbers the later ones from zero: the held
        // startSync, the first decision, then the second.
        f.client->clearSent();
        f.client->setHoldReplies(true);
        f.model->library()->setSelection({ QStringLiteral("p1") });
        f.model->startSync();
        QCOMPARE(f.sync().phase(), SyncPhase::preparing);
        // The new start clears the run id while it prepares, yet the decision below still carries
        // run-1, the finished run's id, not none.
        QCOMPARE(f.sync().runId(), std::nullopt);
        if (cancelled)
            f.model->cancelSync();
        QVERIFY(f.model->isInspectorPresented());
        QVERIFY(f.model->decideFocusedReview(ReviewDecision::accept()));
        QTRY_COMPARE(f.client->sent().size(), 2);
        QCOMPARE(f.client->sent()[1].request, Request::reviewDecision("run-1", "pl#0", ReviewDecision::accept()));

        // The helper refuses the start: the finished run is shown again, still
        // reviewable; a cancel pressed meanwhile stays.
        f.client->enqueue(Method::startSync, Outcome::engineError("sync_in_progress", "Busy."));
        f.client->setHoldReplies(false);
        f.client->release();
        QTRY_VERIFY(f.sync().banner());
        QCOMPARE(f.sync().phase(), phase);
        // One of the two tracks still waits after the refusal, and it can be decided under run-1.
        QCOMPARE(f.sync().reviewCount(), 1);
        QVERIFY(f.model->decideFocusedReview(ReviewDecision::skip()));
        QTRY_COMPARE(f.client->sent().size(), 3);
        QCOMPARE(f.client->sent()[2].request, Request::reviewDecision("run-1", "pl#1", ReviewDecision::skip()));
    }

    // Deciding the waiting tracks one after another, quicker than the helper
    // answers, sends one decision per track: a decided track is never focused,
    // stepped to or opened again, and a second decision for it is not sent.
    void eachTrackGetsOneDecision()
    {
        Fixture f;
        // Three tracks, of which pl#0 and pl#1 wait, all with candidate c1 on offer.
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1", "pl#2" }, { "pl#0", "pl#1" }, { CandidateDTO { .id = "c1" } }));
        f.model->openReview();
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#0"));
        QVERIFY(f.model->decideFocusedReview(ReviewDecision::accept()));
        // After pl#0 is decided, focus moves to pl#1. Stepping forward stays on pl#1, because the
        // decided pl#0 is no longer stepped to.
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#1"));
        f.model->stepReview(1);
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#1"));
        QVERIFY(f.model->decideFocusedReview(ReviewDecision::skip()));
        // With both decided, the focus is cleared, the inspector closes, and another decision
        // returns false.
        QCOMPARE(f.model->focusedReviewTrackId(), std::nullopt);
        QVERIFY(!f.model->isInspectorPresented());
        QVERIFY(!f.model->decideFocusedReview(ReviewDecision::accept()));

        // Nothing brings a decided track back before the helper moves it on.
        f.model->focusReview(QStringLiteral("pl#0"));
        // Focusing a decided track resolves to nothing. Opening the review does not present the
        // inspector, and submitReview and skipTrack on the decided tracks send nothing.
        QCOMPARE(f.model->resolvedFocusedReview(), nullptr);
        QVERIFY(!f.model->decideFocusedReview(ReviewDecision::accept()));
        f.model->openReview();
        QVERIFY(!f.model->isInspectorPresented());
        f.model->submitReview(QStringLiteral("pl#0"), ReviewDecision::skip());
        f.model->skipTrack(QStringLiteral("pl#1"));
        QCOMPARE(f.sync().reviewCount(), 0);

        // qWait(0) lets anything queued be sent before counting: only the two original decisions
        // went out.
        QTest::qWait(0);
        QCOMPARE(f.client->sent().size(), 2);
        QCOMPARE(f.client->sent()[0].request, Request::reviewDecision("run-1", "pl#0", ReviewDecision::accept()));
        QCOMPARE(f.client->sent()[1].request, Request::reviewDecision("run-1", "pl#1", ReviewDecision::skip()));

        // Asked again, the track takes a decision again.
        QVERIFY(f.deliver({ server(ServerEvent::NeedsReview { "c", "pl#0", "pl#0", std::nullopt, {} }) }));
        // Asked for again, pl#0 waits once more: opening the review focuses it, and a third
        // decision goes out.
        f.model->openReview();
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#0"));
        QVERIFY(f.model->decideFocusedReview(ReviewDecision::skip()));
        QTRY_COMPARE(f.client->sent().size(), 3);
    }

    // Retry starts a run only when none is live, and Skip reaches the helper only for
    // a row of the live run: a second start mid-run would be refused by the helper,
    // and a preview row or a row of an ended run has no run to be skipped in.
    void rowActionsNeedTheirRun_data()
    {
        QTest::addColumn<QString>("stage"); // none, preparing, running, done, cancelled
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<QList<Method>>("sent");

        const QList<Method> nothing;
        QTest::newRow("retry while running") << "running" << false << "pl#0" << nothing;
        QTest::newRow("retry while a start waits") << "preparing" << false << "pl#0" << nothing;
        QTest::newRow("retry after the run")
            << "done" << false << "pl#0" << QList<Method> { Method::startSync };
        QTest::newRow("retry after a cancel")
            << "cancelled" << false << "pl#0" << QList<Method> { Method::startSync };
        QTest::newRow("skip a row of the run")
            << "running" << true << "pl#0" << QList<Method> { Method::reviewDecision };
        QTest::newRow("skip a row of another playlist") << "running" << true << "other#0" << nothing;
        QTest::newRow("skip a preview row") << "none" << true << "p1#0" << nothing;
        QTest::newRow("skip after the run") << "done" << true << "pl#0" << nothing;
        QTest::newRow("skip after a cancel") << "cancelled" << true << "pl#0" << nothing;
    }
    void rowActionsNeedTheirRun()
    {
        QFETCH(QString, stage);
        QFETCH(bool, skip);
        QFETCH(QString, trackId);
        QFETCH(QList<Method>, sent);

        Fixture f;
        QVERIFY(f.loadLibrary({ playlist("p1", "One") }));
        f.model->library()->setSelection({ "p1" });
        // The start reply is queued in every row, but only the rows that send startSync use it.
        f.client->enqueue(Method::startSync, json("{'runId':'r'}"));
        // For running, done and cancelled, the run comes from events. Done adds SyncDone, and
        // cancelled waits until the cancel request has been sent.
        if (stage != "none" && stage != "preparing")
            QVERIFY(f.runWithReviews({ "pl#0", "pl#1" }, {}));
        if (stage == "done")
            QVERIFY(f.deliver({ server(ServerEvent::SyncDone { "c", "run-1", {} }) }));
        if (stage == "cancelled") {
            f.model->cancelSync();
            QTRY_VERIFY(f.sentMethods().contains(Method::cancelSync));
        }
        // preparing holds the start's reply, so the start is still waiting when the row action is
        // tried.
        if (stage == "preparing") {
            f.client->setHoldReplies(true);
            f.model->startSync();
            QTRY_COMPARE(f.client->waiting(), 1);
        }
        const qsizetype before = f.client->sent().size();
        const SyncPhase phase = f.sync().phase();

        // canSkip or canRetry must agree with whether the action sends a request, so the buttons
        // offer only what will reach the helper.
        QCOMPARE(skip ? f.model->canSkip(trackId) : f.model->canRetry(), !sent.isEmpty());
        if (skip)
            f.model->skipTrack(trackId);
        else
            f.model->retryTrack(trackId);
        // The sent requests are compared as soon as they appear, then again after qWait(0), so
        // nothing extra goes out later.
        QTRY_COMPARE(f.sentMethods().mid(before), sent);
        QTest::qWait(0);
        QCOMPARE(f.sentMethods().mid(before), sent);
        // When nothing is sent, the phase is unchanged and no banner appears: a refused action is
        // silent.
        if (sent.isEmpty()) {
            QCOMPARE(f.sync().phase(), phase);
            QCOMPARE(f.sync().banner(), std::nullopt);
        }
        // Releases the held start in the preparing row, so no request is left waiting when the
        // fixture ends.
        f.client->setHoldReplies(false);
        f.client->release();
    }

    void withoutAClientNothingIsSent()
    {
        Fixture f(false);
        // Without a client, cancel, review, skip, selection and start do nothing: the phase stays
        // idle and no banner is shown.
        f.model->cancelSync();
        f.model->submitReview(QStringLiteral("pl#1"), ReviewDecision::accept());
        f.model->skipTrack(QStringLiteral("pl#1"));
        f.model->selectionChanged();
        f.model->startSync();
        QCOMPARE(f.sync().phase(), SyncPhase::idle);
        QCOMPARE(f.sync().banner(), std::nullopt);

        // Connecting Spotify without a helper completes without failing.
        test::TaskProbe<void> spotify(f.model->connectSpotify());
        QTRY_VERIFY(spotify.isDone());
        QVERIFY(!spotify.failed());

        test::TaskProbe<void> store(f.model->storeAccountToken(AccountService::soundcloud, "token"));
        test::TaskProbe<SettingsStore::WriteOutcome> disconnect(
            f.model->disconnectAccount(AccountService::spotify));
        test::TaskProbe<JSONValue> params(f.model->requestSpotifyAuthParams<JSONValue>());
        QTRY_VERIFY(store.isDone() && disconnect.isDone() && params.isDone());
        // Storing a token and asking for auth parameters fail with helperUnavailable, and a
        // disconnect is refused with that same error.
        QCOMPARE(store.error<HelperError>(), HelperError::helperUnavailable());
        QCOMPARE(disconnect.value().outcome, SettingsStore::Outcome::refused);
        QCOMPARE(disconnect.value().error, HelperError::helperUnavailable());
        QCOMPARE(params.error<HelperError>(), HelperError::helperUnavailable());
    }

    // MARK: Review focus

    void openReview_data()
    {
        QTest::addColumn<QStringList>("waiting");
        QTest::addColumn<std::optional<QString>>("focus");
        QTest::addColumn<std::optional<QString>>("focused");
        QTest::addColumn<bool>("presented");
        // The waiting tracks, the focus set beforehand, the focus expected after opening the
        // review, and whether the inspector is shown.
        QTest::newRow("first waiting track") << QStringList { "pl#1", "pl#3" } << std::optional<QString>()
                                             << std::optional<QString>("pl#1") << true;
        // A focus on a track that still waits is kept.
        QTest::newRow("focus kept") << QStringList { "pl#1", "pl#3" } << std::optional<QString>("pl#3")
                                    << std::optional<QString>("pl#3") << true;
        // A stale focus on a track that does not wait moves to the first waiting one.
        QTest::newRow("stale focus moves to the first")
            << QStringList { "pl#1", "pl#3" } << std::optional<QString>("pl#0")
            << std::optional<QString>("pl#1") << true;
        // With nothing waiting, the focus ends up empty and the inspector stays hidden, stale
        // focus or not.
        QTest::newRow("nothing waiting, no focus")
            << QStringList {} << std::optional<QString>() << std::optional<QString>() << false;
        QTest::newRow("nothing waiting, stale focus")
            << QStringList {} << std::optional<QString>("pl#2") << std::optional<QString>() << false;
    }
    void openReview()
    {
        QFETCH(QStringList, waiting);
        QFETCH(std::optional<QString>, focus);
        QFETCH(std::optional<QString>, focused);
        QFETCH(bool, presented);

        Fixture f;
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1", "pl#2", "pl#3" }, waiting));
        f.model->setFocusedReviewTrackId(focus);
        f.model->openReview();
        QCOMPARE(f.model->focusedReviewTrackId(), focused);
        QCOMPARE(f.model->isInspectorPresented(), presented);
        const auto resolved = f.model->resolvedFocusedReview();
        // The resolved review must be the focused track, or null exactly when there is no focus.
        QCOMPARE(resolved ? std::optional(resolved->id()) : std::nullopt, focused);
    }

    void stepReviewWrapsAround_data()
    {
        QTest::addColumn<std::optional<QString>>("focus");
        QTest::addColumn<int>("step");
        QTest::addColumn<std::optional<QString>>("focused");
        // pl#1, pl#2 and pl#3 wait in every row. Stepping wraps at both ends: forward from pl#3
        // gives pl#1, and back from pl#1 gives pl#3.
        QTest::newRow("next") << std::optional<QString>("pl#1") << 1 << std::optional<QString>("pl#2");
        QTest::newRow("next from the last")
            << std::optional<QString>("pl#3") << 1 << std::optional<QString>("pl#1");
        QTest::newRow("previous from the first")
            << std::optional<QString>("pl#1") << -1 << std::optional<QString>("pl#3");
        // No focus or a stale focus counts as the first waiting track. So +1 gives pl#2, and -1
        // from stale pl#0 gives pl#3.
        QTest::newRow("no focus counts as the first")
            << std::optional<QString>() << 1 << std::optional<QString>("pl#2");
        QTest::newRow("stale focus counts as the first")
            << std::optional<QString>("pl#0") << -1 << std::optional<QString>("pl#3");
    }
    void stepReviewWrapsAround()
    {
        QFETCH(std::optional<QString>, focus);
        QFETCH(int, step);
        QFETCH(std::optional<QString>, focused);

        Fixture f;
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1", "pl#2", "pl#3" }, { "pl#1", "pl#2", "pl#3" }));
        f.model->setFocusedReviewTrackId(focus);
        f.model->stepReview(step);
        QCOMPARE(f.model->focusedReviewTrackId(), focused);
    }

    void focusReviewShowsTheInspector()
    {
        Fixture f;
        // Focusing an id no run knows still sets the focus and shows the inspector, but resolves
        // to nothing. Stepping then clears the focus, because no track waits.
        f.model->focusReview(QStringLiteral("pl#9"));
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#9"));
        QVERIFY(f.model->isInspectorPresented());
        QCOMPARE(f.model->resolvedFocusedReview(), nullptr);
        f.model->stepReview(1);
        QCOMPARE(f.model->focusedReviewTrackId(), std::nullopt);
    }

    // The inspector's decision: only a decision on offer for the focused track
    // is sent, and the focus moves to the earliest track still waiting.
    void decideFocusedReview_data()
    {
        // Columns: the waiting tracks, whether they have candidates c1 and c2, the focus, the
        // decision tried, what is sent (none if nothing), and the focus and inspector state
        // afterwards.
        QTest::addColumn<QStringList>("waiting");
        QTest::addColumn<bool>("withCandidates");
        QTest::addColumn<std::optional<QString>>("focus");
        QTest::addColumn<ReviewDecision>("decision");
        QTest::addColumn<std::optional<ReviewDecision>>("sent");
        QTest::addColumn<std::optional<QString>>("focused");
        QTest::addColumn<bool>("presented");

        const QStringList three { "pl#1", "pl#2", "pl#3" };
        const auto id = [](const char* text) { return std::optional<QString>(text); };
        const auto sent = [](const ReviewDecision& d) { return std::optional<ReviewDecision>(d); };
        const std::optional<ReviewDecision> none;
        // After the middle track pl#2 is decided, the focus goes to pl#1, the earliest still
        // waiting, not to pl#3 after it.
        QTest::newRow("the middle one: focus goes to the first, not the next")
            << three << true << id("pl#2") << ReviewDecision::accept() << sent(ReviewDecision::accept())
            << id("pl#1") << true;
        QTest::newRow("the first one: focus goes to the second")
            << three << true << id("pl#1") << ReviewDecision::skip() << sent(ReviewDecision::skip())
            << id("pl#2") << true;
        QTest::newRow("the last one left: the inspector closes")
            << QStringList { "pl#3" } << true << id("pl#3") << ReviewDecision::candidate("c2")
            << sent(ReviewDecision::candidate("c2")) << std::optional<QString>() << false;
        // Only the focused track's own candidates c1 and c2 are on offer, so an id the track does
        // not have is refused and the focus stays.
        QTest::newRow("a candidate of another track is never sent")
            << three << true << id("pl#2") << ReviewDecision::candidate("stale") << none << id("pl#2") << true;
        // White space around a web address is trimmed before it is sent, and a track without
        // candidates can still be decided by address.
        QTest::newRow("a web address is sent trimmed")
            << three << false << id("pl#3") << ReviewDecision::url(" \thttps://example.org/a \n")
            << sent(ReviewDecision::url("https://example.org/a")) << id("pl#1") << true;
        QTest::newRow("a web address of white space is not sent")
            << three << true << id("pl#3") << ReviewDecision::url("   ") << none << id("pl#3") << true;
        // Only an absolute http or https address is a web address.
        for (const char* text : { "not a url", "example.org/a", "https://", "ftp://example.org/a",
                 "mailto:dj@example.org", "file:///home/dj/a.flac", "https://exa mple.org/a" }) {
            // Each text becomes its own row named after it, all expecting nothing to be sent.
            QTest::addRow("not sent: %s", text)
                << three << false << id("pl#3") << ReviewDecision::url(text) << none << id("pl#3") << true;
        }
        // The scheme is accepted in capitals, and the text is sent unchanged, case, query and
        // fragment included.
        QTest::newRow("an http address in capitals is sent as typed")
            << three << false << id("pl#3") << ReviewDecision::url("HTTP://Example.org/a?b=1#c")
            << sent(ReviewDecision::url("HTTP://Example.org/a?b=1#c")) << id("pl#1") << true;
        // accept needs a best match, so without candidates it is refused, while skip is still
        // sent.
        QTest::newRow("no best match to accept without candidates")
            << three << false << id("pl#1") << ReviewDecision::accept() << none << id("pl#1") << true;
        QTest::newRow("skip without candidates")
            << three << false << id("pl#1") << ReviewDecision::skip() << sent(ReviewDecision::skip())
            << id("pl#2") << true;
        // A focus on a track that does not wait decides nothing and stays where it is.
        QTest::newRow("a stale focus decides nothing")
            << three << true << id("pl#0") << ReviewDecision::accept() << none << id("pl#0") << true;
    }
    void decideFocusedReview()
    {
        QFETCH(QStringList, waiting);
        QFETCH(bool, withCandidates);
        QFETCH(std::optional<QString>, focus);
        QFETCH(ReviewDecision, decision);
        QFETCH(std::optional<ReviewDecision>, sent);
        QFETCH(std::optional<QString>, focused);
        QFETCH(bool, presented);

        QList<CandidateDTO> candidates;
        if (withCandidates)
            candidates = { CandidateDTO { .id = "c1", .title = "One" }, CandidateDTO { .id = "c2", .title = "Two" } };
        Fixture f;
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1", "pl#2", "pl#3" }, waiting, candidates));
        f.model->setFocusedReviewTrackId(focus);
        // The inspector is shown first, so the test can see whether a decision closes it.
        f.model->setInspectorPresented(true);

        QCOMPARE(f.model->decideFocusedReview(decision), sent.has_value());
        QCOMPARE(f.model->focusedReviewTrackId(), focused);
        QCOMPARE(f.model->isInspectorPresented(), presented);
        if (sent) {
            QTRY_COMPARE(f.client->sent().size(), 1);
            // Every row that sends a decision sets a focus, and the decision goes out for that
            // track under run-1.
            QCOMPARE(f.client->sent().first().request, Request::reviewDecision("run-1", *focus, *sent));
        } else {
            QTest::qWait(0);
            QVERIFY(f.client->sent().isEmpty());
        }
    }

    // Once the run that asked for reviews died, none is on offer. A finished run
    // dies with its helper: a relaunched one never had it.
    void deadRunOffersNoReview_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("end"); // cancel, crash, end
        // Covers a cancelled run, a crash during a run, and, for a finished run, a crash or a
        // clean end of the event stream.
        QTest::newRow("cancelled") << false << "cancel";
        QTest::newRow("helper crashed") << false << "crash";
        QTest::newRow("a finished run's helper crashed") << true << "crash";
        QTest::newRow("a finished run's events ended") << true << "end";
    }
    void deadRunOffersNoReview()
    {
        QFETCH(bool, finished);
        QFETCH(QString, end);

        Fixture f;
        QVERIFY(f.runWithReviews({ "pl#0", "pl#1" }, { "pl#0", "pl#1" }, { CandidateDTO { .id = "c1" } }));
        if (finished)
            QVERIFY(f.deliver({ server(ServerEvent::SyncDone { "c", "run-1", {} }) }));
        // The focus resolves while the run lives.
        f.model->focusReview(QStringLiteral("pl#1"));
        QVERIFY(f.model->resolvedFocusedReview());
        const SyncPhase phase = f.sync().phase();
        if (end == "cancel")
            f.model->cancelSync();
        else if (end == "crash")
            QVERIFY(f.deliver({ HelperEvent::helperCrashed() }));
        else
            f.client->events().finish(StreamEnd::cleanExit);
        QTRY_VERIFY(!f.sync().isRunning());
        QTRY_VERIFY(!f.model->isInspectorPresented());
        // A finished run keeps its done phase and shows no banner after its helper ends, yet no
        // review is on offer any more.
        if (finished) {
            QCOMPARE(f.sync().phase(), phase);
            QCOMPARE(f.sync().banner(), std::nullopt);
        }
        QCOMPARE(f.sync().reviewCount(), 0);
        // Clearing the recorded requests isolates the attempts below: none of them may send
        // anything.
        f.client->clearSent();

        QCOMPARE(f.model->resolvedFocusedReview(), nullptr);
        QVERIFY(!f.model->decideFocusedReview(ReviewDecision::accept()));
        QVERIFY(!f.model->canSkip(QStringLiteral("pl#1")));
        f.model->skipTrack(QStringLiteral("pl#1"));
        QTest::qWait(0);
        QVERIFY(f.client->sent().isEmpty());
    }

    // MARK: Accounts

    void connectSpotify_data()
    {
        QTest::addColumn<Outcome>("reply");
        QTest::addColumn<QList<Method>>("sent");
        QTest::addColumn<std::optional<SyncBanner>>("banner");
        // A successful sign-in sends connectSpotify, then getConfig, then listPlaylists. A failure
        // sends only connectSpotify and shows an error banner that prefixes the engine message.
        QTest::newRow("signed in") << Outcome::absent()
                                   << QList<Method> { Method::connectSpotify, Method::getConfig,
                                          Method::listPlaylists }
                                   << std::optional<SyncBanner>();
        QTest::newRow("failed") << Outcome::engineError("spotify_denied", "Access denied.")
                                << QList<Method> { Method::connectSpotify }
                                << std::optional(SyncBanner { SyncBanner::Kind::error,
                                       "Spotify connection failed: Access denied.", {} });
    }
    void connectSpotify()
    {
        QFETCH(Outcome, reply);
        QFETCH(QList<Method>, sent);
        QFETCH(std::optional<SyncBanner>, banner);

        Fixture f;
        f.client->enqueue(Method::connectSpotify, reply);
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult {}));
        f.client->enqueue(
            Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { { playlist("p1", "One") } }));
        // Replies are held so each request can be released one at a time, which shows that each is
        // sent only after the previous one was answered.
        f.client->setHoldReplies(true);
        QSignalSpy signingIn(f.model.get(), &AppModel::signingInChanged);
        test::TaskProbe<void> connect(f.model->connectSpotify());
        // The signing-in flag is kept per service: Spotify is signing in and Apple Music is not.
        QVERIFY(f.model->isSigningIn(AccountService::spotify));
        QVERIFY(!f.model->isSigningIn(AccountService::applemusic));

        // A second sign-in while the first is under way sends nothing.
        test::TaskProbe<void> second(f.model->connectSpotify());
        // The second call's task is already done, and the loop below sees only the first call's
        // requests.
        QVERIFY(second.isDone());

        // The playlists are asked for only once the configuration has been read.
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QTRY_COMPARE(f.client->sent().size(), i + 1);
            // Exactly one request waits at each step, and the sign-in stays in progress until the
            // last one is answered.
            QCOMPARE(f.client->waiting(), 1);
            QVERIFY(f.model->isSigningIn(AccountService::spotify));
            f.client->release();
        }
        QTRY_VERIFY(connect.isDone());
        QVERIFY(!connect.failed());
        QVERIFY(!f.model->isSigningIn(AccountService::spotify));
        // signingInChanged fires twice, once when the sign-in begins and once when it ends. A
        // failed sign-in still completes the task without failure and shows the result in the
        // banner.
        QCOMPARE(signingIn.size(), 2);
        QCOMPARE(f.sentMethods(), sent);
        // The sign-in request has a 300-second time-out.
        QCOMPARE(f.client->sent().first().timeout, std::chrono::milliseconds(300s));
        QCOMPARE(f.sync().banner(), banner);
        QCOMPARE(f.model->library()->playlists().size(), banner ? 0 : 1);
    }

    void accountRequests_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<Outcome>("reply");
        QTest::addColumn<QList<Method>>("sent");
        QTest::addColumn<bool>("fails");
        // A stored token sends only storeAccountToken and no settings read. A removed account is
        // followed by getConfig. A refusal reads nothing.
        QTest::newRow("token stored")
            << false << Outcome::absent() << QList<Method> { Method::storeAccountToken } << false;
        QTest::newRow("token refused") << false << Outcome::engineError("invalid_params", "Bad token.")
                                       << QList<Method> { Method::storeAccountToken } << true;
        QTest::newRow("account removed, then the settings read")
            << true << Outcome::absent() << QList<Method> { Method::disconnectAccount, Method::getConfig }
            << false;
        QTest::newRow("removal refused, nothing read")
            << true << Outcome::engineError("internal", "Could not save.")
            << QList<Method> { Method::disconnectAccount } << true;
        // Whether an answer that came too late was taken, the read tells: the
        // helper holds no token.
        QTest::newRow("removal timed out, the read shows it removed")
            << true << Outcome::timeout() << QList<Method> { Method::disconnectAccount, Method::getConfig }
            << false;
        // After a time-out the settings are read in both cases. The empty configuration reply
        // shows no token, so the removal counts as saved and the token as refused.
        QTest::newRow("token timed out, the read shows none stored")
            << false << Outcome::timeout() << QList<Method> { Method::storeAccountToken, Method::getConfig }
            << true;
    }
    void accountRequests()
    {
        QFETCH(bool, disconnect);
        QFETCH(Outcome, reply);
        QFETCH(QList<Method>, sent);
        QFETCH(bool, fails);

        Fixture f;
        f.client->enqueue(disconnect ? Method::disconnectAccount : Method::storeAccountToken, reply);
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult {}));
        test::TaskProbe<SettingsStore::WriteOutcome> done(disconnect
                ? f.model->disconnectAccount(AccountService::soundcloud)
                : f.model->handOverToken(AccountService::soundcloud, " tok ", std::nullopt));
        QTRY_VERIFY(done.isDone());
        QCOMPARE(
            done.value().outcome, fails ? SettingsStore::Outcome::refused : SettingsStore::Outcome::saved);
        QCOMPARE(done.value().error.has_value(), fails);
        QCOMPARE(f.sentMethods(), sent);
        const Request expected = disconnect ? Request::disconnectAccount(AccountService::soundcloud)
                                            : Request::storeAccountToken(AccountService::soundcloud, " tok ");
        QCOMPARE(f.client->sent().first().request, expected);
        // Account writes use the client's default time-out.
        QCOMPARE(f.client->sent().first().timeout, HelperClienting::kDefaultTimeout);
        // The settings store has a configuration only in rows where getConfig was sent.
        QCOMPARE(f.model->settings()->config().has_value(), sent.contains(Method::getConfig));
    }

    void tokenWithAClientIdAndAuthParameters()
    {
        Fixture f;
        f.client->enqueue(Method::storeAccountToken, Outcome::absent());
        f.client->enqueue(Method::getSpotifyAuthParams, json("{'clientId':'abc','scopes':['a']}"));
        // A client id given with the token is carried in the request.
        test::TaskProbe<void> stored(f.model->storeAccountToken(AccountService::spotify, "tok", "client-1"));
        test::TaskProbe<JSONValue> params(f.model->requestSpotifyAuthParams<JSONValue>());
        QTRY_VERIFY(stored.isDone() && params.isDone());
        QVERIFY(!stored.failed());
        QCOMPARE(f.client->sent().first().request,
            Request::storeAccountToken(AccountService::spotify, "tok", "client-1"));
        // The auth parameters come back as the reply's JSON, parsed into a JSONValue equal to it,
        // and that request also uses the default time-out.
        QCOMPARE(params.value(),
            JSONValue::fromJson(parseJsonLine(test::jsonLine("{'clientId':'abc','scopes':['a']}"))));
        QCOMPARE(f.client->sent().last().timeout, HelperClienting::kDefaultTimeout);
    }
};

MIVO_TEST_GUILESS(TestAppModel)
#include "tst_appmodel.moc"
