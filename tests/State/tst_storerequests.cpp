/*
 * Checks readWithFallback, which sends a request through a HelperClient and, when the first answer
 * cannot be used, sends the same request once more. A ScriptedHelperClient replays one queued
 * outcome per attempt, so each row of fallbackRule lists the answers for up to two attempts
 * together with the expected paths or error text, and the test also checks every request sent and
 * its time-out. Further tests cover the stillWanted callback, which is consulted only before a
 * second attempt, a client deleted while the read is pending, and how StoreRequests::errorText
 * turns exceptions into user text.
 */
#include "State/StoreRequests.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"

#include <QtTest>
#include <stdexcept>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;

namespace {

// What the helper answers to one attempt.
enum class Answer { wrapped, bare, undecodable, absent, timeout, engineError, crash };

// Maps each Answer to a scripted outcome. The wrapped answer is an object whose "paths" key holds
// the list, the bare answer is the list alone, and the undecodable one has "paths" holding a
// string instead of a list.
Outcome outcome(Answer answer)
{
    switch (answer) {
    case Answer::wrapped:
        return Outcome::result(R"({"paths": ["/music/a.flac", "/music/b.mp3"]})");
    case Answer::bare:
        return Outcome::result(R"(["/music/a.flac", "/music/b.mp3"])");
    case Answer::undecodable:
        return Outcome::result(R"({"paths": "not a list"})");
    case Answer::absent:
        return Outcome::absent();
    case Answer::timeout:
        return Outcome::timeout();
    case Answer::engineError:
        return Outcome::engineError(QStringLiteral("internal"), QStringLiteral("the library file is locked"));
    case Answer::crash:
        return Outcome::crash();
    }
    // Reached only by a value outside the enumerators; it then behaves like an absent result.
    return Outcome::absent();
}

// Both the wrapped and the bare answer decode to these two paths, so every successful row compares
// against this list.
const QList<QString> kPaths { QStringLiteral("/music/a.flac"), QStringLiteral("/music/b.mp3") };
// Start of a decode failure's text; the decode row of errorText_data shows the whole form, with
// the detail after this prefix.
const QString kDecodePrefix = QStringLiteral("Could not understand a message from the helper: ");

// fallbackRule compares each sent request with a fresh call, so every call has to build an equal
// request.
Request listOrphans()
{
    return Request::listOrphans(
        { PlaylistSelection { PlaylistSourceId::spotify, QStringLiteral("p1"), std::nullopt } });
}

// Runs the read to its end; the error's text on failure.
std::variant<QList<QString>, QString> read(
    ScriptedHelperClient& client, std::function<bool()> stillWanted = {})
{
    // The pointer to member picks the path list out of a decoded OrphansResult; the probe holds
    // the task so that its outcome can be polled.
    test::TaskProbe<QList<QString>> probe(
        readWithFallback(client, listOrphans(), &OrphansResult::paths, std::move(stillWanted)));
    // A read that never ends returns a text no row expects, so the comparison fails instead of
    // hanging.
    if (!QTest::qWaitFor([&probe] { return probe.isDone(); }))
        return QStringLiteral("still waiting");
    // A HelperError failure is turned into its userText; success gives the decoded paths.
    if (const auto error = probe.error<HelperError>())
        return error->userText();
    return probe.value();
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestStoreRequests : public QObject {
    Q_OBJECT

private slots:
    void fallbackRule_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("error"); // exact text, or a prefix ending in ": "

        // A wrapped answer is read on the first attempt, so exactly one request goes out.
        QTest::newRow("wrapper read once") << QList { Answer::wrapped } << true << QString();
        // A bare first answer is not taken as it stands: the request goes out again and the second
        // bare answer is read, so this row sends two requests.
        QTest::newRow("bare answer costs a second request")
            << QList { Answer::bare, Answer::bare } << true << QString();
        QTest::newRow("time-out, then bare") << QList { Answer::timeout, Answer::bare } << true << QString();
        QTest::newRow("engine error, then bare")
            << QList { Answer::engineError, Answer::bare } << true << QString();
        QTest::newRow("crash, then bare") << QList { Answer::crash, Answer::bare } << true << QString();
        QTest::newRow("absent result, then bare")
            << QList { Answer::absent, Answer::bare } << true << QString();
        // When both attempts fail, only the second failure reaches the caller: here the time-out's
        // text, not the engine error.
        QTest::newRow("only the second failure is shown") << QList { Answer::engineError,
            Answer::timeout } << false << QStringLiteral("The request to the helper timed out.");
        QTest::newRow("second failure's engine message as sent") << QList { Answer::timeout,
            Answer::engineError } << false << QStringLiteral("the library file is locked");
        // The decode text ends with details of the answer, so this row is matched only by its
        // prefix.
        QTest::newRow("second answer undecodable")
            << QList { Answer::crash, Answer::undecodable } << false << kDecodePrefix;
        // A first request that timed out behind a burst of events says nothing
        // of the form the helper answers in.
        QTest::newRow("time-out, then the wrapper again")
            << QList { Answer::timeout, Answer::wrapped } << true << QString();
    }
    void fallbackRule()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, succeeds);
        QFETCH(QString, error);

