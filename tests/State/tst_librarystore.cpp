/*
 * Tests LibraryStore, which keeps the helper's playlist listing, a selection with a held part, and
 * sends the selection to start a sync. load() queues one listPlaylists answer, waits for refresh()
 * and clears the client's record, so later checks see only a case's own requests. library() keeps
 * the helper's order and repeats one id, so cases can show that roots, payloads and counts follow
 * listing order and resolve a repeated id to its first entry. Other cases hold replies to show
 * that only the newest refresh lands and that the store can be deleted mid-request.
 */
#include "State/LibraryStore.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"

#include <QSignalSpy>
#include <QtTest>
#include <limits>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;

namespace {

// kMax is the saturated total; kHuge is 2^62, so two of them make 2^63, one past kMax.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kHuge = qint64(1) << 62;

// Names are "Name of <id>", which selectionPayload() is expected to send; no artwork.
PlaylistDTO playlist(const QString& id, PlaylistSourceId source, bool isFolder,
    std::optional<QString> parentId, std::optional<qint64> trackCount)
{
    return PlaylistDTO { id, source, QStringLiteral("Name of ") + id, isFolder, std::move(parentId),
        trackCount, ArtworkRef::none() };
}

// A small library in the helper's order, which is neither alphabetical nor the
// order of any hash.
QList<PlaylistDTO> library()
{
    using enum PlaylistSourceId;
    // dup appears twice, first as a playlist of 2 tracks, then as a folder of 100 from another
    // source; child-a has no count and folder has 7.
    return {
        playlist("mix", spotify, false, std::nullopt, 10),
        playlist("folder", apple, true, std::nullopt, 7),
        playlist("child-b", apple, false, "folder", 3),
        playlist("child-a", apple, false, "folder", std::nullopt),
        playlist("dup", spotify, false, std::nullopt, 2),
        playlist("dup", apple, true, std::nullopt, 100),
        playlist("zeta", spotify, false, std::nullopt, 5),
        playlist("alpha", spotify, false, std::nullopt, 1),
    };
}

QStringList ids(const QList<PlaylistDTO>& playlists)
{
    QStringList result;
    for (const PlaylistDTO& p : playlists)
        result.append(p.id);
    return result;
}

// The record is cleared after loading so a case's assertions count only requests it made itself.
void load(LibraryStore& store, ScriptedHelperClient& client, QList<PlaylistDTO> playlists)
{
    client.enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { std::move(playlists) }));
    QCoro::waitFor(store.refresh());
    client.clearSent();
}

QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

