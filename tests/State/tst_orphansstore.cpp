/*
 * Checks OrphansStore, which gathers orphan file paths reported in batches, tracks whether the
 * banner was dismissed, and sends trash and listing requests through a helper client.
 * ScriptedHelperClient answers each request with outcomes queued per method, records what was sent
 * with its timeout, and can hold replies until release(). Holding replies lets the tests make
 * calls while a request is still out. TaskProbe follows a started coroutine so a test can ask
 * whether it has finished or failed without waiting on it. The checks cover de-duplication, error
 * text, the 15 s timeout, and replies that arrive after being superseded or after the store or
 * client is gone.
 */
#include "State/OrphansStore.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;

using Paths = QList<QString>;
using Batches = QList<Paths>;

namespace {

// A single selection passed to every listing; the checks compare each sent request against
// Request::listOrphans built from this same list.
const QList<PlaylistSelection> kSelection = {
    PlaylistSelection {
        PlaylistSourceId::spotify, QStringLiteral("37i9dQZF1DX4dyzvuaRJ0n"), QStringLiteral("Warm Up") },
};

// A store holding `paths`, the banner dismissed, and the text of a failed trash.
void prepare(ScriptedHelperClient& client, OrphansStore& store, const Paths& paths, bool withError)
{
    // The store starts listed, dismissed and holding an error, so each test can see which later
    // calls clear those states.
    store.accumulate(paths);
    store.setDismissed(true);
    if (withError) {
        // Trashing an unlisted path only serves to leave lastError set, as the comparison just
        // below confirms.
        client.enqueue(Method::trashOrphans, Outcome::engineError("io_error", "The trash is not available."));
        QCoro::waitFor(store.trash({ QStringLiteral("/nowhere") }));
        QCOMPARE(store.lastError(), QStringLiteral("The trash is not available."));
    }
    // Clearing the record means later checks of sent() count only the request under test.
    client.clearSent();
}

} // namespace

class TestOrphansStore : public QObject {
    Q_OBJECT

private slots:
    // Paths are kept in order of first arrival and de-duplicated within and across batches, and
    // comparison is case-sensitive. pathsChanged fires once per batch that adds at least one path,
    // so a batch of repeats or an empty batch adds no notification.
    void accumulate_data()
    {
        QTest::addColumn<Batches>("batches");
        QTest::addColumn<Paths>("paths");
        QTest::addColumn<int>("notifications");
        QTest::newRow("duplicates within one report")
            << Batches { { "/a", "/a", "/b" } } << Paths { "/a", "/b" } << 1;
        QTest::newRow("a path already listed")
            << Batches { { "/a", "/b" }, { "/b" } } << Paths { "/a", "/b" } << 1;
        QTest::newRow("order of first arrival")
            << Batches { { "/c", "/a" }, { "/b", "/c" } } << Paths { "/c", "/a", "/b" } << 2;
        QTest::newRow("an empty report") << Batches { {} } << Paths {} << 0;
        QTest::newRow("paths differ by case") << Batches { { "/Music/A.flac", "/music/a.flac" } }
                                              << Paths { "/Music/A.flac", "/music/a.flac" } << 1;
    }

    void accumulate()
    {
        QFETCH(Batches, batches);
        QFETCH(Paths, paths);
        QFETCH(int, notifications);

        ScriptedHelperClient client;
        OrphansStore store(client);
        QSignalSpy changed(&store, &OrphansStore::pathsChanged);
        for (const Paths& batch : batches)
            store.accumulate(batch);
        QCOMPARE(store.paths(), paths);
        QCOMPARE(changed.count(), notifications);
        QCOMPARE(store.hasOrphans(), !paths.isEmpty());
        // Accumulating is local: nothing goes to the helper.
        QVERIFY(client.sent().isEmpty());
    }

