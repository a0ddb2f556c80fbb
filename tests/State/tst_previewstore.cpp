/*
 * Tests PreviewStore against a scripted helper client and a manual clock, so the test controls
 * both the debounce quiet period and the moment each reply arrives. The anonymous-namespace
 * helpers build playlist selections and encoded track replies, and read back group ids, group
 * sizes and the track requests the client recorded. Each test builds a Fixture, queues outcomes
 * for getPlaylistTracks, calls update or clear, moves the clock by kDebounce, and can hold replies
 * and release them one at a time. Outcomes must be queued before the quiet period passes, because
 * no request is sent until the clock has moved that far.
 */
#include "State/PreviewStore.h"
#include "Base/Log.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mivo;
using namespace std::chrono_literals;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

// The name is "Name of " followed by the id, for example "Name of p2" for "p2".
// publishesOneGroupPerPlaylist checks each published group's name against this pattern.
PlaylistDTO playlist(const QString& id)
{
    PlaylistDTO playlist;
    playlist.id = id;
    playlist.source = PlaylistSourceId::spotify;
    playlist.name = QStringLiteral("Name of ") + id;
    return playlist;
}

QList<PlaylistDTO> selection(const QStringList& ids)
{
    QList<PlaylistDTO> playlists;
    for (const QString& id : ids)
        playlists.append(playlist(id));
    return playlists;
}

// `count` rows of the playlist; the first `onDisk` of them are on disk.
QList<PreviewTrackDTO> tracks(const QString& playlistId, int count, int onDisk = 0)
{
    QList<PreviewTrackDTO> rows;
    for (int row = 0; row < count; ++row) {
        PreviewTrackDTO track;
        // Row ids come from WireProtocol::trackId, so each row carries the id a reply for that
        // playlist and row would have.
        track.id = WireProtocol::trackId(playlistId, row);
        track.title = QStringLiteral("Track %1").arg(row);
        track.artist = QStringLiteral("Artist");
        track.durationSec = 200;
        // For example, tracks("p1", 4, 1) marks row 0 present and rows 1 to 3 missing.
        track.onDisk = row < onDisk ? OnDisk::present : OnDisk::missing;
        rows.append(track);
    }
    return rows;
}

// Wraps the rows in a PreviewTracksResult record, the reply shape the store accepts on its first
// request for a playlist.
Outcome wrapped(const QString& playlistId, int count, int onDisk = 0)
{
    return Outcome::encoded(PreviewTracksResult { tracks(playlistId, count, onDisk) });
}

// Encodes the plain list without the result record. The data rows show that such a reply to the
// first request is not taken: the store asks again, and the same bare list is read from the second
// answer.
Outcome bare(const QString& playlistId, int count)
{
    return Outcome::encoded(tracks(playlistId, count));
}

// Returns the group ids in the order the store publishes them.
QStringList groupIds(const PreviewStore& store)
{
    QStringList ids;
    for (const auto& group : store.groups())
        ids.append(group->id());
    return ids;
}

// Returns each published group's total, in display order.
QList<qint64> groupSizes(const PreviewStore& store)
{
    QList<qint64> sizes;
    for (const auto& group : store.groups())
        sizes.append(group->total());
    return sizes;
}

// The playlist ids of the track requests sent, in order.
QStringList requestedIds(const test::ScriptedHelperClient& client)
{
    QStringList ids;
    for (const auto& sent : client.sent()) {
        // std::get_if returns null for any other request kind, so only GetPlaylistTracks requests
        // are counted.
        if (const auto* request = std::get_if<Request::GetPlaylistTracks>(&sent.request.value))
            ids.append(request->id);
    }
    return ids;
}

// Members are built in declaration order, so the clock and client exist before the store that is
// handed them. Destruction runs in reverse, so the store goes first.
struct Fixture {
    test::ManualClock clock;
    test::ScriptedHelperClient client;
    PreviewStore store { client, PreviewStore::kDebounce, clock };

