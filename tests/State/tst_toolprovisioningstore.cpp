/*
 * Drives ToolProvisioningStore through a scripted helper client to pin down what the store shows
 * and when. It checks the two seed rows a fresh store exposes, how toolProgress events clamp or
 * ignore percentages and keep earlier detail, and how a provisionTools answer, engine error,
 * time-out, crash or undecodable reply sets rows, phase and error text. It also covers retries,
 * log notes, and superseded or orphaned attempts. Most cases queue a reply and hold it with
 * setHoldReplies. They then start provision() under a TaskProbe so the running phase can be
 * checked mid-flight, feed events, release() the reply and wait for the probe to finish.
 */
#include "State/ToolProvisioningStore.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"

#include <QSignalSpy>
#include <QtTest>
#include <limits>
#include <memory>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;
using StorePhase = ToolProvisioningStore::Phase;

namespace {

// One toolProgress event as the application model hands it on.
struct Progress {
    // Matched case-sensitively against row ids; a name that matches no row changes nothing.
    QString tool;
    ToolPhase phase;
    // Absent means the event carries no percentage, and the store then keeps the row's previous
    // value, as the absent-percent case shows.
    std::optional<double> percent;
    // Absent likewise keeps the row's previous detail text.
    std::optional<QString> detail;
};

using Rows = QList<ToolProgress>;
using Events = QList<Progress>;

// Builds an expected row by passing the id twice, then percent, phase and detail in the
// aggregate's member order. Comparisons therefore assume each row's name equals its id, which
// holds for every seed row and answer here.
ToolProgress row(const QString& id, ToolPhase phase, std::optional<double> percent = std::nullopt,
    std::optional<QString> detail = std::nullopt)
{
    return ToolProgress { id, id, percent, phase, std::move(detail) };
}

// The rows a fresh store must expose: both tools in the download phase, no percent and no detail,
// in this order. Cases reuse kSeed[0] and kSeed[1] to say that a row stayed untouched.
const Rows kSeed = { row("yt-dlp", ToolPhase::download), row("ffmpeg", ToolPhase::download) };
// Fed in as percentages to check that non-finite numbers are dropped rather than clamped.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Replays events in list order, since later events for a tool build on what earlier ones left in
// its row.
void apply(ToolProvisioningStore& store, const Events& events)
{
    for (const Progress& event : events)
        store.apply(event.tool, event.phase, event.percent, event.detail);
}

} // namespace