    // Keeping the orphans hides the banner, also for orphans that come later.
    void dismissedHidesTheBanner()
    {
        ScriptedHelperClient client;
        OrphansStore store(client);
        QSignalSpy hasOrphans(&store, &OrphansStore::hasOrphansChanged);
        QVERIFY(!store.hasOrphans());

        store.accumulate({ QStringLiteral("/a") });
        QVERIFY(store.hasOrphans());
        store.setDismissed(true);
        QVERIFY(!store.hasOrphans());
        store.accumulate({ QStringLiteral("/b") });
        QVERIFY(!store.hasOrphans());
        QCOMPARE(store.paths(), Paths({ "/a", "/b" }));
        // Two changes: false to true at the first report, and true to false when dismissed. The
        // later report changes nothing visible.
        QCOMPARE(hasOrphans.count(), 2);

        // reset() also clears the dismissed flag, so new orphans show the banner again.
        store.reset();
        QVERIFY(!store.dismissed());
        QVERIFY(store.paths().isEmpty());
        store.accumulate({ QStringLiteral("/a") });
        QVERIFY(store.hasOrphans());
    }

    // On success, whether the reply is empty or "{}", only the trashed paths that were listed are
    // removed and the error left by prepare is cleared. On failure the list stays whole and
    // lastError holds the engine's message or a fixed timeout text.
    void trash_data()
    {
        QTest::addColumn<Paths>("trashed");
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<Paths>("paths");
        QTest::addColumn<std::optional<QString>>("lastError");
        QTest::newRow("a subset") << Paths { "/b" } << Outcome::absent() << Paths { "/a", "/c" }
                                  << std::optional<QString>();
        QTest::newRow("all of them") << Paths { "/c", "/a", "/b" } << Outcome::result("{}") << Paths {}
                                     << std::optional<QString>();
        QTest::newRow("a path not listed")
            << Paths { "/x" } << Outcome::absent() << Paths { "/a", "/b", "/c" } << std::optional<QString>();
        QTest::newRow("engine error")
            << Paths { "/a" } << Outcome::engineError("io_error", "Permission denied.")
            << Paths { "/a", "/b", "/c" } << std::optional<QString>("Permission denied.");
        QTest::newRow("time-out") << Paths { "/a" } << Outcome::timeout() << Paths { "/a", "/b", "/c" }
                                  << std::optional<QString>("The request to the helper timed out.");
    }

    void trash()
    {
        QFETCH(Paths, trashed);
        QFETCH(Outcome, answer);
        QFETCH(Paths, paths);
        QFETCH(std::optional<QString>, lastError);

        ScriptedHelperClient client;
        OrphansStore store(client);
        prepare(client, store, { "/a", "/b", "/c" }, true);
        client.enqueue(Method::trashOrphans, answer);

        QCoro::waitFor(store.trash(trashed));

        QCOMPARE(store.paths(), paths);
        QCOMPARE(store.lastError(), lastError);
        // Trashing never undoes the dismissal that prepare set.
        QVERIFY(store.dismissed());
        QCOMPARE(client.sent().size(), 1);
        QCOMPARE(client.sent()[0].request, Request::trashOrphans(trashed));
        QCOMPARE(client.sent()[0].timeout, std::optional(std::chrono::milliseconds(15000)));
    }

    // Orphans reported while the trash request is out stay listed.
    void trashKeepsPathsAddedMeanwhile()
    {
        ScriptedHelperClient client;
        OrphansStore store(client);
        store.accumulate({ QStringLiteral("/a"), QStringLiteral("/b") });
        client.enqueue(Method::trashOrphans, Outcome::absent());
        client.setHoldReplies(true);
        test::TaskProbe<void> trashing(store.trash({ QStringLiteral("/a") }));
        // "/a" is already listed, so this report adds only "/c". The success answer still removes
        // "/a".
        store.accumulate({ QStringLiteral("/c"), QStringLiteral("/a") });
        client.release();
        QTRY_VERIFY(trashing.isDone());
        QCOMPARE(store.paths(), Paths({ "/b", "/c" }));
        // A trashed path that is reported again is listed again.
        store.accumulate({ QStringLiteral("/a") });
        // A trashed path is not remembered, so a new report of it is appended at the end.
        QCOMPARE(store.paths(), Paths({ "/b", "/c", "/a" }));
    }