    // Advances exactly kDebounce, which is enough for a pending fetch to start.
    void passQuietPeriod() { clock.advance(PreviewStore::kDebounce); }
};

} // namespace

// The selection preview against a scripted client, with the quiet period on a
// clock the test moves.
class TestPreviewStore : public QObject {
    Q_OBJECT

private slots:
    // Columns: the outcomes queued for getPlaylistTracks in answer order, the expected total of
    // each group, the playlist ids of the requests in send order, the warnings logged under
    // ".preview", and the ids of the groups marked as failed.
    void publishesOneGroupPerPlaylist_data()
    {
        QTest::addColumn<QList<Outcome>>("outcomes");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("errorLines");
        // The groups that say their tracks could not be loaded.
        QTest::addColumn<QStringList>("failed");

        const QStringList three { "p1", "p2", "p3" };
        QTest::newRow("every playlist answers, the last is empty")
            << QList<Outcome> { wrapped("p1", 2), wrapped("p2", 3), wrapped("p3", 0) }
            << QList<qint64> { 2, 3, 0 } << three << QStringList {} << QStringList {};
        // Both tries for p2 fail. Only the last message, "boom again", is logged. p2 still appears
        // in its place with 0 rows and is flagged as failed.
        QTest::newRow("the second fails twice and keeps its place, failed")
            << QList<Outcome> { wrapped("p1", 2), Outcome::engineError("internal", "boom"),
                   Outcome::engineError("internal", "boom again"), wrapped("p3", 1) }
            << QList<qint64> { 2, 0, 1 } << QStringList { "p1", "p2", "p2", "p3" }
            << QStringList { "getPlaylistTracks failed for p2: boom again" } << QStringList { "p2" };
        // The first bare answer for p2 is not taken; the second request reads it, giving 4 rows.
        QTest::newRow("a bare list is read by the second request")
            << QList<Outcome> { wrapped("p1", 1), bare("p2", 4), bare("p2", 4), wrapped("p3", 1) }
            << QList<qint64> { 1, 4, 1 } << QStringList { "p1", "p2", "p2", "p3" } << QStringList {}
            << QStringList {};
        // After the time-out the store asks for p1 again, and that second answer is a bare list of
        // 2 rows.
        QTest::newRow("a time-out is followed by the bare request")
            << QList<Outcome> { Outcome::timeout(), bare("p1", 2), wrapped("p2", 1), wrapped("p3", 1) }
            << QList<qint64> { 2, 1, 1 } << QStringList { "p1", "p1", "p2", "p3" } << QStringList {}
            << QStringList {};
    }
    void publishesOneGroupPerPlaylist()
    {
        QFETCH(QList<Outcome>, outcomes);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, errorLines);
        QFETCH(QStringList, failed);

        // Captures warnings from the lcPreview category, so the logged error lines can be compared
        // with errorLines.
        test::LogCapture log;
        test::LogCapture::enable(lcPreview(), QtWarningMsg);
        Fixture f;
        f.client.enqueue(Method::getPlaylistTracks, outcomes);
        // Held replies stay with the client until released, so the loop below can inspect the
        // store between answers.
        f.client.setHoldReplies(true);
        f.store.update(selection({ "p1", "p2", "p3" }));
        QVERIFY(f.store.isLoading());
        f.passQuietPeriod();

        // One request at a time; nothing is shown before the last playlist answered.
        for (qsizetype answered = 0; answered < requests.size(); ++answered) {
            QTRY_COMPARE(requestedIds(f.client).size(), answered + 1);
            QCOMPARE(f.client.waiting(), 1);
            QVERIFY(f.store.groups().isEmpty());
            QVERIFY(f.store.isLoading());
            f.client.release();
        }
        // Loading ends only after the last reply, and all three groups appear at once.
        QTRY_VERIFY(!f.store.isLoading());