class TestLibraryStore : public QObject {
    Q_OBJECT

private slots:
    void tree()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());

        // Roots keep listing order and both dup entries; only entries with a parent id are
        // children.
        QCOMPARE(ids(store.roots()), QStringList({ "mix", "folder", "dup", "dup", "zeta", "alpha" }));
        QCOMPARE(ids(store.children("folder")), QStringList({ "child-b", "child-a" }));
        QVERIFY(store.children("mix").isEmpty());
        QVERIFY(store.children("nowhere").isEmpty());
        // The lookup by id gives the first dup, the playlist rather than the folder.
        QCOMPARE(store.playlist("dup")->source, PlaylistSourceId::spotify); // the first with that id
        QVERIFY(!store.playlist("gone"));
    }

    void selectionPayload_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("expected");

        // The set's order is irrelevant: the payload follows the listing, mix, child-b, child-a,
        // zeta, alpha.
        QTest::newRow("library order, whatever the set's order") << QStringList { "alpha", "child-a", "zeta",
            "mix", "child-b" } << QStringList { "mix", "child-b", "child-a", "zeta", "alpha" };
        QTest::newRow("folders skipped") << QStringList { "folder", "child-b" } << QStringList { "child-b" };
        QTest::newRow("unknown ids skipped") << QStringList { "gone", "mix" } << QStringList { "mix" };
        QTest::newRow("a repeated id resolves once, to its first playlist")
            << QStringList { "dup" } << QStringList { "dup" };
        QTest::newRow("only folders and unknown ids") << QStringList { "folder", "gone" } << QStringList {};
    }
    void selectionPayload()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, expected);
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());

        store.setSelection(toSet(selection));
        const QList<PlaylistSelection> payload = store.selectionPayload();

        QStringList payloadIds;
        for (const PlaylistSelection& entry : payload) {
            payloadIds.append(entry.id);
            const PlaylistDTO resolved = *store.playlist(entry.id);
            // Each entry carries the source, id and name of the playlist its id resolves to.
            QCOMPARE(entry, (PlaylistSelection { resolved.source, resolved.id, resolved.name }));
        }
        QCOMPARE(payloadIds, expected);
    }

    void selectedTrackCount_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("nothing selected") << QStringList {} << qint64(0);
        QTest::newRow("counts add up") << QStringList { "mix", "child-b" } << qint64(13);
        // folder's 7 and alpha's 1 make 8: a folder's count is added even though folders are left
        // out of the payload.
        QTest::newRow("a folder with a count is included") << QStringList { "folder", "alpha" } << qint64(8);
        QTest::newRow("no count and unknown ids add nothing")
            << QStringList { "child-a", "gone" } << qint64(0);
        // dup counts 2 from its first entry, not the folder's 100.
        QTest::newRow("a repeated id counts its first playlist") << QStringList { "dup" } << qint64(2);
    }
    void selectedTrackCount()
    {
        QFETCH(QStringList, selection);
        QFETCH(qint64, expected);
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());

        store.setSelection(toSet(selection));
        QCOMPARE(store.selectedTrackCount(), expected);
    }

    void selectedPlaylistCount_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("expected");

        QTest::newRow("nothing selected") << QStringList {} << 0;
        QTest::newRow("playlists counted, folders not") << QStringList { "folder", "child-a", "mix" } << 2;
        QTest::newRow("unknown ids not counted") << QStringList { "gone", "alpha" } << 1;
        QTest::newRow("a repeated id is judged by its first playlist") << QStringList { "dup" } << 1;
    }
    void selectedPlaylistCount()
    {
        QFETCH(QStringList, selection);
        QFETCH(int, expected);
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        QSignalSpy notified(&store, &LibraryStore::selectedPlaylistCountChanged);

        store.setSelection(toSet(selection));
        QCOMPARE(store.selectedPlaylistCount(), expected);
        // The count starts at zero, so an empty result emits nothing and any other emits once.
        QCOMPARE(notified.size(), expected == 0 ? 0 : 1);
    }

    void selectedPlaylistCountFollowsARefresh()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        store.setSelection({ "mix", "alpha", "zeta" });
        QSignalSpy notified(&store, &LibraryStore::selectedPlaylistCountChanged);

        // "zeta" is gone and "alpha" is a folder now: one selected playlist is left.
        QList<PlaylistDTO> changed = library();
        // Index 6 is zeta; after removing it, alpha moves to index 6 and becomes a folder.
        changed.removeAt(6);
        changed[6].isFolder = true;
        load(store, client, changed);
        // mix is the only selected id still a playlist.
        QCOMPARE(store.selectedPlaylistCount(), 1);
        QCOMPARE(notified.size(), 1);

        // folder is not a playlist, so the count stays 1 and no signal comes.
        store.setSelection({ "mix", "folder" }); // still one
        QCOMPARE(notified.size(), 1);
    }

    void selectedTrackCountIsGuarded_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<qint64>("expected");

        // Counts reach the store through JSON, where 2^62 is the largest power of
        // two below the 64-bit bound that arrives exactly.
        QTest::newRow("sum beyond the largest count saturates") << QList<qint64> { kHuge, kHuge } << kMax;
        // Two kHuge make 2^63 and three make more; both are expected to stop at kMax instead of
        // wrapping.
        QTest::newRow("three huge counts") << QList<qint64> { kHuge, kHuge, kHuge } << kMax;
        // 2^62 + 2^62 - 1024 fits just below kMax, so it is added exactly.
        QTest::newRow("just below the largest count")
            << QList<qint64> { kHuge, kHuge - 1024 } << kHuge + (kHuge - 1024);
        // Negative counts are skipped rather than subtracted: -4 and 6 give 6.
        QTest::newRow("a negative count adds nothing") << QList<qint64> { -4, 6 } << qint64(6);
        QTest::newRow("a huge negative count adds nothing") << QList<qint64> { -kHuge, 1 } << qint64(1);
    }
    void selectedTrackCountIsGuarded()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(qint64, expected);
        ScriptedHelperClient client;
        LibraryStore store(client);
        QList<PlaylistDTO> playlists;
        QSet<QString> selection;
        // One playlist per count, ids p0, p1 and so on, all selected.
        for (qsizetype i = 0; i < counts.size(); ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            playlists.append(playlist(id, PlaylistSourceId::spotify, false, std::nullopt, counts[i]));
            selection.insert(id);
        }
        load(store, client, playlists);

        store.setSelection(selection);
        QCOMPARE(store.selectedTrackCount(), expected);
    }

    void refreshLoadsTheListing_data()
    {
        QTest::addColumn<std::optional<PlaylistSourceId>>("source");
        QTest::addColumn<QList<Outcome>>("answers");

        // A listing of one source that holds others' playlists too replaces
        // only that source's.
        const QList<PlaylistDTO> list = library();
        // No source: the whole listing replaces the store's playlists.
        QTest::newRow("all sources, wrapped")
            << std::optional<PlaylistSourceId>() << QList { Outcome::encoded(ListPlaylistsResult { list }) };
        // For one source, only that source's entries from the answer are expected to remain, as
        // the filter below reproduces.
        QTest::newRow("apple only, bare array after a failed decode") << std::optional(
            PlaylistSourceId::apple) << QList { Outcome::encoded(list), Outcome::encoded(list) };
        // A timeout on the first request is followed by a second one.
        QTest::newRow("spotify, wrapped after a time-out") << std::optional(
            PlaylistSourceId::spotify) << QList { Outcome::timeout(), Outcome::encoded(list) };
    }
    void refreshLoadsTheListing()
    {
        QFETCH(std::optional<PlaylistSourceId>, source);
        QFETCH(QList<Outcome>, answers);
        ScriptedHelperClient client;
        LibraryStore store(client);
        // Selects an id the listing never has, to show a refresh leaves the selection alone.
        store.setSelection({ "gone" });
        QSignalSpy states(&store, &LibraryStore::loadStateChanged);
        client.enqueue(Method::listPlaylists, answers);

        auto task = store.refresh(source);
        // loading is set as soon as refresh() starts, before the task is awaited.
        QCOMPARE(store.loadState(), LibraryStore::LoadState::loading());
        QCoro::waitFor(task);

        QCOMPARE(store.loadState(), LibraryStore::LoadState::loaded());
        // Two changes: to loading, then to loaded.
        QCOMPARE(states.size(), 2);
        QList<PlaylistDTO> expected = library();
        if (source)
            expected.removeIf([&source](const PlaylistDTO& playlist) { return playlist.source != *source; });
        QCOMPARE(store.playlists(), expected);
        QCOMPARE(store.selection(), QSet<QString>({ "gone" })); // never touched by a refresh
        QCOMPARE(client.sent().size(), answers.size());
        // Every attempt, retries included, repeats the same request with the same source.
        for (const auto& sent : client.sent())
            QCOMPARE(sent.request, Request::listPlaylists(source));
    }

    // Held playlists are out of the selection and of what Sync sends; selecting
    // one again, a selection that replaces the whole one and a refresh that takes
    // one away each end its hold.
    void heldPlaylistsStayOutOfTheSelection()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        // Ids in the second set but not the first are held; mix is in both and stays only
        // selected.
        store.setSelection({ "mix" }, { "zeta", "alpha", "mix" });
        QCOMPARE(store.selection(), QSet<QString>({ "mix" }));
        QCOMPARE(store.heldSelection(), QSet<QString>({ "zeta", "alpha" }));
        QCOMPARE(store.selectionPayload().size(), 1);
        QCOMPARE(store.selectedPlaylistCount(), 1);

        // Selecting zeta again ends its hold; alpha stays held.
        store.setSelection({ "mix", "zeta" });
        QCOMPARE(store.heldSelection(), QSet<QString>({ "alpha" }));

        QList<PlaylistDTO> fewer = library();
        fewer.removeIf([](const PlaylistDTO& p) { return p.id == u"alpha" || p.id == u"zeta"; });
        // The refresh takes alpha away, so its hold ends; zeta, gone too, stays in the selection.
        load(store, client, fewer);
        QVERIFY(store.heldSelection().isEmpty());
        QCOMPARE(store.selection(), QSet<QString>({ "mix", "zeta" })); // never touched by a refresh

        store.setSelection({ "mix" }, { "child-a" });
        // Ends every hold without touching the selection.
        store.dropHeldSelection();
        QVERIFY(store.heldSelection().isEmpty());
        QCOMPARE(store.selection(), QSet<QString>({ "mix" }));
    }

    void failedRefreshKeepsThePlaylists()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        // A retry follows the first error; the state shows the second message.
        client.enqueue(Method::listPlaylists,
            { Outcome::engineError("internal", "first message"),
                Outcome::engineError("internal", "Spotify is down.") });

        QCoro::waitFor(store.refresh());

        QCOMPARE(store.loadState(), LibraryStore::LoadState::failed("Spotify is down."));
        // The earlier listing is kept.
        QCOMPARE(store.playlists(), library());
    }

    void olderRefreshNeverOverwritesANewerOne()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        const QList<PlaylistDTO> older { playlist("old", PlaylistSourceId::apple, false, std::nullopt, 1) };
        const QList<PlaylistDTO> newer { playlist("new", PlaylistSourceId::spotify, false, std::nullopt, 2) };
        client.enqueue(Method::listPlaylists,
            { Outcome::encoded(ListPlaylistsResult { older }),
                Outcome::encoded(ListPlaylistsResult { newer }) });

        // The first, single-source refresh is held so the full one started after it completes
        // first.
        client.setHoldReplies(true);
        auto first = store.refresh(PlaylistSourceId::apple);
        client.setHoldReplies(false);
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.playlists(), newer);

        client.release(); // the older reply arrives last
        QCoro::waitFor(first);
        // The older reply is discarded: the newer listing and the loaded state stay.
        QCOMPARE(store.playlists(), newer);
        QCOMPARE(store.loadState(), LibraryStore::LoadState::loaded());
    }

    void supersededRefreshSendsNoFallback()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        client.enqueue(Method::listPlaylists,
            { Outcome::timeout(), Outcome::encoded(ListPlaylistsResult { library() }) });

        // Both are held; the first then times out but has been superseded, so it sends no retry.
        client.setHoldReplies(true);
        auto first = store.refresh();
        auto second = store.refresh();
        client.release();
        QCoro::waitFor(first);
        QCoro::waitFor(second);

        QCOMPARE(client.sent().size(), 2); // each one's first attempt, nothing more
        QCOMPARE(store.playlists(), library());
        QCOMPARE(store.loadState(), LibraryStore::LoadState::loaded());
    }

    void storeGoneWhileRefreshing_data()
    {
        QTest::addColumn<QList<Outcome>>("answers");
        QTest::addColumn<int>("requests");

        QTest::newRow("reply arrives after the store is gone")
            << QList { Outcome::encoded(ListPlaylistsResult { library() }) } << 1;
        // Even after a timeout, a deleted store sends no second request.
        QTest::newRow("no fallback for a store that is gone")
            << QList { Outcome::timeout(), Outcome::timeout() } << 1;
    }
    void storeGoneWhileRefreshing()
    {
        QFETCH(QList<Outcome>, answers);
        QFETCH(int, requests);
        ScriptedHelperClient client;
        // On the heap so it can be deleted while its refresh waits on a held reply.
        auto* store = new LibraryStore(client);
        client.enqueue(Method::listPlaylists, answers);

        client.setHoldReplies(true);
        auto task = store->refresh();
        delete store;
        client.release();
        // The task is still awaited after the delete; the count below shows what it sent
        // meanwhile.
        QCoro::waitFor(task);

        QCOMPARE(client.sent().size(), requests);
    }

    void startSyncSendsTheSelection()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        // folder is skipped and the rest follow listing order, mix then zeta.
        store.setSelection({ "zeta", "folder", "mix" });
        client.enqueue(Method::startSync, Outcome::absent());
        SyncOptions options;
        options.review = true;

        QVERIFY(QCoro::waitFor(store.startSync(options)));

        QCOMPARE(client.sent().size(), 1);
        QCOMPARE(client.sent()[0].request,
            Request::startSync({ PlaylistSelection { PlaylistSourceId::spotify, "mix", "Name of mix" },
                                   PlaylistSelection { PlaylistSourceId::spotify, "zeta", "Name of zeta" } },
                options));
        // Start is sent with a 15000 ms timeout.
        QCOMPARE(client.sent()[0].timeout, std::optional(std::chrono::milliseconds(15000)));
    }

    void startSyncDeclinesAnEmptySelection_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::newRow("nothing selected") << QStringList {};
        QTest::newRow("folders only") << QStringList { "folder" };
        QTest::newRow("ids that no longer exist") << QStringList { "gone", "also-gone" };
    }
    void startSyncDeclinesAnEmptySelection()
    {
        QFETCH(QStringList, selection);
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        store.setSelection(toSet(selection));

        // Declined before any request: false, and nothing sent.
        QVERIFY(!QCoro::waitFor(store.startSync()));
        QVERIFY(client.sent().isEmpty());
    }

    void startSyncThrowsTheRequestError()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        store.setSelection({ "mix" });
        client.enqueue(
            Method::startSync, Outcome::engineError("sync_in_progress", "A sync is already running."));

        // TaskProbe keeps the exception the task throws, a HelperError carrying the engine's
        // message.
        test::TaskProbe<bool> started(store.startSync());
        QTRY_VERIFY(started.isDone());
        QCOMPARE(started.error<HelperError>()->userText(), QStringLiteral("A sync is already running."));
        QCOMPARE(client.sent().size(), 1); // no second attempt for a write
    }

    void notifiesOnlyChanges()
    {
        ScriptedHelperClient client;
        LibraryStore store(client);
        load(store, client, library());
        QSignalSpy selection(&store, &LibraryStore::selectionChanged);
        QSignalSpy playlists(&store, &LibraryStore::playlistsChanged);
        QSignalSpy changed(&store, &LibraryStore::changed);

        // Repeating {mix} emits nothing, so two selectionChanged in all.
        store.setSelection({ "mix" });
        store.setSelection({ "mix" });
        store.setSelection({ "mix", "zeta" });
        QCOMPARE(selection.size(), 2);
        QCOMPARE(changed.size(), 0); // not before the event loop turns
        QTRY_COMPARE(changed.size(), 1); // once for the whole burst

        // An identical listing emits no playlistsChanged, and turning the event loop brings no
        // further changed.
        load(store, client, library()); // the same listing again
        QCOMPARE(playlists.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
    }
};

MIVO_TEST_GUILESS(TestLibraryStore)
#include "tst_librarystore.moc"