    // While a trash request is out, a second one sends nothing: the same files
    // are never asked for twice. The flag drops with either answer.
    void trashInFlight_data()
    {
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<Paths>("paths");
        QTest::addColumn<std::optional<QString>>("lastError");
        QTest::newRow("trashed") << Outcome::absent() << Paths { "/b" } << std::optional<QString>();
        QTest::newRow("failed") << Outcome::engineError("io_error", "Permission denied.")
                                << Paths { "/a", "/b" } << std::optional<QString>("Permission denied.");
    }
    void trashInFlight()
    {
        QFETCH(Outcome, answer);
        QFETCH(Paths, paths);
        QFETCH(std::optional<QString>, lastError);

        ScriptedHelperClient client;
        OrphansStore store(client);
        store.accumulate({ QStringLiteral("/a"), QStringLiteral("/b") });
        QSignalSpy trashing(&store, &OrphansStore::isTrashingChanged);
        // Two outcomes are queued: the first answers the held request, the second serves the
        // follow-up trash at the end.
        client.enqueue(Method::trashOrphans, { answer, Outcome::absent() });
        client.setHoldReplies(true);

        test::TaskProbe<void> first(store.trash({ QStringLiteral("/a") }));
        QVERIFY(store.isTrashing());
        // The duplicate call finishes at once without sending anything.
        test::TaskProbe<void> second(store.trash({ QStringLiteral("/a") }));
        QVERIFY(second.isDone());
        // Waiting until exactly one request is held ensures release() answers the first call.
        QTRY_COMPARE(client.waiting(), 1);
        client.release();
        QTRY_VERIFY(first.isDone());

        QVERIFY(!store.isTrashing());
        QCOMPARE(trashing.count(), 2);
        QCOMPARE(client.sentMethods(), QList<Method>({ Method::trashOrphans }));
        QCOMPARE(store.paths(), paths);
        QCOMPARE(store.lastError(), lastError);

        // Once answered, the next request goes out.
        client.setHoldReplies(false);
        // Trashing whatever is still listed, "/b" or both paths, empties the list and sends a
        // second request.
        QCoro::waitFor(store.trash(store.paths()));
        QCOMPARE(client.sentMethods().size(), 2);
        QVERIFY(store.paths().isEmpty());
    }

    // The listing reads the wrapped reply, else asks again for the bare list.
    void listOrphans_data()
    {
        // A reply wrapped as {"paths": [...]} is read at once. Anything else, whether a bare list,
        // a timeout or a crash, triggers a second request, and there a bare list is accepted. A
        // successful listing replaces "/old" and clears both the dismissal and the error. When
        // both requests fail, the old paths and the dismissal stay, and the second failure's text
        // becomes lastError.
        QTest::addColumn<QList<Outcome>>("answers");
        QTest::addColumn<Paths>("paths");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<std::optional<QString>>("lastError");

        QTest::newRow("wrapped") << QList { Outcome::result(R"({"paths": ["/x", "/y"]})") }
                                 << Paths { "/x", "/y" } << false << std::optional<QString>();
        QTest::newRow("bare, second request")
            << QList { Outcome::result(R"(["/x", "/y"])"), Outcome::result(R"(["/x", "/y"])") }
            << Paths { "/x", "/y" } << false << std::optional<QString>();
        QTest::newRow("time-out, then bare") << QList { Outcome::timeout(), Outcome::result(R"(["/y"])") }
                                             << Paths { "/y" } << false << std::optional<QString>();
        QTest::newRow("empty listing")
            << QList { Outcome::result(R"({"paths": []})") } << Paths {} << false << std::optional<QString>();
        QTest::newRow("duplicates in the reply")
            << QList { Outcome::result(R"({"paths": ["/x", "/y", "/x"]})") } << Paths { "/x", "/y" } << false
            << std::optional<QString>();
        QTest::newRow("both requests fail")
            << QList { Outcome::crash(), Outcome::engineError("internal", "Listing failed.") }
            << Paths { "/old" } << true << std::optional<QString>("Listing failed.");
        QTest::newRow("neither reply decodes")
            << QList { Outcome::result(R"({"files": []})"), Outcome::result(R"({"files": []})") }
            << Paths { "/old" } << true
            << std::optional<QString>("Could not understand a message from the helper: ");
    }