class TestToolProvisioningStore : public QObject {
    Q_OBJECT

private slots:
    // A freshly built store must send nothing to the helper until provision() is called.
    void startsIdleWithTheSeedRows()
    {
        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        QCOMPARE(store.phase(), StorePhase::idle);
        QCOMPARE(store.tools(), kSeed);
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.lastLog(), std::nullopt);
        QVERIFY(client.sent().isEmpty());
    }

    // Progress events move the rows; numbers that are no percentage are not shown.
    void progressEvents_data()
    {
        QTest::addColumn<Events>("events");
        QTest::addColumn<Rows>("rows");

        // Percent and detail are both taken as given; the other seed row stays as it was.
        QTest::newRow("first report")
            << Events { { "yt-dlp", ToolPhase::download, 12.5, "1.2 MB of 10 MB" } }
            << Rows { row("yt-dlp", ToolPhase::download, 12.5, "1.2 MB of 10 MB"), kSeed[1] };
        // The second event moves the phase to verify but, carrying neither percent nor detail,
        // leaves 80 and the earlier text in place.
        QTest::newRow("absent percent and detail keep the last ones")
            << Events { { "ffmpeg", ToolPhase::download, 80, "downloading" },
                   { "ffmpeg", ToolPhase::verify, std::nullopt, std::nullopt } }
            << Rows { kSeed[0], row("ffmpeg", ToolPhase::verify, 80, "downloading") };
        // An event for a tool that has no row adds none and emits no toolsChanged.
        QTest::newRow("a tool without a row")
            << Events { { "aria2c", ToolPhase::install, 50, "x" } } << kSeed;
        // Names differing only in case do not match a row.
        QTest::newRow("tool names match exactly")
            << Events { { "FFmpeg", ToolPhase::done, 100, {} } } << kSeed;
        // NaN is not stored: the phase still moves to install, and the earlier 30 remains.
        QTest::newRow("not a number") << Events { { "yt-dlp", ToolPhase::download, 30, {} },
            { "yt-dlp", ToolPhase::install, kNaN, {} } }
                                      << Rows { row("yt-dlp", ToolPhase::install, 30), kSeed[1] };
        // Both infinities are dropped the same way, so the row ends at 30.
        QTest::newRow("infinite") << Events { { "yt-dlp", ToolPhase::download, 30, {} },
            { "yt-dlp", ToolPhase::download, kInfinity, {} },
            { "yt-dlp", ToolPhase::download, -kInfinity, {} } }
                                  << Rows { row("yt-dlp", ToolPhase::download, 30), kSeed[1] };
        // Finite values outside 0..100 are clamped: 140 becomes 100 and -3 becomes 0.
        QTest::newRow("beyond the ends") << Events {
            { "yt-dlp", ToolPhase::download, 140, {} }, { "ffmpeg", ToolPhase::download, -3, {} }
        } << Rows { row("yt-dlp", ToolPhase::download, 100), row("ffmpeg", ToolPhase::download, 0) };
        // An error event with detail but no percent leaves percent empty, since the seed row had
        // none.
        QTest::newRow("an error row")
            << Events { { "ffmpeg", ToolPhase::error, std::nullopt, "checksum mismatch" } }
            << Rows { kSeed[0], row("ffmpeg", ToolPhase::error, std::nullopt, "checksum mismatch") };
    }

    void progressEvents()
    {
        QFETCH(Events, events);
        QFETCH(Rows, rows);

        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        // The test expects at least one toolsChanged exactly when the end rows differ from the
        // seed, so unknown-tool cases must stay silent.
        QSignalSpy changed(&store, &ToolProvisioningStore::toolsChanged);
        apply(store, events);
        QCOMPARE(store.tools(), rows);
        // The view model must mirror the store's list row for row.
        QCOMPARE(store.toolsModel()->rows(), rows);
        QCOMPARE(changed.isEmpty(), rows == kSeed);
    }

    // The helper's answer decides rows, phase and error text; events that came
    // before it keep whatever the answer does not name.
    void provisionOutcome_data()
    {
        QTest::addColumn<Events>("events");
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<StorePhase>("phase");
        QTest::addColumn<std::optional<QString>>("lastError");

        // Progress reported before the answer arrives; rows the answer does not name keep these
        // values.
        const Events someProgress = { { "yt-dlp", ToolPhase::install, 70, "installing" },
            { "ffmpeg", ToolPhase::download, 40, "4 MB of 10 MB" } };

        // A tool with status ok becomes done at 100 and takes the answer's detail in place of the
        // progress text.
        QTest::newRow("both ready") << someProgress << Outcome::result(R"({"ok": true, "tools": [
                {"id": "yt-dlp", "name": "yt-dlp", "status": "ok", "detail": "2024.08.06"},
                {"id": "ffmpeg", "name": "ffmpeg", "status": "ok", "detail": "6.1"}]})")
                                    << Rows { row("yt-dlp", ToolPhase::done, 100, "2024.08.06"),
                                           row("ffmpeg", ToolPhase::done, 100, "6.1") }
                                    << StorePhase::ready << std::optional<QString>();
        // The overall ok flag alone decides the phase. The failed tool becomes an error row that
        // keeps its last percent, 40, yet the phase is ready with no error.
        QTest::newRow("overall ok although one tool failed")
            << someProgress << Outcome::result(R"({"ok": true, "tools": [
                {"id": "yt-dlp", "name": "yt-dlp", "status": "ok", "detail": "ready"},
                {"id": "ffmpeg", "name": "ffmpeg", "status": "failed", "detail": "disk full"}]})")
            << Rows { row("yt-dlp", ToolPhase::done, 100, "ready"),
                   row("ffmpeg", ToolPhase::error, 40, "disk full") }
            << StorePhase::ready << std::optional<QString>();
        // Rows keep seed order even though the answer lists the tools the other way round.
        // lastError takes the first failed detail in answer order.
        QTest::newRow("first failure in answer order explains")
            << Events {} << Outcome::result(R"({"ok": false, "tools": [
                {"id": "ffmpeg", "name": "ffmpeg", "status": "failed", "detail": "no space left"},
                {"id": "yt-dlp", "name": "yt-dlp", "status": "failed", "detail": "offline"}]})")
            << Rows { row("yt-dlp", ToolPhase::error, std::nullopt, "offline"),
                   row("ffmpeg", ToolPhase::error, std::nullopt, "no space left") }
            << StorePhase::failed << std::optional<QString>("no space left");
        // Any status other than exactly ok counts as failed, so OK makes an error row and supplies
        // the error text.
        QTest::newRow("status words match exactly")
            << Events {} << Outcome::result(R"({"ok": false, "tools": [
                {"id": "yt-dlp", "name": "yt-dlp", "status": "OK", "detail": "shouted"}]})")
            << Rows { row("yt-dlp", ToolPhase::error, std::nullopt, "shouted"), kSeed[1] }
            << StorePhase::failed << std::optional<QString>("shouted");
        // An empty detail is still used as the error text, rather than the generic sentence.
        QTest::newRow("failure with an empty detail")
            << Events {} << Outcome::result(R"({"ok": false, "tools": [
                {"id": "yt-dlp", "name": "yt-dlp", "status": "ok", "detail": "ready"},
                {"id": "ffmpeg", "name": "ffmpeg", "status": "failed", "detail": ""}]})")
            << Rows { row("yt-dlp", ToolPhase::done, 100, "ready"),
                   row("ffmpeg", ToolPhase::error, std::nullopt, "") }
            << StorePhase::failed << std::optional<QString>("");
        // When ok is false but no listed tool failed, a generic sentence becomes lastError; the
        // unnamed second row stays seeded.
        QTest::newRow("not ok, yet every tool ok")
            << Events {} << Outcome::result(R"({"ok": false, "tools": [
                {"id": "yt-dlp", "name": "yt-dlp", "status": "ok", "detail": "ready"}]})")
            << Rows { row("yt-dlp", ToolPhase::done, 100, "ready"), kSeed[1] } << StorePhase::failed
            << std::optional<QString>("Some required tools could not be installed.");
        // An empty tool list leaves the earlier progress rows exactly as they were.
        QTest::newRow("not ok without tools")
            << someProgress << Outcome::result(R"({"ok": false, "tools": []})")
            << Rows { row("yt-dlp", ToolPhase::install, 70, "installing"),
                   row("ffmpeg", ToolPhase::download, 40, "4 MB of 10 MB") }
            << StorePhase::failed << std::optional<QString>("Some required tools could not be installed.");
        // An entry whose id matches no row is skipped, even a failed one, so it neither adds a row
        // nor becomes the error.
        QTest::newRow("unknown tools are skipped")
            << Events {} << Outcome::result(R"({"ok": true, "tools": [
                {"id": "aria2c", "name": "aria2c", "status": "failed", "detail": "not needed"},
                {"id": "ffmpeg", "name": "ffmpeg", "status": "ok", "detail": "6.1"}]})")
            << Rows { kSeed[0], row("ffmpeg", ToolPhase::done, 100, "6.1") } << StorePhase::ready
            << std::optional<QString>();
        // An engine error leaves progress rows alone and surfaces the error's message, not its
        // code.
        QTest::newRow("engine error")
            << someProgress << Outcome::engineError("tool_install_failed", "The download server refused.")
            << Rows { row("yt-dlp", ToolPhase::install, 70, "installing"),
                   row("ffmpeg", ToolPhase::download, 40, "4 MB of 10 MB") }
            << StorePhase::failed << std::optional<QString>("The download server refused.");
        // A time-out or crash leaves the seed rows and sets a fixed sentence as lastError.
        QTest::newRow("time-out") << Events {} << Outcome::timeout() << kSeed << StorePhase::failed
                                  << std::optional<QString>("The request to the helper timed out.");
        QTest::newRow("helper crashed") << Events {} << Outcome::crash() << kSeed << StorePhase::failed
                                        << std::optional<QString>("The mivo helper stopped unexpectedly.");
        // A reply without the ok field fails to decode. Only the start of the error text is fixed,
        // because the decoder appends its own reason.
        QTest::newRow("answer that does not decode")
            << Events {} << Outcome::result(R"({"tools": []})") << kSeed << StorePhase::failed
            << std::optional<QString>("Could not understand a message from the helper: ");
    }

    void provisionOutcome()
    {
        QFETCH(Events, events);
        QFETCH(Outcome, answer);
        QFETCH(Rows, rows);
        QFETCH(StorePhase, phase);
        QFETCH(std::optional<QString>, lastError);

        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        // Queued before provision() so that it answers the single provisionTools request.
        client.enqueue(Method::provisionTools, answer);
        // Holding replies keeps the request pending, so the running phase and mid-flight events
        // can be observed before release().
        client.setHoldReplies(true);

        // TaskProbe keeps the coroutine's task so the test can poll for its completion and
        // failure.
        test::TaskProbe<void> provisioning(store.provision());
        QCOMPARE(store.phase(), StorePhase::running);
        QVERIFY(!store.isReady());
        apply(store, events);
        client.release();
        // QTRY_VERIFY spins the event loop until the released reply is delivered and the coroutine
        // finishes.
        QTRY_VERIFY(provisioning.isDone());

        QCOMPARE(store.tools(), rows);
        QCOMPARE(store.phase(), phase);
        QCOMPARE(store.isReady(), phase == StorePhase::ready);
        // A decode failure's text goes on with the decoder's reason.
        if (lastError && lastError->endsWith(QLatin1String(": ")))
            QVERIFY2(store.lastError() && store.lastError()->startsWith(*lastError),
                qPrintable(*store.lastError()));
        else
            QCOMPARE(store.lastError(), lastError);
        QCOMPARE(client.sent().size(), 1);
        QCOMPARE(client.sent()[0].request, Request::provisionTools());
        // Each attempt must ask for a 600000 ms, that is ten-minute, time-out on its request.
        QCOMPARE(client.sent()[0].timeout, std::optional(std::chrono::milliseconds(600'000)));
    }

    // Trying again starts from scratch: seed rows, no error, no log line.
    void retryStartsOver()
    {
        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        client.enqueue(Method::provisionTools, Outcome::result(R"({"ok": false, "tools": [
            {"id": "ffmpeg", "name": "ffmpeg", "status": "failed", "detail": "offline"}]})"));
        // QCoro::waitFor runs the event loop until this first attempt has failed.
        QCoro::waitFor(store.provision());
        QCOMPARE(store.phase(), StorePhase::failed);

        client.enqueue(Method::provisionTools, Outcome::result(R"({"ok": true, "tools": []})"));
        client.setHoldReplies(true);
        // retry() resets rows to the seed and clears the error synchronously, before the held
        // answer is released.
        test::TaskProbe<void> retry(store.retry());
        QCOMPARE(store.phase(), StorePhase::running);
        QCOMPARE(store.tools(), kSeed);
        QCOMPARE(store.lastError(), std::nullopt);
        client.release();
        QTRY_VERIFY(retry.isDone());
        QCOMPARE(store.phase(), StorePhase::ready);
        QCOMPARE(store.lastError(), std::nullopt);
    }

    // Log lines are kept only while provisioning runs, whatever else happens.
    void logLinesOnlyWhileRunning()
    {
        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        QSignalSpy logChanged(&store, &ToolProvisioningStore::lastLogChanged);
        // A note before any provisioning is dropped and emits nothing.
        store.note(QStringLiteral("before anything"));
        QCOMPARE(store.lastLog(), std::nullopt);

        // The two replies are handed out in queue order: the first attempt times out, the second
        // succeeds.
        client.enqueue(
            Method::provisionTools, { Outcome::timeout(), Outcome::result(R"({"ok": true, "tools": []})") });
        client.setHoldReplies(true);
        test::TaskProbe<void> first(store.provision());
        store.note(QStringLiteral("fetching yt-dlp"));
        store.note(QStringLiteral("fetching ffmpeg"));
        QCOMPARE(store.lastLog(), QStringLiteral("fetching ffmpeg"));
        client.release();
        QTRY_VERIFY(first.isDone());
        QCOMPARE(store.phase(), StorePhase::failed);
        // Notes after the attempt has ended are ignored, so the last note made while running
        // remains.
        store.note(QStringLiteral("after the failure"));
        QCOMPARE(store.lastLog(), QStringLiteral("fetching ffmpeg"));

        // Starting again clears the log at once, before its reply is released.
        test::TaskProbe<void> second(store.provision());
        QCOMPARE(store.lastLog(), std::nullopt);
        client.release();
        QTRY_VERIFY(second.isDone());
        store.note(QStringLiteral("after success"));
        QCOMPARE(store.lastLog(), std::nullopt);
        // Three signals are expected: the two notes while running and the clearing at the second
        // start; dropped notes emit nothing.
        QCOMPARE(logChanged.count(), 3);
    }

    // An attempt that a newer one replaced must not overwrite it when its
    // answer comes last.
    void supersededAnswerIsDropped()
    {
        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        // Replies are handed out in queue order: the older attempt gets the time-out, the newer
        // one the success.
        client.enqueue(
            Method::provisionTools, { Outcome::timeout(), Outcome::result(R"({"ok": true, "tools": [
                {"id": "yt-dlp", "name": "yt-dlp", "status": "ok", "detail": "ready"},
                {"id": "ffmpeg", "name": "ffmpeg", "status": "ok", "detail": "ready"}]})") });

        client.setHoldReplies(true);
        test::TaskProbe<void> older(store.provision());
        // The newer attempt is answered at once, while the older one's reply stays held until
        // release().
        client.setHoldReplies(false);
        test::TaskProbe<void> newer(store.provision());
        QTRY_VERIFY(newer.isDone());
        QCOMPARE(store.phase(), StorePhase::ready);

        client.release();
        QTRY_VERIFY(older.isDone());
        // The late time-out must not switch the phase to failed or set an error, because a newer
        // attempt has replaced it.
        QCOMPARE(store.phase(), StorePhase::ready);
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.tools(),
            (Rows { row("yt-dlp", ToolPhase::done, 100, "ready"),
                row("ffmpeg", ToolPhase::done, 100, "ready") }));
    }

    // Destroying the store while its reply is held must let the pending coroutine finish without
    // failing once the reply arrives.
    void storeGoneBeforeTheAnswer()
    {
        ScriptedHelperClient client;
        auto store = std::make_unique<ToolProvisioningStore>(client);
        client.enqueue(Method::provisionTools, Outcome::result(R"({"ok": true, "tools": []})"));
        client.setHoldReplies(true);
        test::TaskProbe<void> provisioning(store->provision());
        store.reset();
        client.release();
        QTRY_VERIFY(provisioning.isDone());
        QVERIFY(!provisioning.failed());
    }

    void clientGone()
    {
        // The client is destroyed before provision(), which must then fail with a fixed sentence
        // without waiting for any reply.
        auto client = std::make_unique<ScriptedHelperClient>();
        ToolProvisioningStore store(*client);
        client.reset();
        QCoro::waitFor(store.provision());
        QCOMPARE(store.phase(), StorePhase::failed);
        QCOMPARE(store.lastError(), QStringLiteral("The mivo helper is not available."));
    }

    // A view's model announces just the row that changed.
    void modelAnnouncesChangedRows()
    {
        ScriptedHelperClient client;
        ToolProvisioningStore store(client);
        ToolProgressModel* model = store.toolsModel();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->data(model->index(1), Qt::DisplayRole).toString(), QStringLiteral("ffmpeg"));
        // The seed row has no percent, so PercentRole yields an invalid QVariant.
        QVERIFY(!model->data(model->index(1), ToolProgressModel::PercentRole).isValid());

        QSignalSpy dataChanged(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        store.apply(QStringLiteral("ffmpeg"), ToolPhase::verify, 55, QStringLiteral("checking"));
        // Applying identical values a second time must emit no further dataChanged.
        store.apply(QStringLiteral("ffmpeg"), ToolPhase::verify, 55, QStringLiteral("checking"));
        QCOMPARE(dataChanged.count(), 1);
        // Both the top-left and bottom-right index name row 1, so only that row is announced.
        QCOMPARE(dataChanged[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(dataChanged[0][1].value<QModelIndex>().row(), 1);
        QCOMPARE(model->data(model->index(1), ToolProgressModel::PercentRole).toDouble(), 55.0);
        QCOMPARE(
            model->data(model->index(1), ToolProgressModel::PhaseRole).value<ToolPhase>(), ToolPhase::verify);
        QCOMPARE(model->data(model->index(1), ToolProgressModel::DetailRole).toString(),
            QStringLiteral("checking"));

        // Starting over updates that row in place.
        client.enqueue(Method::provisionTools, Outcome::timeout());
        // Starting over resets the rows to the seed. Row 1 differs from its seed and gets a second
        // dataChanged instead of a model reset, while row 0, already seeded, is not announced.
        QCoro::waitFor(store.provision());
        QCOMPARE(dataChanged.count(), 2);
        QCOMPARE(dataChanged[1][0].value<QModelIndex>().row(), 1);
        QCOMPARE(reset.count(), 0);
    }
};

MIVO_TEST_GUILESS(TestToolProvisioningStore)
#include "tst_toolprovisioningstore.moc"
