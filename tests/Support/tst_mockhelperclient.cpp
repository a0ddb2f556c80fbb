/*
 * Exercises a mock helper client that answers typed requests from canned JSON keyed by method and
 * records every request it is given. It also replays a scripted list of events on its event
 * stream. A request is decoded into the caller's result type. A missing, null or wrongly shaped
 * canned result fails as a decode failure whose text names the method. Sends and notifies need no
 * canned result. play emits a ready event and then the script, and can leave the stream open until
 * emitEvent and finish are called.
 */
#include "Support/MockHelperClient.h"
#include "Support/SampleData.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"

#include <QtTest>

using namespace mivo;

namespace {

JSONValue json(const char* text)
{
    // Parses one line of JSON text into a JSONValue, for use as a canned response.
    return JSONValue::fromJson(parseJsonLine(QByteArrayView(text)));
}

const QString kMismatchPrefix
    = QStringLiteral("Could not understand a message from the helper: mock result mismatch for ");

std::optional<HelperEvent> next(HelperEventStream& stream)
{
    // Blocks on the stream's coroutine and returns the next event, or nullopt once the stream has
    // ended.
    return QCoro::waitFor(stream.next());
}

bool isReady(const std::optional<HelperEvent>& event)
{
    // A nullopt event is never ready.
    return event && std::holds_alternative<HelperEvent::HelperReady>(event->value);
}

} // namespace

class TestMockHelperClient : public QObject {
    Q_OBJECT

private slots:
    void cannedResultsDecodeAsRequested()
    {
        // The getConfig entry is never requested here, so an unused canned result is harmless.
        MockHelperClient client({ { Method::getPlaylistTracks, SampleData::previewTracksResult() },
            { Method::getConfig, json(R"({"config": null})") } });

        const QList<PreviewTrackDTO> rows = QCoro::waitFor(client.getPlaylistTracks(
            PlaylistSourceId::spotify, SampleData::playlistId(), QStringLiteral("Late Night Drive")));

        QCOMPARE(rows, SampleData::previewTracks());
        // The client records the request exactly as the typed call built it, arguments included.
        QCOMPARE(client.sent(),
            QList { Request::getPlaylistTracks(
                PlaylistSourceId::spotify, SampleData::playlistId(), QStringLiteral("Late Night Drive")) });
    }

    void mismatchNamesTheMethod_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<std::optional<JSONValue>>("canned");

        // The three rows are no canned result, a canned JSON null, and a result missing the
        // expected shape. Each must fail the same way.
        QTest::newRow("no canned result for data") << Method::getConfig << std::optional<JSONValue>();
        QTest::newRow("canned JSON null") << Method::getConfig << std::optional(json("null"));
        QTest::newRow("canned result of the wrong shape")
            << Method::runDoctor << std::optional(json(R"({"checks": 3})"));
    }
    void mismatchNamesTheMethod()
    {
        QFETCH(Method, method);
        QFETCH(std::optional<JSONValue>, canned);
        QMap<Method, JSONValue> responses;
        if (canned)
            responses.insert(method, *canned);
        MockHelperClient client(responses);

        std::optional<HelperError> error;
        // The result type of request<T> is fixed at compile time, so each method needs its own
        // branch and probe.
        if (method == Method::getConfig) {
            test::TaskProbe<ConfigResult> probe(client.request<ConfigResult>(Request::getConfig()));
            // QTRY_VERIFY keeps running the event loop until the probe finishes or the wait times
            // out.
            QTRY_VERIFY(probe.isDone());
            error = probe.error<HelperError>();
        } else {
            test::TaskProbe<DoctorResult> probe(client.request<DoctorResult>(Request::runDoctor()));
            QTRY_VERIFY(probe.isDone());
            error = probe.error<HelperError>();
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), HelperError::Kind::decodeFailure);
        const QString text = error->userText();
        QVERIFY2(
            text.startsWith(kMismatchPrefix + rawString(method) + QStringLiteral(": ")), qPrintable(text));
        // The + 2 accounts for ": ", so a longer text proves a non-empty reason follows the method
        // name.
        QVERIFY(text.size() > kMismatchPrefix.size() + rawString(method).size() + 2); // the reason follows
    }

    void writesSucceedWithoutACannedResult()
    {
        MockHelperClient client;
        QCoro::waitFor(client.send(
            Request::trashOrphans({ QStringLiteral("/music/old.mp3") }), std::chrono::seconds(15)));
        // A notify is recorded in the same list as sends, in call order.
        QCoro::waitFor(client.notify(Request::cancelSync(QStringLiteral("run-1"))));
        QCoro::waitFor(client.send(Request::connectSpotify(), std::chrono::seconds(300)));

        QCOMPARE(client.sent(),
            QList({ Request::trashOrphans({ QStringLiteral("/music/old.mp3") }),
                Request::cancelSync(QStringLiteral("run-1")), Request::connectSpotify() }));
    }

    void playsTheScript_data()
    {
        QTest::addColumn<bool>("finishing");
        QTest::newRow("finishing") << true;
        QTest::newRow("left open") << false;
    }
    void playsTheScript()
    {
        QFETCH(bool, finishing);
        const QList<HelperEvent> script = SampleData::syncScript();
        // The client gets no canned responses here, only scripted events.
        MockHelperClient client({}, script);

        client.play(finishing);

        // A HelperReady event always comes before the scripted events.
        QVERIFY(isReady(next(client.events())));
        for (const HelperEvent& expected : script) {
            const std::optional<HelperEvent> event = next(client.events());
            QVERIFY(event);
            QVERIFY(std::holds_alternative<HelperEvent::Server>(event->value));
            // Only the server payload is compared, one scripted event at a time and in order.
            QCOMPARE(std::get<HelperEvent::Server>(event->value).event,
                std::get<HelperEvent::Server>(expected.value).event);
        }
        // The stream counts as finished after the script only when play was told to finish.
        QCOMPARE(client.events().isFinished(), finishing);
        if (!finishing) {
            client.emitEvent(HelperEvent { HelperEvent::HelperReady {} });
            QVERIFY(isReady(next(client.events())));
            // While the stream is left open it still carries events emitted by hand. finish then
            // closes it, so the final next yields nullopt on both paths.
            client.finish();
        }
        QCOMPARE(next(client.events()), std::nullopt);
    }
};

MIVO_TEST_GUILESS(TestMockHelperClient)
#include "tst_mockhelperclient.moc"
