/*
 * Exercises HelperEventStream as a buffered queue. yield() appends events, finish() records an end
 * reason, and each next() gives a task that completes with the next event, or with an empty
 * optional once the stream has ended and its buffer is drained. Each task is wrapped in
 * test::TaskProbe and driven by the Qt event loop, so every check spins the loop (QTRY_VERIFY or
 * processEvents) before reading a result.
 */
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/HelperEventStream.h"

#include <QtTest>

using namespace mivo;

namespace {

// Wraps the message in a Log server event at info level, so events built from equal strings
// compare equal in the order checks below.
HelperEvent logEvent(const QString& message)
{
    return HelperEvent::server(ServerEvent { ServerEvent::Log { std::nullopt, LogLevel::info, message } });
}

using Next = test::TaskProbe<std::optional<HelperEvent>>;

} // namespace

class TestHelperEventStream : public QObject {
    Q_OBJECT

private slots:
    // Events come out in order, buffered or awaited; after the end, what was
    // buffered is still delivered, then nothing.
    void deliversInOrderThenEnds()
    {
        HelperEventStream stream;
        QSignalSpy finished(&stream, &HelperEventStream::finished);
        stream.yield(HelperEvent::helperReady());
        stream.yield(logEvent("one"));

        Next first(stream.next());
        QTRY_VERIFY(first.isDone());
        QCOMPARE(first.value(), std::optional(HelperEvent::helperReady()));

        Next second(stream.next());
        QTRY_VERIFY(second.isDone());
        // The buffer is empty now, so this call must wait; processEvents lets the task run far
        // enough to show that it is really suspended.
        Next waiting(stream.next());
        QCoreApplication::processEvents();
        QVERIFY(!waiting.isDone());
        stream.yield(HelperEvent::helperCrashed());
        QTRY_VERIFY(waiting.isDone());
        QCOMPARE(second.value(), std::optional(logEvent("one")));
        QCOMPARE(waiting.value(), std::optional(HelperEvent::helperCrashed()));

        stream.yield(logEvent("before the end"));
        // Only the first finish() counts: the later cleanExit and the yield after it are ignored,
        // so the reason stays gaveUp, finished fires once, and "before the end" is still
        // delivered.
        stream.finish(StreamEnd::gaveUp);
        stream.finish(StreamEnd::cleanExit);
        stream.yield(logEvent("after the end"));
        QVERIFY(stream.isFinished());
        QCOMPARE(stream.endReason(), StreamEnd::gaveUp);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<StreamEnd>(), StreamEnd::gaveUp);

        Next last(stream.next());
        QTRY_VERIFY(last.isDone());
        QCOMPARE(last.value(), std::optional(logEvent("before the end")));
        // With the buffer drained after the end, next() completes at once with an empty optional.
        Next none(stream.next());
        QTRY_VERIFY(none.isDone());
        QCOMPARE(none.value(), std::optional<HelperEvent>());
    }

    // A consumer waiting when the stream ends, or when the stream itself is
    // destroyed, is woken with the end.
    void waitingConsumerSeesTheEnd_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("finished") << false;
        QTest::newRow("destroyed") << true;
    }
    void waitingConsumerSeesTheEnd()
    {
        QFETCH(bool, destroy);
        auto stream = std::make_unique<HelperEventStream>();
        Next waiting(stream->next());
        QCoreApplication::processEvents();
        QVERIFY(!waiting.isDone());
        // Resetting the unique_ptr destroys the stream while a task is suspended on it; that task
        // must still complete with the empty end value and not hang.
        if (destroy)
            stream.reset();
        else
            stream->finish(StreamEnd::cleanExit);
        QTRY_VERIFY(waiting.isDone());
        QCOMPARE(waiting.value(), std::optional<HelperEvent>());
    }

    // Many events yielded in one go reach a consumer that reads them one by one.
    void largeBurst()
    {
        HelperEventStream stream;
        // All 10000 events are buffered before any read, so every next() below is served from the
        // buffer until the empty optional after the clean end.
        for (int i = 0; i < 10000; ++i)
            stream.yield(logEvent(QString::number(i)));
        stream.finish(StreamEnd::cleanExit);
        int count = 0;
        bool inOrder = true;
        for (;;) {
            Next next(stream.next());
            QTRY_VERIFY(next.isDone());
            if (!next.value())
                break;
            // Comparing each event with the one built from its index checks order and content; the
            // flag lets the loop run to the end so the count is still checked.
            inOrder = inOrder && *next.value() == logEvent(QString::number(count));
            ++count;
        }
        QCOMPARE(count, 10000);
        QVERIFY(inOrder);
    }
};

MIVO_TEST_GUILESS(TestHelperEventStream)
#include "tst_helpereventstream.moc"
