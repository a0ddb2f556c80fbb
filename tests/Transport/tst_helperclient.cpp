/*
 * Drives HelperClient against a shell script that stands in for the helper process, on a
 * ManualClock so that time-outs and relaunch back-off move only when a test advances it.
 * ClientLink wires a ScriptedHelper, a HelperProcess and the client onto one clock, and starts
 * collect(), which records each stream event as a short string. Tests compare those strings, the
 * request lines the script received, captured log lines and TaskProbe outcomes. Scripts read $id,
 * $method and $n, the request's number from 1, to choose per request whether to answer, answer
 * late, crash or exit.
 */
#include "Base/Log.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/ScriptedHelper.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/HelperClient.h"

#include <QtTest>

using namespace mivo;
using namespace std::chrono_literals;

namespace {

// What the event stream delivered, in a form easy to compare.
struct EventRecord {
    QStringList events;
    // Set once collect() leaves its loop, whether the stream finished or the client went away.
    bool ended = false;
};

// Logs longer than 80 characters are reduced to their length, so rows with very long lines can
// name them briefly. Any other server event is just "server".
QString describe(const HelperEvent& event)
{
    if (event.isHelperReady())
        return "ready";
    if (event.isHelperCrashed())
        return "crashed";
    const ServerEvent& server = *event.serverEvent();
    if (const auto* log = std::get_if<ServerEvent::Log>(&server.value))
        return log->message.size() > 80 ? QString("log:%1 characters").arg(log->message.size())
                                        : "log:" + log->message;
    return "server";
}

// stream is a QPointer and record a shared_ptr, so the coroutine neither touches a destroyed
// stream nor outlives the record it writes to. A std::nullopt from next() means that the stream
// has finished.
QCoro::Task<void> collect(QPointer<HelperEventStream> stream, std::shared_ptr<EventRecord> record)
{
    // This is checked before each wait because releasing the client may destroy the stream while
    // an event is being handled.
    while (stream) {
        const std::optional<HelperEvent> event = co_await stream->next();
        if (!event)
            break;
        record->events.append(describe(*event));
    }
    record->ended = true;
}

// A client over a scripted helper, on a clock the test drives.
struct ClientLink {
    // clock and helper are declared before client because client is built from helper.path() and
    // clock. Members are constructed in declaration order and destroyed in reverse, so both
    // outlive the client.
    test::ManualClock clock;
    test::ScriptedHelper helper;
    std::unique_ptr<HelperClient> client;
    std::shared_ptr<EventRecord> record = std::make_shared<EventRecord>();

    explicit ClientLink(const QString& body, const QString& prelude = {})
        : helper(body, prelude)
        , client(std::make_unique<HelperClient>(
              std::make_unique<HelperProcess>(helper.path(), QStringList { "serve" }, clock), clock))
    {
        // This is started in the constructor so that events from the first launch, such as
        // "ready", are recorded. The returned task is not kept.
        collect(&client->events(), record);
    }

    bool start()
    {
        // Waits in the real event loop until start() completes; returns true only when it
        // completed without an error.
        test::TaskProbe<void> started(client->start());
        return QTest::qWaitFor([&] { return started.isDone(); }) && !started.failed();
    }

    QStringList events() const { return record->events; }
};

std::optional<HelperError> clientError(const auto& probe)
{
    // error<HelperError>() is a member template of a dependent type, so the call needs the
    // template keyword.
    return probe.template error<HelperError>();
}

// Answers kept in files, too long for a script's command line: the helper's
// n-th request is answered with the n-th, "@ID@" standing for the request's id.
struct AnswerFiles {
    QTemporaryDir dir;

    bool write(const QByteArrayList& answers)
    {
        for (qsizetype i = 0; i < answers.size(); ++i) {
            // Files are numbered from 1 to match $n, so answer-1.json answers the first request.
            QFile file(dir.filePath(QString("answer-%1.json").arg(i + 1)));
            if (!file.open(QIODevice::WriteOnly) || file.write(answers[i]) != answers[i].size())
                return false;
        }
        return true;
    }

    // sed puts the request's id in place of @ID@ and prints the file for this request. The
    // directory path is single-quoted inside the script.
    QString body() const { return QString(R"(sed "s/@ID@/$id/" '%1/answer-'$n'.json')").arg(dir.path()); }
};

// Answers every request with ok:true and no result, which EmptyResult accepts (see replies).
const QString kAnswerOk = "printf '{\"id\":\"%s\",\"ok\":true}\\n' \"$id\"";

// Waits for the reply and then notes it among the events, so that the two can
// be told apart in the order they reached the test.
QCoro::Task<void> noteReply(HelperClient* client, std::shared_ptr<EventRecord> record)
{
    // The outcome is not checked; only where "reply" lands among the events matters.
    QCoro::Task<EmptyResult> reply = client->request<EmptyResult>(Request::getConfig());
    co_await std::move(reply);
    record->events.append(QString("reply"));
}

// Which threads decoded the helper's lines.
struct DecodingThreads {
    // The decode probe may run on worker threads while the test reads the counts, so both sides
    // lock this mutex.
    QMutex mutex;
    int onMainThread = 0;
    int elsewhere = 0;
};

} // namespace

class TestHelperClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every scripted helper runs under /bin/sh.
        QVERIFY(QFileInfo("/bin/sh").isExecutable());
        // Turns on info, warning and critical messages of both categories, so LogCapture can see
        // what the tests compare.
        for (const QLoggingCategory* category : { &lcClient(), &lcHelper() }) {
            for (QtMsgType type : { QtInfoMsg, QtWarningMsg, QtCriticalMsg })
                test::LogCapture::enable(*category, type);
        }
    }

    // Requests and notifications share one counter.
    void idsAreSharedWithNotifications()
    {
        // cancelSync goes out as a notification, so the script gives it no answer; the other
        // methods get kAnswerOk.
        ClientLink link(QString("[ \"$method\" = cancelSync ] || ") + kAnswerOk);
        QVERIFY(link.start());
        test::TaskProbe<EmptyResult> first(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(first.isDone());
        test::TaskProbe<void> notified(link.client->notify(Request::cancelSync(QString("run-1"))));
        QTRY_VERIFY(notified.isDone());
        test::TaskProbe<EmptyResult> third(
            link.client->request<EmptyResult>(Request::listPlaylists(std::nullopt)));
        QTRY_VERIFY(third.isDone());
        QVERIFY(!first.failed() && !notified.failed() && !third.failed());
        // The notification takes r2 between the requests' r1 and r3. A request with no parameters
        // has no params key at all.
        QCOMPARE(link.helper.requests(),
            (QStringList { R"({"id":"r1","method":"getConfig"})",
                R"({"id":"r2","method":"cancelSync","params":{"runId":"run-1"}})",
                R"({"id":"r3","method":"listPlaylists"})" }));
        QCOMPARE(link.client->pendingCount(), 0);
    }

    // A request that cannot be encoded fails with the encoding error and
    // writes nothing; its id is spent.
    void encodingFailureReachesTheCaller()
    {
        ClientLink link(kAnswerOk);
        QVERIFY(link.start());
        ConfigPatch patch;
        // NaN makes the patch impossible to encode, as in the configuration record tests.
        patch.run = SafeConfig::Run { 5, 4, std::numeric_limits<double>::quiet_NaN(), 30, 24 };
        test::TaskProbe<void> failed(link.client->send(Request::setConfig(patch), 15s));
        QTRY_VERIFY(failed.isDone());
        QVERIFY(failed.error<EncodeError>());
        // The failed request leaves no entry waiting for a reply.
        QCOMPARE(link.client->pendingCount(), 0);

        test::TaskProbe<EmptyResult> next(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(next.isDone());
        // The helper saw only the next request, and it is numbered r2: the failed request used up
        // r1 but wrote nothing.
        QCOMPARE(link.helper.requests(), QStringList { R"({"id":"r2","method":"getConfig"})" });
    }

    // How one reply line becomes the outcome of a request for T.
    void replies_data()
    {
        QTest::addColumn<QString>("reply"); // printf format; %s is the request's id
        QTest::addColumn<bool>("asRecord"); // PreviewTracksResult, else EmptyResult
        QTest::addColumn<int>("tracks"); // on success
        QTest::addColumn<QString>("error"); // user text, or its start followed by "…"

        const QString absent = R"({"id":"%s","ok":true})";
        const QString null = R"({"id":"%s","ok":true,"result":null})";
        // EmptyResult accepts a missing or null result, while a record type requires one.
        QTest::newRow("no result, ignored") << absent << false << 0 << "";
        QTest::newRow("no result, for a record")
            << absent << true << 0
            << "Could not understand a message from the helper: result did not match PreviewTracksResult: …";
        QTest::newRow("null result, ignored") << null << false << 0 << "";
        QTest::newRow("null result, for a record")
            << null << true << 0
            << "Could not understand a message from the helper: result did not match PreviewTracksResult: …";
        QTest::newRow("record") << R"({"id":"%s","ok":true,"result":{"tracks":[]}})" << true << 0 << "";
        // EmptyResult does not look at the result's shape at all.
        QTest::newRow("wrong shape, ignored")
            << R"({"id":"%s","ok":true,"result":{"tracks":7}})" << false << 0 << "";
        QTest::newRow("wrong shape, for a record")
            << R"({"id":"%s","ok":true,"result":{"tracks":7}})" << true << 0
            << "Could not understand a message from the helper: result did not match PreviewTracksResult: …";
        QTest::newRow("ok false without payload")
            << R"({"id":"%s","ok":false})" << false << 0
            << "Could not understand a message from the helper: ok:false with no error payload";
        QTest::newRow("engine error")
            << R"({"id":"%s","ok":false,"error":{"code":"sync_in_progress","message":"A sync is running."}})"
            << false << 0 << "A sync is running.";
        // ok decides the outcome: false reports the error even when a result is present, and true
        // ignores an error payload.
        QTest::newRow("engine error beats a result")
            << R"({"id":"%s","ok":false,"result":{"tracks":[]},"error":{"code":"x","message":"no"}})" << true
            << 0 << "no";
        QTest::newRow("ok true ignores an error payload")
            << R"({"id":"%s","ok":true,"result":{"tracks":[]},"error":{"code":"x","message":"no"}})" << true
            << 0 << "";
        // The trailing carriage return is removed before decoding.
        QTest::newRow("reply ending in CRLF")
            << R"({"id":"%s","ok":true,"result":{"tracks":[]}}\r)" << true << 0 << "";
        // The blank lines and the line that is not JSON are dropped on their own, and the reply
        // after them still matches its request.
        QTest::newRow("reply after noise") << R"(\n\r\nnot json\n{"id":"%s","ok":true})" << false << 0 << "";
    }
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, asRecord);
        QFETCH(QString, error);

        // The row's text becomes printf's format, and $id fills its %s.
        ClientLink link(QString("printf '%1\\n' \"$id\"").arg(reply));
        QVERIFY(link.start());
        std::optional<HelperError> failure;
        if (asRecord) {
            test::TaskProbe<PreviewTracksResult> probe(
                link.client->request<PreviewTracksResult>(Request::getConfig()));
            QTRY_VERIFY(probe.isDone());
            failure = clientError(probe);
            // Every successful record row carries tracks:[], so success must give an empty
            // PreviewTracksResult.
            if (!probe.failed())
                QCOMPARE(probe.value(), PreviewTracksResult {});
        } else {
            test::TaskProbe<EmptyResult> probe(link.client->request<EmptyResult>(Request::getConfig()));
            QTRY_VERIFY(probe.isDone());
            failure = clientError(probe);
        }
        QCOMPARE(failure.has_value(), !error.isEmpty());
        if (failure) {
            // A trailing U+2026 means that only the text before it must match; what follows it
            // carries the decoder's detail.
            if (error.endsWith(QChar(0x2026)))
                QVERIFY2(failure->userText().startsWith(error.chopped(1)), qPrintable(failure->userText()));
            else
                QCOMPARE(failure->userText(), error);
        }
        // Whatever the outcome, the request's entry is gone.
        QCOMPARE(link.client->pendingCount(), 0);
    }

    void engineErrorCarriesItsCode()
    {
        // The extra data field in the error does not stop decoding. The code string maps onto its
        // EngineErrorCode.
        ClientLink link(
            R"(printf '{"id":"%s","ok":false,"error":{"code":"spotify_auth_expired","message":"m","data":[1]}}\n' "$id")");
        QVERIFY(link.start());
        test::TaskProbe<void> probe(link.client->send(Request::connectSpotify(), 300s));
        QTRY_VERIFY(probe.isDone());
        QCOMPARE(clientError(probe), HelperError::engineError("spotify_auth_expired", "m"));
        QCOMPARE(clientError(probe)->engineCode(), EngineErrorCode::spotifyAuthExpired);
    }

    // No reply within the time-out: the request fails and forgets its entry; a
    // reply arriving afterwards changes nothing and is logged as late.
    void timeoutAndLateReply()
    {
        // Each request is answered only when the next line arrives.
        ClientLink link(
            R"([ -n "$previous" ] && printf '{"id":"%s","ok":true}\n' "$previous"; previous=$id)");
        QVERIFY(link.start());
        test::LogCapture log;
        test::TaskProbe<EmptyResult> probe(link.client->request<EmptyResult>(Request::runDoctor(), 2s));
        // Waits until the helper has read the request, so that it is pending before time moves.
        QTRY_COMPARE(link.helper.requests().size(), 1);
        // At 1999 ms the 2 s time-out has not fired. processEvents gives anything due a chance to
        // run before the check, and one more millisecond reaches the limit exactly.
        link.clock.advance(1999ms);
        QCoreApplication::processEvents();
        QVERIFY(!probe.isDone());
        link.clock.advance(1ms);
        QTRY_VERIFY(probe.isDone());
        QCOMPARE(clientError(probe), HelperError::requestTimedOut());
        QCOMPARE(link.client->pendingCount(), 0);

        // The notification makes the script print its answer to r1, which has timed out by now. 21
        // bytes is the length of {"id":"r1","ok":true} without its newline.
        test::TaskProbe<void> nudge(link.client->notify(Request::proxyInfo()));
        QTRY_COMPARE(log.texts(".client", QtWarningMsg),
            QStringList { "dropping late reply to r1, which timed out (21 bytes)" });
        // The late reply does not become an event.
        QCOMPARE(link.events(), QStringList { "ready" });
    }

    // Whenever the helper ends, the requests still waiting fail with
    // helperCrashed; a clean exit also ends the event stream, a crash leads to
    // a relaunch.
    void endingFailsWaitingRequests_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("crash");
        QTest::newRow("clean exit") << "exit 0" << false;
        QTest::newRow("exit 3") << "exit 3" << true;
        QTest::newRow("SIGKILL") << "kill -9 $$" << true;
    }
    void endingFailsWaitingRequests()
    {
        QFETCH(QString, ending);
        QFETCH(bool, crash);
        // For $n of 1 the && stops the script, so the first request gets no answer. The second
        // request triggers the ending while both requests wait, and both fail as helperCrashed,
        // even on a clean exit.
        ClientLink link(QString("[ $n -eq 2 ] && %1").arg(ending));
        QVERIFY(link.start());
        test::LogCapture log;
        test::TaskProbe<EmptyResult> first(link.client->request<EmptyResult>(Request::getConfig()));
        test::TaskProbe<EmptyResult> second(link.client->request<EmptyResult>(Request::runDoctor()));
        QTRY_VERIFY(first.isDone() && second.isDone());
        QCOMPARE(clientError(first), HelperError::helperCrashed());
        QCOMPARE(clientError(second), HelperError::helperCrashed());
        QCOMPARE(clientError(first)->userText(), QString("The mivo helper stopped unexpectedly."));

        // A clean exit ends the stream without a "crashed" event, and nothing is left scheduled on
        // the clock.
        if (!crash) {
            QTRY_VERIFY(link.record->ended);
            QCOMPARE(link.events(), QStringList { "ready" });
            QCOMPARE(link.client->events().endReason(), StreamEnd::cleanExit);
            QCOMPARE(log.texts(".client", QtInfoMsg), QStringList { "helper exited cleanly" });
            QCOMPARE(link.clock.waitingCalls(), 0);
            return;
        }
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed" }));
        QVERIFY(std::any_of(log.messages().begin(), log.messages().end(), [](const auto& m) {
            return m.type == QtWarningMsg && m.text.startsWith("helper crashed: status=");
        }));
        // The first relaunch waits 250 ms, the first step of the back-off in backoffAndGivingUp.
        QCOMPARE(link.clock.nextDelay(), std::optional<MonotonicClock::Duration>(250ms));
        link.clock.advance(250ms);
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed", "ready" }));
        QVERIFY(link.client->process().isRunning());
        QVERIFY(!link.client->events().isFinished());

        // The relaunched helper answers again.
        test::TaskProbe<EmptyResult> again(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_COMPARE(link.helper.requests().size(), 3);
        QVERIFY(!again.isDone());
    }

    // A reply the helper printed just before it ended still answers its request.
    void replyPrintedJustBeforeTheEnd_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("clean exit") << "exit 0" << QStringList { "ready", "log:bye" };
        QTest::newRow("exit 3") << "exit 3" << QStringList { "ready", "log:bye", "crashed" };
        QTest::newRow("SIGKILL") << "kill -9 $$" << QStringList { "ready", "log:bye", "crashed" };
    }
    void replyPrintedJustBeforeTheEnd()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, events);
        // The reply and a log event are printed in one printf right before the ending command, so
        // both are in the pipe when the process ends.
        ClientLink link(QString(
            R"(printf '{"id":"%s","ok":true,"result":{"tracks":[]}}\n{"event":"log","data":{"level":"info","message":"bye"}}\n' "$id"; %1)")
                            .arg(ending));
        QVERIFY(link.start());
        test::TaskProbe<PreviewTracksResult> probe(
            link.client->request<PreviewTracksResult>(Request::getConfig()));
        QTRY_VERIFY(probe.isDone());
        QVERIFY(!probe.failed());
        // The log event arrives before "crashed", in the order it was printed.
        QTRY_COMPARE(link.events(), events);
    }

    // Lines long enough to be decoded away from the main thread keep their place:
    // the lines after them, a reply and the helper's end come in the order printed.
    void longLinesKeepTheirPlace_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("events");
        // describe() shortens lines this long to their length, which is how the long log appears
        // in these lists.
        const QString big = QString("log:%1 characters").arg(HelperClient::kLongLineBytes);
        // ":" is the shell's no-op, so this helper keeps running.
        QTest::newRow("still running") << ":" << QStringList { "ready", big, "log:after", "log:last" };
        QTest::newRow("clean exit") << "exit 0" << QStringList { "ready", big, "log:after", "log:last" };
        QTest::newRow("SIGKILL") << "kill -9 $$"
                                 << QStringList { "ready", big, "log:after", "log:last", "crashed" };
    }
    void longLinesKeepTheirPlace()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, events);
        // A shell substitution that yields kLongLineBytes "x" characters, built inside the script
        // so that the text does not pass through its command line.
        const QString longText
            = QString("$(head -c %1 /dev/zero | tr '\\0' x)").arg(HelperClient::kLongLineBytes);
        const QString log = R"({"event":"log","data":{"level":"info","message":"%s"}}\n)";
        // One printf writes four lines: a log of $big, a log "after", the reply to $id with $big
        // as its error message, and a log "last". The reply is therefore as long as the big log.
        ClientLink link(QString(
            R"(big=%1; printf '%2%3{"id":"%s","ok":false,"error":{"code":"internal","message":"%s"}}\n%4' )"
            R"("$big" "after" "$id" "$big" "last"; %5)")
                            .arg(longText, log, log, log, ending));
        QVERIFY(link.start());
        test::TaskProbe<EmptyResult> probe(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(probe.isDone());
        QCOMPARE(clientError(probe)->engineCode(), EngineErrorCode::internal);
        // The error's user text is the long message whole.
        QCOMPARE(clientError(probe)->userText().size(), HelperClient::kLongLineBytes);
        QTRY_COMPARE(link.events(), events);
    }

    // A reply long enough to be read away from the main thread gives what the
    // same records give in a short one: the same list, or the same failure
    // when a record does not decode.
    void longRepliesReadAsShortOnes_data()
    {
        QTest::addColumn<bool>("badRecord");
        // How long the reply is at least: read from its text where it arrives,
        // or on a worker.
        QTest::addColumn<qsizetype>("bytes");
        // Each row pairs a length threshold with whether a record without an id sits in second
        // place in the list.
        QTest::newRow("every record decodes") << false << kUnparsedBytesReadInPlace;
        QTest::newRow("the second record has no id") << true << kUnparsedBytesReadInPlace;
        QTest::newRow("read where it arrives") << false << HelperClient::kLongLineBytes;
        QTest::newRow("read where it arrives, the second record has no id")
            << true << HelperClient::kLongLineBytes;
    }
    void longRepliesReadAsShortOnes()
    {
        QFETCH(bool, badRecord);
        QFETCH(qsizetype, bytes);
        // The two-byte character in the title checks that text survives either way of decoding.
        const QByteArray record
            = "{\"id\":\"t\",\"title\":\"T\u00eftle\",\"artist\":\"A\","
              "\"durationSec\":245.5,\"artwork\":{\"kind\":\"none\"},\"onDisk\":\"present\"}";
        // The bad record has no id, which makes the whole list fail.
        const QByteArray bad = "{\"title\":\"T\",\"artist\":\"A\",\"durationSec\":1,"
                               "\"artwork\":{\"kind\":\"none\"},\"onDisk\":\"missing\"}";
        // replyOf(k) gives k good records, with the bad one inserted second when the row asks for
        // it; the script fills in @ID@.
        const auto replyOf = [&](int records) {
            QByteArrayList list { record };
            if (badRecord)
                list.append(bad);
            for (int i = 1; i < records; ++i)
                list.append(record);
            return "{\"id\":\"@ID@\",\"ok\":true,\"result\":{\"tracks\":[" + list.join(',') + "]}}\n";
        };
        // The record count is chosen so that the reply passes bytes: with a 100-byte record and
        // 1000 bytes it would be 11 records, 1100 bytes.
        const int many = int(bytes / record.size()) + 1;
        AnswerFiles answers;
        // The long answer goes to the first request and the two-record one to the second.
        QVERIFY(answers.write({ replyOf(many), replyOf(2) }));
        ClientLink link(answers.body());
        QVERIFY(link.start());
        test::TaskProbe<PreviewTracksResult> longReply(
            link.client->request<PreviewTracksResult>(Request::getConfig()));
        QTRY_VERIFY(longReply.isDone());
        test::TaskProbe<PreviewTracksResult> shortReply(
            link.client->request<PreviewTracksResult>(Request::getConfig()));
        QTRY_VERIFY(shortReply.isDone());

        QCOMPARE(longReply.failed(), badRecord);
        QCOMPARE(shortReply.failed(), badRecord);
        if (badRecord) {
            QCOMPARE(clientError(longReply)->userText(), clientError(shortReply)->userText());
            // The failure names index [1], the second record, whichever way the reply was read.
            QVERIFY(clientError(longReply)->userText().contains("[1]"));
        } else {
            const QList<PreviewTrackDTO> tracks = longReply.value().tracks;
            QCOMPARE(tracks.size(), qsizetype(many));
            QCOMPARE(shortReply.value().tracks.size(), qsizetype(2));
            // Both ends of the long list equal the short list's first record, so every record
            // along it decodes the same.
            QVERIFY(tracks.first() == shortReply.value().tracks.first());
            QVERIFY(tracks.last() == shortReply.value().tracks.first());
            QCOMPARE(tracks.last().title, QString("T\u00eftle"));
        }
    }

    // A long reply whose records are not read straight from the text (here a
    // library's playlists) still gives what the same records give in a short one.
    void longRepliesOfOtherRecordsReadAsShortOnes()
    {
        const QByteArray playlist = "{\"id\":\"p\",\"source\":\"spotify\",\"name\":\"S\u00e9t\","
                                    "\"isFolder\":false,\"trackCount\":12,\"artwork\":{\"kind\":\"none\"}}";
        // replyOf(k) gives a result with k copies of the playlist; the script fills in @ID@.
        const auto replyOf = [&](int playlists) {
            QByteArrayList list;
            for (int i = 0; i < playlists; ++i)
                list.append(playlist);
            return "{\"id\":\"@ID@\",\"ok\":true,\"result\":{\"playlists\":[" + list.join(',') + "]}}\n";
        };
        // One record more than fits in kUnparsedBytesReadInPlace, so the long reply passes that
        // length.
        const int many = int(kUnparsedBytesReadInPlace / playlist.size()) + 1;
        AnswerFiles answers;
        QVERIFY(answers.write({ replyOf(many), replyOf(1) }));
        ClientLink link(answers.body());
        QVERIFY(link.start());
        test::TaskProbe<ListPlaylistsResult> longReply(
            link.client->request<ListPlaylistsResult>(Request::listPlaylists()));
        QTRY_VERIFY(longReply.isDone());
        test::TaskProbe<ListPlaylistsResult> shortReply(
            link.client->request<ListPlaylistsResult>(Request::listPlaylists()));
        QTRY_VERIFY(shortReply.isDone());

        QVERIFY(!longReply.failed());
        QVERIFY(!shortReply.failed());
        const QList<PlaylistDTO> playlists = longReply.value().playlists;
        QCOMPARE(playlists.size(), qsizetype(many));
        // Both ends of the long list equal the short list's only playlist.
        QVERIFY(playlists.first() == shortReply.value().playlists.first());
        QVERIFY(playlists.last() == shortReply.value().playlists.first());
        QCOMPARE(playlists.last().name, QString("S\u00e9t"));
    }

    // A line the crashed helper left unfinished is not glued to the first line
    // of its successor.
    void partialLineOfACrashedHelperIsDropped()
    {
        // This helper is made only for the directory of its path, where the marker file is kept so
        // that it lasts across the relaunch.
        test::ScriptedHelper marker(":");
        const QString firstRun = QFileInfo(marker.path()).absolutePath() + "/first-run-done";
        // The prelude runs at each launch. The first launch leaves the marker, prints half a line
        // and exits 3; later launches print a whole log line.
        ClientLink link(":",
            QString(R"(if [ ! -e '%1' ]; then touch '%1'; printf '{"event":"log","data":'; exit 3; fi; )"
                    R"(printf '{"event":"log","data":{"level":"info","message":"again"}}\n')")
                .arg(firstRun));
        QVERIFY(link.start());
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed" }));
        link.clock.advance(250ms);
        // If the fragment were kept, "again" would arrive joined to it and fail to decode.
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed", "ready", "log:again" }));
    }

    // A helper that crashes right after every launch is relaunched after 0.25,
    // 0.5, 1, 2 and 4 s; the sixth crash within 10 s ends the stream.
    void backoffAndGivingUp()
    {
        // exit 3 in the prelude crashes each launch before any request is sent.
        ClientLink link(":", "exit 3");
        test::LogCapture log;
        QVERIFY(link.start());
        QList<MonotonicClock::Duration> delays;
        // Each round waits for the crash, reads the pending relaunch delay, advances the clock by
        // it and then waits for the next "ready".
        for (int crash = 1; crash <= 5; ++crash) {
            QTRY_COMPARE(link.events().count("crashed"), crash);
            QTRY_VERIFY(link.clock.nextDelay());
            delays.append(*link.clock.nextDelay());
            link.clock.advance(*link.clock.nextDelay());
            QTRY_COMPARE(link.events().count("ready"), crash + 1);
        }
        // The delay doubles each time, starting at 250 ms.
        QCOMPARE(delays, (QList<MonotonicClock::Duration> { 250ms, 500ms, 1s, 2s, 4s }));
        QTRY_VERIFY(link.record->ended);
        // The relaunches add up to 0.25 + 0.5 + 1 + 2 + 4 = 7.75 s of clock time, so the sixth
        // crash falls within 10 s, and the client stops instead of scheduling a seventh launch.
        QCOMPARE(link.events().count("crashed"), 6);
        QCOMPARE(link.client->events().endReason(), StreamEnd::gaveUp);
        QCOMPARE(link.clock.waitingCalls(), 0);
        QCOMPARE(log.texts(".client", QtInfoMsg),
            (QStringList { "restarting helper in 0.25s", "restarting helper in 0.50s",
                "restarting helper in 1.00s", "restarting helper in 2.00s", "restarting helper in 4.00s" }));
        QCOMPARE(
            log.texts(".helper", QtCriticalMsg), QStringList { "helper crashed 6 times in 10s; giving up" });
    }

    // After 30 s of health the next crash is relaunched after 0.25 s again.
    void backoffStartsOverAfterAHealthyRun()
    {
        // exit 3 in the body crashes the helper only when a line arrives, so each crash is set off
        // by a notification.
        ClientLink link("exit 3");
        QVERIFY(link.start());
        QList<MonotonicClock::Duration> delays;
        for (int crash = 1; crash <= 3; ++crash) {
            if (crash == 3)
                link.clock.advance(30s);
            test::TaskProbe<void> poke(link.client->notify(Request::testProxy()));
            QTRY_COMPARE(link.events().count("crashed"), crash);
            QTRY_VERIFY(link.clock.nextDelay());
            delays.append(*link.clock.nextDelay());
            link.clock.advance(delays.last());
            QTRY_COMPARE(link.events().count("ready"), crash + 1);
        }
        QCOMPARE(delays, (QList<MonotonicClock::Duration> { 250ms, 500ms, 250ms }));
        QVERIFY(!link.client->events().isFinished());
    }

    void relaunchFailureEndsTheStream()
    {
        ClientLink link("exit 3");
        QVERIFY(link.start());
        test::LogCapture log;
        test::TaskProbe<void> poke(link.client->notify(Request::testProxy()));
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed" }));
        // Removing the script makes the relaunch fail, which ends the stream instead of starting
        // another back-off.
        QVERIFY(QFile::remove(link.helper.path()));
        link.clock.advance(250ms);
        QTRY_VERIFY(link.record->ended);
        QCOMPARE(link.client->events().endReason(), StreamEnd::relaunchFailed);
        QCOMPARE(log.texts(".client", QtCriticalMsg),
            QStringList { "helper relaunch failed: The mivo helper is not available." });
        // The failed relaunch adds no second "ready".
        QCOMPARE(link.events(), (QStringList { "ready", "crashed" }));
    }

    // While the helper is down, requests and notifications fail at once.
    void unavailableWhileDown()
    {
        ClientLink link("exit 3");
        QVERIFY(link.start());
        // The notification is the line that makes the helper crash.
        test::TaskProbe<void> poke(link.client->notify(Request::testProxy()));
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed" }));
        test::TaskProbe<EmptyResult> request(link.client->request<EmptyResult>(Request::getConfig()));
        test::TaskProbe<void> notified(link.client->notify(Request::proxyInfo()));
        QTRY_VERIFY(request.isDone() && notified.isDone());
        QCOMPARE(clientError(request), HelperError::helperUnavailable());
        QCOMPARE(clientError(notified), HelperError::helperUnavailable());
        QCOMPARE(link.client->pendingCount(), 0);
    }

    // Releasing the client ends its stream and its waiting requests, and
    // nothing that happens later (the child ending, a time-out, a relaunch
    // timer) reaches the released client.
    void releasedClient_data()
    {
        QTest::addColumn<bool>("duringBackoff");
        QTest::newRow("request waiting") << false;
        QTest::newRow("relaunch pending") << true;
    }
    void releasedClient()
    {
        QFETCH(bool, duringBackoff);
        // With exit 3 the notification crashes the helper and leaves a relaunch pending; with ":"
        // the request is never answered and stays waiting.
        ClientLink link(duringBackoff ? "exit 3" : ":");
        QVERIFY(link.start());
        std::optional<test::TaskProbe<EmptyResult>> waiting;
        if (duringBackoff) {
            test::TaskProbe<void> poke(link.client->notify(Request::testProxy()));
            QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed" }));
        } else {
            waiting.emplace(link.client->request<EmptyResult>(Request::getConfig(), 5s));
            QTRY_COMPARE(link.helper.requests().size(), 1);
        }
        // The spy is attached before reset(), since the stream is reached through the client.
        QSignalSpy finished(&link.client->events(), &HelperEventStream::finished);
        link.client.reset();
        // finished is already emitted by the time reset() returns, without running the event loop.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<StreamEnd>(), StreamEnd::clientReleased);
        QTRY_VERIFY(link.record->ended);
        if (waiting) {
            QTRY_VERIFY(waiting->isDone());
            QCOMPARE(clientError(*waiting), HelperError::helperUnavailable());
        }
        // 10 s passes both the 5 s time-out and the 250 ms back-off; afterwards nothing is left
        // waiting on the clock.
        link.clock.advance(10s);
        QCoreApplication::processEvents();
        QCOMPARE(link.clock.waitingCalls(), 0);
    }

    void startLaunchesOnce()
    {
        ClientLink link(":");
        QVERIFY(link.start());
        // A second start() succeeds without a second launch, so there is still only one "ready".
        QVERIFY(link.start());
        QTRY_COMPARE(link.events(), QStringList { "ready" });

        ClientLink missing(":");
        // Without the script, the first start() fails as helperUnavailable; a later start() then
        // returns without an error and launches nothing.
        QVERIFY(QFile::remove(missing.helper.path()));
        test::TaskProbe<void> first(missing.client->start());
        QTRY_VERIFY(first.isDone());
        QCOMPARE(clientError(first), HelperError::helperUnavailable());
        QVERIFY(missing.start());
        QVERIFY(!missing.client->process().isRunning());
        QCOMPARE(missing.events(), QStringList {});
    }

    // Lines that are neither a waiting reply nor an event are logged and
    // dropped; empty lines are not even looked at.
    void undecodableLines_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("not JSON") << "hello" << QStringList { "dropping undecodable line: hello (5 bytes)" };
        // printf turns these escapes into two bytes that are not valid UTF-8.
        QTest::newRow("not UTF-8") << R"(\377\376)"
                                   << QStringList { "dropping undecodable line: <non-utf8> (2 bytes)" };
        // An empty line and a lone CR produce no log at all.
        QTest::newRow("empty and lone CR") << R"(\n\r)" << QStringList {};
        // A reply to an id that no request is waiting for is dropped as undecodable. 22 bytes is
        // its length without the newline.
        QTest::newRow("unknown id") << R"({"id":"r99","ok":true})"
                                    << QStringList {
                                           R"(dropping undecodable line: {"id":"r99","ok":true} (22 bytes))"
                                       };
        QTest::newRow("log level outside the vocabulary")
            << R"({"event":"log","data":{"level":"loud","message":"x"}})"
            << QStringList {
                   R"(dropping undecodable line: {"event":"log","data":{"level":"loud","message":"x"}} (53 bytes))"
               };
    }
    void undecodableLines()
    {
        QFETCH(QString, printed);
        QFETCH(QStringList, logged);
        // The line under test is printed before the answer, so the answer arriving shows that the
        // bad line did not hold it up.
        ClientLink link(QString("printf '%1\\n'; ").arg(printed) + kAnswerOk);
        QVERIFY(link.start());
        test::LogCapture log;
        test::TaskProbe<EmptyResult> probe(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(probe.isDone());
        QVERIFY(!probe.failed());
        QCOMPARE(log.texts(".client", QtWarningMsg), logged);
        QCOMPARE(link.events(), QStringList { "ready" });
    }

    // A line longer than the framer's maximum (300 MiB of garbage) is let go
    // with one error, not kept or logged whole, and the reply after it still
    // reaches its request.
    void overlongLineIsDroppedWithOneError()
    {
        // 300 MiB of "x", then a newline, then the answer.
        ClientLink link(QString("head -c %1 /dev/zero | tr '\\000' x; printf '\\n'; ").arg(300 * 1024 * 1024)
            + kAnswerOk);
        QVERIFY(link.start());
        test::LogCapture log;
        test::TaskProbe<EmptyResult> probe(
            link.client->request<EmptyResult>(Request::getConfig(), std::chrono::minutes(5)));
        // The event loop runs without pauses (QTRY_* rests between turns, one
        // pipe read each, which would take minutes here).
        QTimer wake;
        // The timer makes WaitForMoreEvents return at least every 100 ms, so the deadline is
        // checked even when the pipe is quiet.
        wake.start(100);
        QElapsedTimer waited;
        waited.start();
        // Gives up after 120 s of real time.
        while (!probe.isDone() && !waited.hasExpired(120000))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(probe.isDone());
        QVERIFY(!probe.failed());
        QCOMPARE(log.texts(".client", QtWarningMsg),
            QStringList { QString("dropping line longer than %1 bytes").arg(256 * 1024 * 1024) });
        QCOMPARE(link.events(), QStringList { "ready" });
    }

    // A line that is not understood is logged in one short line, with the
    // start of it as valid UTF-8 and its length; so is a reply that comes
    // after its request timed out. Either way the next event arrives.
    void linesNotUnderstoodAreLoggedShort_data()
    {
        QTest::addColumn<QString>("printed"); // shell commands writing the line
        QTest::addColumn<bool>("lateReply"); // the line answers the request that timed out
        QTest::addColumn<QString>("logged");

        // 104857600 is 100 × 1024 × 1024. The excerpt is the first 100 characters, followed by an
        // ellipsis.
        QTest::newRow("100 MiB that is not JSON")
            << QString("head -c %1 /dev/zero | tr '\\000' x; printf '\\n'").arg(100 * 1024 * 1024) << false
            << QString("dropping undecodable line: %1\u2026 (104857600 bytes)").arg(QString(100, 'x'));
        // The excerpt ends before a two-byte character that its last byte would cut.
        QTest::newRow("a character at the end of the excerpt")
            << QString("printf '%1\\303\\251%2\\n'").arg(QString(99, 'a'), QString(30, 'b')) << false
            << QString("dropping undecodable line: %1\u2026 (131 bytes)").arg(QString(99, 'a'));
        // The \377 byte falls inside the excerpt, so <non-utf8> is logged instead of text; 2 + 1 +
        // 200 = 203 bytes.
        QTest::newRow("invalid bytes inside the excerpt")
            << QString("printf 'ab\\377%1\\n'").arg(QString(200, 'c')) << false
            << QString("dropping undecodable line: <non-utf8> (203 bytes)");
        // 4 MB of playlists, long enough for its result to be left unparsed.
        QTest::newRow("late 4 MB reply") << QString(
            R"(printf '{"id":"r1","ok":true,"result":{"playlists":['; )"
            R"(i=0; while [ $i -lt 8 ]; do head -c 524288 /dev/zero | tr '\000' x | sed 's/.*/"&",/'; )"
            R"(i=$((i+1)); done | tr -d '\n'; printf '"z"]}}\n')")
                                         << true
                                         << "dropping late reply to r1, which timed out (4194378 bytes)";
    }
    void linesNotUnderstoodAreLoggedShort()
    {
        QFETCH(QString, printed);
        QFETCH(bool, lateReply);
        QFETCH(QString, logged);

        // The first request is answered only by the line under test, and only
        // once the second arrives; the second is answered at once.
        const QString after = R"(printf '{"event":"log","data":{"level":"info","message":"after"}}\n'; )";
        // On $n of 1 the script prints nothing. On the second request it prints the line under
        // test, then the "after" log, then the answer to the second request.
        ClientLink link(QString("[ $n -eq 1 ] || { %1; %2%3; }").arg(printed, after, kAnswerOk));
        QVERIFY(link.start());
        test::LogCapture log;
        // For a late reply the first request must time out before the line arrives; otherwise a
        // 5-minute limit keeps it waiting through the test.
        const auto timeout = lateReply ? 2s : std::chrono::milliseconds(std::chrono::minutes(5));
        test::TaskProbe<EmptyResult> first(
            link.client->request<EmptyResult>(Request::listPlaylists(), timeout));
        QTRY_COMPARE(link.helper.requests().size(), 1);
        if (lateReply) {
            link.clock.advance(timeout);
            QTRY_VERIFY(first.isDone());
            QCOMPARE(clientError(first), HelperError::requestTimedOut());
        }
        test::TaskProbe<EmptyResult> second(link.client->request<EmptyResult>(Request::getConfig(), 5min));
        // Allows up to 60 s of real time for the large outputs.
        QTRY_VERIFY_WITH_TIMEOUT(second.isDone(), 60000);
        QVERIFY(!second.failed());
        QTRY_COMPARE(link.events(), (QStringList { "ready", "log:after" }));
        const QStringList warnings = log.texts(".client", QtWarningMsg);
        QCOMPARE(warnings, QStringList { logged });
        // The warning stays under 1 KiB, however long the line it describes.
        QVERIFY(warnings.first().toUtf8().size() < 1024);
        // A line that is not understood never answers the waiting first request.
        if (!lateReply)
            QVERIFY(!first.isDone());
    }

    // A helper printing line after line that is not understood leaves only a
    // few of them in the log in each interval, and then one line that says how
    // many more were dropped; the next interval logs again. Replies between
    // them still reach their requests.
    void linesNotUnderstoodAreLoggedWithABound()
    {
        // The first request gets 25 lines of "x" before its answer; each later request gets two
        // "y" lines.
        ClientLink link("if [ $n -eq 1 ]; then yes x | head -n 25; else printf 'y\\ny\\n'; fi; " + kAnswerOk);
        QVERIFY(link.start());
        test::LogCapture log;
        const auto answered = [&link] {
            test::TaskProbe<EmptyResult> probe(link.client->request<EmptyResult>(Request::getConfig()));
            return QTest::qWaitFor([&] { return probe.isDone(); }) && !probe.failed();
        };
        QVERIFY(answered());
        // Only kLoggedLinesPerInterval of the 25 lines are logged; the 15 reported below are the
        // rest.
        QCOMPARE(log.texts(".client", QtWarningMsg),
            QStringList(HelperClient::kLoggedLinesPerInterval, "dropping undecodable line: x (1 bytes)"));
        log.clear();
        // Advancing by one interval closes it and logs how many lines were held back.
        link.clock.advance(HelperClient::kLogInterval);
        QCOMPARE(log.texts(".client", QtWarningMsg),
            QStringList { "dropped 15 more undecodable lines without logging them" });
        log.clear();
        QVERIFY(answered());
        // The new interval logs its lines again.
        QCOMPARE(log.texts(".client", QtWarningMsg), QStringList(2, "dropping undecodable line: y (1 bytes)"));
    }

    // Replies and events are handed on in the order the helper printed them,
    // and no line is decoded on the main thread.
    void repliesAndEventsKeepTheHelperOrderOffTheMainThread()
    {
        constexpr int kRequests = 40;
        const QString log = R"({"event":"log","data":{"level":"info","message":"%s %s"}})";
        // Each request draws three lines: a log "before rN", the reply, and a log "after rN".
        ClientLink link(
            QString(R"(printf '%1\n{"id":"%s","ok":true}\n%1\n' before "$id" "$id" after "$id")").arg(log));
        const auto threads = std::make_shared<DecodingThreads>();
        // The probe runs once for each decoded line and counts the thread it ran on.
        link.client->setDecodeProbe([threads, main = QThread::currentThread()] {
            const QMutexLocker locker(&threads->mutex);
            ++(QThread::currentThread() == main ? threads->onMainThread : threads->elsewhere);
        });
        QVERIFY(link.start());
        for (int i = 0; i < kRequests; ++i)
            noteReply(link.client.get(), link.record);
        QTRY_COMPARE(link.events().count("reply"), kRequests);
        // One "ready" plus three entries per request: 1 + 3 × 40 = 121.
        QTRY_COMPARE(link.events().size(), 1 + 3 * kRequests);

        QStringList events;
        for (const QString& event : link.events()) {
            if (event.startsWith("log:"))
                events.append(event);
        }
        QStringList printed;
        for (int i = 1; i <= kRequests; ++i)
            printed << QString("log:before r%1").arg(i) << QString("log:after r%1").arg(i);
        QCOMPARE(events, printed);
        // No reply overtakes an event printed before it; the i-th reply is ri.
        for (int i = 1; i <= kRequests; ++i) {
            const qsizetype before = link.events().indexOf(QString("log:before r%1").arg(i));
            qsizetype replied = -1;
            // Finds the position of the i-th "reply" event.
            for (qsizetype at = 0, seen = 0; at < link.events().size(); ++at) {
                if (link.events()[at] == "reply" && ++seen == i) {
                    replied = at;
                    break;
                }
            }
            QVERIFY2(before < replied, qPrintable(QString("reply %1").arg(i)));
        }
        const QMutexLocker locker(&threads->mutex);
        QCOMPARE(threads->onMainThread, 0);
        // Each of the 120 printed lines was decoded, none of them on the main thread.
        QCOMPARE(threads->elsewhere, 3 * kRequests);
    }

    // Every request sent around a relaunch ends: it is answered, fails or
    // times out, whether it is sent while the old child ends, during the
    // back-off, while the new child launches, or at once after it runs.
    void everyRequestAroundARelaunchEnds()
    {
        // runDoctor ends the helper, testProxy is never answered, the rest is.
        ClientLink link(QString(R"([ "$method" = runDoctor ] && exit 3; [ "$method" = testProxy ] || %1)")
                            .arg(kAnswerOk));
        QVERIFY(link.start());
        test::TaskProbe<EmptyResult> ending(link.client->request<EmptyResult>(Request::runDoctor()));
        // Sent right behind runDoctor, which ends the helper, so it fails too, whatever the error.
        test::TaskProbe<EmptyResult> behindIt(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(ending.isDone() && behindIt.isDone());
        QCOMPARE(clientError(ending), HelperError::helperCrashed());
        QVERIFY(behindIt.failed());
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed" }));

        // During the back-off the request fails at once.
        test::TaskProbe<EmptyResult> inTheBackoff(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(inTheBackoff.isDone());
        QCOMPARE(clientError(inTheBackoff), HelperError::helperUnavailable());

        link.clock.advance(250ms);
        // Sent just as the relaunch begins. It may be answered or fail, so only that it ends is
        // checked.
        test::TaskProbe<EmptyResult> whileLaunching(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(whileLaunching.isDone());
        QTRY_COMPARE(link.events(), (QStringList { "ready", "crashed", "ready" }));

        // testProxy is never answered, so only its 3 s time-out ends it, while the getConfig sent
        // after it is answered.
        test::TaskProbe<EmptyResult> unanswered(link.client->request<EmptyResult>(Request::testProxy(), 3s));
        test::TaskProbe<EmptyResult> answered(link.client->request<EmptyResult>(Request::getConfig()));
        QTRY_VERIFY(answered.isDone());
        QVERIFY(!answered.failed());
        QVERIFY(!unanswered.isDone());
        link.clock.advance(3s);
        QTRY_VERIFY(unanswered.isDone());
        QCOMPARE(clientError(unanswered), HelperError::requestTimedOut());
        QCOMPARE(link.client->pendingCount(), 0);
    }

    // The wrapper object first; after any failure the same request again under
    // a new id, read as the bare list.
    void getPlaylistTracksFallback_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("timeFirstOut");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("error");

        const QString wrapped = R"(printf '{"id":"%s","ok":true,"result":{"tracks":[]}}\n' "$id")";
        const QString bare = R"(printf '{"id":"%s","ok":true,"result":[]}\n' "$id")";
        const QString failing
            = R"(printf '{"id":"%s","ok":false,"error":{"code":"internal","message":"%s failed"}}\n' "$id" "$id")";
        // The wrapper shape is accepted at once, so one request is enough.
        QTest::newRow("wrapper") << wrapped << false << 1 << "";
        // The bare list fails as a wrapper, so a second request follows.
        QTest::newRow("bare list") << bare << false << 2 << "";
        QTest::newRow("engine error, then bare")
            << QString("if [ $n -eq 1 ]; then %1; else %2; fi").arg(failing, bare) << false << 2 << "";
        // The first request gets nothing and times out; the second gets the bare list.
        QTest::newRow("time-out, then bare") << QString("[ $n -eq 1 ] || %1").arg(bare) << true << 2 << "";
        // Both tries fail, and the message names r2, the id of the retry.
        QTest::newRow("both fail: the second error is reported") << failing << false << 2 << "r2 failed";
        // Neither shape fits, and the error reported comes from reading the bare list.
        QTest::newRow("neither shape")
            << R"(printf '{"id":"%s","ok":true,"result":{"rows":[]}}\n' "$id")" << false << 2
            << "Could not understand a message from the helper: result did not match Array<PreviewTrackDTO>: "
               "…";
    }
    void getPlaylistTracksFallback()
    {
        QFETCH(QString, body);
        QFETCH(bool, timeFirstOut);
        QFETCH(int, requests);
        QFETCH(QString, error);

        ClientLink link(body);
        QVERIFY(link.start());
        test::TaskProbe<QList<PreviewTrackDTO>> probe(
            link.client->getPlaylistTracks(PlaylistSourceId::spotify, "pl-1", QString("Warm up")));
        if (timeFirstOut) {
            QTRY_COMPARE(link.helper.requests().size(), 1);
            // The first try uses the default time-out, so advancing by it fails that try and sends
            // the retry.
            link.clock.advance(HelperClienting::kDefaultTimeout);
        }
        QTRY_VERIFY(probe.isDone());
        const QStringList seen = link.helper.requests();
        QCOMPARE(seen.size(), requests);
        // Each try sends the same method and params, under r1 and then r2.
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i],
                QString(
                    R"({"id":"r%1","method":"getPlaylistTracks","params":{"source":"spotify","id":"pl-1","name":"Warm up"}})")
                    .arg(i + 1));
        const std::optional<HelperError> failure = clientError(probe);
        QCOMPARE(failure.has_value(), !error.isEmpty());
        if (!failure)
            QCOMPARE(probe.value(), QList<PreviewTrackDTO> {});
        else if (error.endsWith(QChar(0x2026)))
            QVERIFY2(failure->userText().startsWith(error.chopped(1)), qPrintable(failure->userText()));
        else
            QCOMPARE(failure->userText(), error);
    }
};

MIVO_TEST_GUILESS(TestHelperClient)
#include "tst_helperclient.moc"