    void listOrphans()
    {
        QFETCH(QList<Outcome>, answers);
        QFETCH(Paths, paths);
        QFETCH(bool, dismissed);
        QFETCH(std::optional<QString>, lastError);

        ScriptedHelperClient client;
        OrphansStore store(client);
        prepare(client, store, { "/old" }, true);
        client.enqueue(Method::listOrphans, answers);

        QCoro::waitFor(store.listOrphans(kSelection));

        QCOMPARE(store.paths(), paths);
        QCOMPARE(store.dismissed(), dismissed);
        // Undecodable replies yield a fixed prefix followed by detail, so for those rows only the
        // prefix is compared.
        if (lastError && lastError->endsWith(QLatin1String(": ")))
            QVERIFY(store.lastError() && store.lastError()->startsWith(*lastError));
        else
            QCOMPARE(store.lastError(), lastError);
        // One request when the first reply is wrapped, two in every other row, each with the same
        // request and timeout.
        QCOMPARE(client.sent().size(), answers.size());
        for (const auto& sent : client.sent()) {
            QCOMPARE(sent.request, Request::listOrphans(kSelection));
            QCOMPARE(sent.timeout, std::optional(std::chrono::milliseconds(15000)));
        }
        // Listed paths are known: reporting one again adds nothing.
        store.accumulate(paths);
        QCOMPARE(store.paths(), paths);
    }

    // A listing started later wins, even when the earlier one answers last.
    void supersededListingIsDropped()
    {
        ScriptedHelperClient client;
        OrphansStore store(client);
        client.enqueue(Method::listOrphans,
            { Outcome::result(R"({"paths": ["/older"]})"), Outcome::result(R"({"paths": ["/newer"]})") });
        // Only the older listing's reply is held; the newer one is answered straight away.
        client.setHoldReplies(true);
        test::TaskProbe<void> older(store.listOrphans(kSelection));
        client.setHoldReplies(false);
        test::TaskProbe<void> newer(store.listOrphans(kSelection));
        QTRY_VERIFY(newer.isDone());
        QCOMPARE(store.paths(), Paths({ "/newer" }));
        // The older reply, arriving last with "/older", must not replace the newer result.
        client.release();
        QTRY_VERIFY(older.isDone());
        QCOMPARE(store.paths(), Paths({ "/newer" }));
    }

    void storeGoneBeforeTheAnswer()
    {
        ScriptedHelperClient client;
        auto store = std::make_unique<OrphansStore>(client);
        client.enqueue(Method::trashOrphans, Outcome::absent());
        client.enqueue(Method::listOrphans, Outcome::timeout());
        client.setHoldReplies(true);
        test::TaskProbe<void> trashing(store->trash({ QStringLiteral("/a") }));
        test::TaskProbe<void> listing(store->listOrphans(kSelection));
        // Destroying the store while both replies are held: both tasks still finish without
        // failing. The listing's timeout does not lead to a second request.
        store.reset();
        client.release();
        QTRY_VERIFY(trashing.isDone() && listing.isDone());
        QVERIFY(!trashing.failed() && !listing.failed());
        // The store was gone: the listing sent no second request.
        QCOMPARE(client.sentMethods(), QList<Method>({ Method::trashOrphans, Method::listOrphans }));
    }

    void clientGone()
    {
        auto client = std::make_unique<ScriptedHelperClient>();
        OrphansStore store(*client);
        store.accumulate({ QStringLiteral("/a") });
        // The client is destroyed before the call; the trash then finishes with a fixed message
        // and leaves the list unchanged.
        client.reset();
        QCoro::waitFor(store.trash({ QStringLiteral("/a") }));
        QCOMPARE(store.paths(), Paths({ "/a" }));
        QCOMPARE(store.lastError(), QStringLiteral("The mivo helper is not available."));
    }
};

MIVO_TEST_GUILESS(TestOrphansStore)
#include "tst_orphansstore.moc"