        QCOMPARE(requestedIds(f.client), requests);
        QCOMPARE(groupIds(f.store), QStringList({ "p1", "p2", "p3" }));
        QCOMPARE(groupSizes(f.store), sizes);
        // Each group's index is its position in the selection, and its name comes from the
        // playlist DTO.
        for (qsizetype i = 0; i < f.store.groups().size(); ++i) {
            QCOMPARE(f.store.groups()[i]->index(), i);
            QCOMPARE(f.store.groups()[i]->name(), QStringLiteral("Name of p%1").arg(i + 1));
        }
        QCOMPARE(log.texts(QStringLiteral(".preview"), QtWarningMsg), errorLines);
        QStringList failedGroups;
        for (const auto& group : f.store.groups()) {
            if (group->loadFailed())
                failedGroups.append(group->id());
        }
        QCOMPARE(failedGroups, failed);
        // failedCount must equal the number of groups whose loadFailed is set.
        QCOMPARE(f.store.failedCount(), failed.size());
    }

    // An empty selection fetches nothing and leaves nothing scheduled on the clock.
    void emptySelectionSendsNothing()
    {
        Fixture f;
        f.store.update({});
        f.passQuietPeriod();
        QTest::qWait(0);
        QVERIFY(f.store.groups().isEmpty());
        QVERIFY(!f.store.isLoading());
        QVERIFY(f.client.sent().isEmpty());
        // The clock reports no pending calls, so the store set no quiet-period wait for the empty
        // selection.
        QCOMPARE(f.clock.waitingCalls(), 0);
    }

    // Only one outcome is queued, so a second p1 request would find nothing queued. The comparison
    // of requests also catches it.
    void shownSelectionIsNotFetchedAgain()
    {
        Fixture f;
        f.client.enqueue(Method::getPlaylistTracks, wrapped("p1", 2));
        f.store.update(selection({ "p1" }));
        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());
        const auto shown = f.store.groups();

        // Both spies must stay at zero: re-selecting the shown playlist neither flips the loading
        // flag nor republishes the groups.
        QSignalSpy loading(&f.store, &PreviewStore::isLoadingChanged);
        QSignalSpy groups(&f.store, &PreviewStore::groupsChanged);
        f.store.update(selection({ "p1" }));
        f.passQuietPeriod();
        QTest::qWait(0);
        QCOMPARE(requestedIds(f.client), QStringList { "p1" });
        QCOMPARE(loading.count(), 0);
        QCOMPARE(groups.count(), 0);
        // The group list holds shared pointers, so this checks that the same group objects are
        // still shown, not fresh copies with equal content.
        QCOMPARE(f.store.groups(), shown);
    }

    // Only the last selection of a burst is fetched; a clear in the quiet period
    // stops the fetch before anything is sent.
    void quietPeriodCoalescesChanges_data()
    {
        QTest::addColumn<bool>("clearAfterwards");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("second selection within the quiet period") << false << QStringList { "b" };
        QTest::newRow("clear within the quiet period") << true << QStringList {};
    }
    void quietPeriodCoalescesChanges()
    {
        QFETCH(bool, clearAfterwards);
        QFETCH(QStringList, requests);

        Fixture f;
        f.client.enqueue(Method::getPlaylistTracks, wrapped("b", 1));
        f.store.update(selection({ "a" }));
        // One millisecond short of the quiet period, so nothing has been sent yet when "b"
        // replaces "a".
        f.clock.advance(PreviewStore::kDebounce - 1ms);
        QTest::qWait(0);
        QVERIFY(f.client.sent().isEmpty());
        f.store.update(selection({ "b" }));
        if (clearAfterwards)
            f.store.clear();
        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());
        // Lets queued events run, so any late request would show up in the comparison.
        QTest::qWait(0);

        QCOMPARE(requestedIds(f.client), requests);
        QCOMPARE(groupIds(f.store), requests);
    }

    // A newer selection drops everything the older fetch got, even playlists it
    // had already fetched; the rows on screen stay until the new ones arrive.
    void newerSelectionDropsTheOlderFetch()
    {
        // Outcomes are answered in queue order: x for the first selection, a1 and a2 for the
        // abandoned one, b for the last.
        Fixture f;
        f.client.enqueue(Method::getPlaylistTracks,
            { wrapped("x", 1), wrapped("a1", 1), wrapped("a2", 1), wrapped("b", 2) });
        f.store.update(selection({ "x" }));
        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());

        f.client.setHoldReplies(true);
        f.store.update(selection({ "a1", "a2" }));
        f.passQuietPeriod();
        QTRY_COMPARE(f.client.waiting(), 1);
        f.client.release();
        // x, a1 and a2 have been requested. a1's reply has already arrived, and a2's is still
        // held.
        QTRY_COMPARE(requestedIds(f.client).size(), 3); // a2 is on its way

        f.store.update(selection({ "b" }));
        f.client.setHoldReplies(false);
        f.client.release();
        QTest::qWait(0);
        // Even with both a1 and a2 answered, nothing of the dropped fetch is published: x stays on
        // screen and loading stays on until b arrives.
        QCOMPARE(groupIds(f.store), QStringList { "x" });
        QVERIFY(f.store.isLoading());

        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());
        QCOMPARE(groupIds(f.store), QStringList { "b" });
        QCOMPARE(requestedIds(f.client), QStringList({ "x", "a1", "a2", "b" }));
    }

    // Going back to the selection on screen while another one loads ends with the
    // selection on screen, not with the one that was abandoned.
    void returningToTheShownSelection_data()
    {
        QTest::addColumn<bool>("duringQuietPeriod");
        QTest::newRow("while the other one waits out the quiet period") << true;
        QTest::newRow("while the other one is being fetched") << false;
    }
    void returningToTheShownSelection()
    {
        QFETCH(bool, duringQuietPeriod);

        // Queue: "a" answers the first fetch. "b" (5 rows) is only consumed when b's request is
        // actually sent.
        Fixture f;
        f.client.enqueue(Method::getPlaylistTracks, { wrapped("a", 2), wrapped("b", 5) });
        f.store.update(selection({ "a" }));
        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());
        const auto shown = f.store.groups();

        f.client.setHoldReplies(true);
        f.store.update(selection({ "b" }));
        if (!duringQuietPeriod) {
            f.passQuietPeriod();
            QTRY_COMPARE(f.client.waiting(), 1);
        }
        QVERIFY(f.store.isLoading());

        f.store.update(selection({ "a" }));
        // Going back to the shown selection ends loading at once, with no new request, and the
        // same group objects stay shown.
        QVERIFY(!f.store.isLoading());
        QCOMPARE(f.store.groups(), shown);

        // Passing the quiet period and releasing the held reply must not bring b's rows in
        // afterwards.
        f.passQuietPeriod();
        f.client.release();
        QTRY_COMPARE(f.client.waiting(), 0);
        QTest::qWait(0);
        QCOMPARE(f.store.groups(), shown);
        QVERIFY(!f.store.isLoading());
        // In the quiet-period case b was never sent. Otherwise b was sent, but its 5-row reply is
        // discarded.
        QCOMPARE(requestedIds(f.client), duringQuietPeriod ? QStringList { "a" } : QStringList({ "a", "b" }));
    }

    // A read whose first request fails asks again only while its fetch is still
    // the wanted one.
    void supersededReadSendsNoSecondRequest_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("cleared") << false;
        QTest::newRow("replaced by another selection") << true;
    }
    // The first request, for p, times out while its fetch is cleared or replaced. The store must
    // not retry p or go on to p2.
    void supersededReadSendsNoSecondRequest()
    {
        QFETCH(bool, replaced);

        Fixture f;
        // "q" is consumed only when the replacement selection is fetched after its quiet period.
        f.client.enqueue(Method::getPlaylistTracks, { Outcome::timeout(), wrapped("q", 1) });
        f.client.setHoldReplies(true);
        f.store.update(selection({ "p", "p2" }));
        f.passQuietPeriod();
        QTRY_COMPARE(f.client.waiting(), 1);

        if (replaced)
            f.store.update(selection({ "q" }));
        else
            f.store.clear();
        f.client.setHoldReplies(false);
        f.client.release();
        QTRY_COMPARE(f.client.waiting(), 0);
        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());
        QTest::qWait(0);

        // When cleared, only p was ever requested. When replaced, q follows p, and neither a retry
        // of p nor p2 is sent.
        QCOMPARE(requestedIds(f.client), replaced ? QStringList({ "p", "q" }) : QStringList { "p" });
        QCOMPARE(groupIds(f.store), replaced ? QStringList { "q" } : QStringList {});
    }

    // The held reply for p is released after the store is destroyed. The test passes only if that
    // reply does not reach the store and no further request, such as one for p2, is sent.
    void destroyedStoreIsNeverTouched()
    {
        test::ManualClock clock;
        test::ScriptedHelperClient client;
        client.enqueue(Method::getPlaylistTracks, wrapped("p", 1));
        client.setHoldReplies(true);
        auto store = std::make_unique<PreviewStore>(client, PreviewStore::kDebounce, clock);
        store->update(selection({ "p", "p2" }));
        clock.advance(PreviewStore::kDebounce);
        QTRY_COMPARE(client.waiting(), 1);
        store.reset();
        client.setHoldReplies(false);
        client.release();
        QTRY_COMPARE(client.waiting(), 0);
        QTest::qWait(0);
        QCOMPARE(requestedIds(client), QStringList { "p" });

        // Destroyed in its quiet period: nothing is sent.
        store = std::make_unique<PreviewStore>(client, PreviewStore::kDebounce, clock);
        store->update(selection({ "r" }));
        store.reset();
        clock.advance(PreviewStore::kDebounce);
        QTest::qWait(0);
        QCOMPARE(requestedIds(client), QStringList { "p" });
    }

    // p1 has 4 rows, 1 on disk; p2 has 3 rows, all on disk. That gives trackCount 4 + 3 = 7 and
    // onDiskCount 1 + 3 = 4.
    void countsRowsAndRowsOnDisk()
    {
        Fixture f;
        f.client.enqueue(Method::getPlaylistTracks, { wrapped("p1", 4, 1), wrapped("p2", 3, 3) });
        f.store.update(selection({ "p1", "p2" }));
        f.passQuietPeriod();
        QTRY_VERIFY(!f.store.isLoading());
        QCOMPARE(f.store.trackCount(), 7);
        QCOMPARE(f.store.onDiskCount(), 4);
        // p1's single on-disk row counts as completed. p2's first row carries the present disk
        // result.
        QCOMPARE(f.store.groups()[0]->completed(), 1);
        QCOMPARE(f.store.groups()[1]->tracks()[0]->diskResult(), DiskCheckResult::present);

        // The counts are kept as rows change, not recomputed when read.
        QSignalSpy counts(&f.store, &PreviewStore::countsChanged);
        // Keeps p2's group alive through a shared pointer, so its rows can still be changed after
        // clear.
        const std::shared_ptr<PlaylistGroup> dropped = f.store.groups()[1];
        // Moving an on-disk row to queued lowers onDiskCount from 4 to 3 and emits countsChanged
        // once.
        dropped->tracks()[0]->setState(TrackState::queued());
        QCOMPARE(f.store.onDiskCount(), 3);
        QCOMPARE(counts.count(), 1);

        // Clearing resets both counts to 0 and emits one more countsChanged, making 2.
        f.store.clear();
        QCOMPARE(f.store.trackCount(), 0);
        QCOMPARE(f.store.onDiskCount(), 0);
        QCOMPARE(counts.count(), 2);
        // A group no longer shown moves no count.
        dropped->tracks()[1]->setState(TrackState::queued());
        QCOMPARE(f.store.onDiskCount(), 0);
        QCOMPARE(counts.count(), 2);
    }
};

MIVO_TEST_GUILESS(TestPreviewStore)
#include "tst_previewstore.moc"