        ScriptedHelperClient client;
        // One queued outcome per attempt the row expects; the count of sent requests must equal
        // the count of answers, so a two-answer row proves that a second request was sent.
        for (Answer answer : answers)
            client.enqueue(Method::listOrphans, outcome(answer));

        const auto result = read(client);

        if (succeeds) {
            QCOMPARE(std::get<QList<QString>>(result), kPaths);
        } else {
            QVERIFY(std::holds_alternative<QString>(result));
            const QString text = std::get<QString>(result);
            if (error.endsWith(QStringLiteral(": ")))
                QVERIFY2(text.startsWith(error), qPrintable(text));
            else
                QCOMPARE(text, error);
        }
        // The second attempt repeats the same request, with the same time-out.
        QCOMPARE(client.sent().size(), answers.size());
        // Each attempt sends a request equal to the first, with a 15000 ms time-out.
        for (const auto& sent : client.sent()) {
            QCOMPARE(sent.request, listOrphans());
            QCOMPARE(sent.timeout, std::optional(std::chrono::milliseconds(15000)));
        }
    }

    // stillWanted returns false, so after the bare first answer the callback is asked once, no
    // second request goes out, and the read ends with the cancelled error's text.
    void supersededCallerSendsNoSecondRequest()
    {
        ScriptedHelperClient client;
        client.enqueue(Method::listOrphans, { outcome(Answer::bare), outcome(Answer::bare) });
        int asked = 0;

        const auto result = read(client, [&asked] {
            ++asked;
            return false;
        });

        QCOMPARE(asked, 1);
        QCOMPARE(client.sent().size(), 1);
        QCOMPARE(std::get<QString>(result), HelperError::cancelled().userText());
    }

    // A wrapped answer succeeds at once, so the callback is never consulted; it is asked only when
    // a second attempt is in question.
    void wantedCallerIsAskedOnlyAfterAFailure()
    {
        ScriptedHelperClient client;
        client.enqueue(Method::listOrphans, outcome(Answer::wrapped));
        int asked = 0;

        const auto result = read(client, [&asked] {
            ++asked;
            return true;
        });

        QCOMPARE(std::get<QList<QString>>(result), kPaths);
        QCOMPARE(asked, 0);
    }

    // The client is deleted while the read is still pending; the read must still end, and it ends
    // with helperUnavailable.
    void clientGoneBeforeTheSecondRequest()
    {
        auto* client = new ScriptedHelperClient;
        client->enqueue(Method::listOrphans, { outcome(Answer::bare), outcome(Answer::bare) });
        test::TaskProbe<QList<QString>> probe(
            readWithFallback(*client, listOrphans(), &OrphansResult::paths));
        delete client;

        // QTRY_VERIFY runs the event loop while it polls, which lets the pending read move on.
        QTRY_VERIFY(probe.isDone());
        QCOMPARE(probe.error<HelperError>(), HelperError::helperUnavailable());
    }

    void errorText_data()
    {
        // Errors are held as std::exception pointers so that HelperError values and a plain
        // runtime_error can share one column.
        QTest::addColumn<std::shared_ptr<std::exception>>("error");
        QTest::addColumn<QString>("text");

        QTest::newRow("engine error shows the helper's message") << std::shared_ptr<std::exception>(
            new HelperError(HelperError::engineError("internal", "Disk full.")))
                                                                 << QStringLiteral("Disk full.");
        QTest::newRow("time-out") << std::shared_ptr<std::exception>(
            new HelperError(HelperError::requestTimedOut()))
                                  << QStringLiteral("The request to the helper timed out.");
        QTest::newRow("decode failure")
            << std::shared_ptr<std::exception>(new HelperError(HelperError::decodeFailure("abc")))
            << QStringLiteral("Could not understand a message from the helper: abc");
        // Any exception that is not a HelperError shows its what() text; the accented letter
        // requires those bytes to be read as UTF-8 to match the expected QString.
        QTest::newRow("any other error: its own description") << std::shared_ptr<std::exception>(
            new std::runtime_error("pipe closed: état")) << QStringLiteral("pipe closed: état");
    }
    void errorText()
    {
        QFETCH(std::shared_ptr<std::exception>, error);
        QFETCH(QString, text);
        QCOMPARE(StoreRequests::errorText(*error), text);
    }
};

MIVO_TEST_GUILESS(TestStoreRequests)
#include "tst_storerequests.moc"
