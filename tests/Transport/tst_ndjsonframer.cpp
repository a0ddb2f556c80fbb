/*
 * Tests NDJSONFramer, which cuts a byte stream into lines. feed takes one chunk at a time, returns
 * the lines that chunk completes and buffers the unterminated tail. flush hands that tail back
 * once, and only if it is non-empty. A line ends at a line feed, one carriage return just before
 * it is removed, and empty lines are skipped. With a maximum line length, longer lines are dropped
 * whole and counted by droppedLineCount, bufferedSize stays within the maximum while they are
 * skipped, and clear discards a partial line or an unfinished skip.
 */
#include "TestSupport/TestMain.h"
#include "Transport/NDJSONFramer.h"

#include <QtTest>

using namespace mivo;

using Chunks = QList<QByteArray>;
using Lines = QList<QByteArray>;

class TestNDJSONFramer : public QObject {
    Q_OBJECT

private slots:
    // Feeds the chunks in order and checks the lines that came out and what is
    // left unterminated.
    void framing_data()
    {
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QByteArray>("rest");

        // The object is cut inside a string, so the first chunk yields nothing and the second
        // completes the line.
        QTest::newRow("object split across two chunks")
            << Chunks { "{\"event\":\"lo", "g\"}\n" } << Lines { "{\"event\":\"log\"}" } << QByteArray();
        QTest::newRow("three lines in one chunk")
            << Chunks { "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n" }
            << Lines { "{\"a\":1}", "{\"b\":2}", "{\"c\":3}" } << QByteArray();
        QTest::newRow("crlf ending") << Chunks { "{}\r\n" } << Lines { "{}" } << QByteArray();
        // Only the one carriage return right before the line feed is removed; an earlier one stays
        // part of the line.
        QTest::newRow("two carriage returns keep one")
            << Chunks { "{}\r\r\n" } << Lines { "{}\r" } << QByteArray();
        QTest::newRow("carriage return inside the line is kept")
            << Chunks { "a\rb\n" } << Lines { "a\rb" } << QByteArray();
        // A line that is empty once its carriage return is gone is not emitted, so blank lines and
        // a bare \r\n produce nothing.
        QTest::newRow("empty line and lone carriage return yield nothing")
            << Chunks { "\n\r\n{}\n\n" } << Lines { "{}" } << QByteArray();
        // The carriage return waits in the buffer until the next chunk shows whether a line feed
        // follows it.
        QTest::newRow("carriage return and line feed in separate chunks")
            << Chunks { "{}\r", "\n" } << Lines { "{}" } << QByteArray();
        // The empty last chunk changes nothing; a, b and c wait across chunks and only flush
        // returns them.
        QTest::newRow("rest kept until its line feed arrives")
            << Chunks { "{}\nab", "c", "" } << Lines { "{}" } << QByteArray("abc");
        // flush also strips one trailing carriage return, so the unterminated abc\r gives abc.
        QTest::newRow("rest loses one carriage return on flush")
            << Chunks { "abc\r" } << Lines {} << QByteArray("abc");
        QTest::newRow("one byte at a time")
            << Chunks { "{", "}", "\r", "\n", "[", "]", "\n" } << Lines { "{}", "[]" } << QByteArray();
        QTest::newRow("line feed at the start of a chunk ends the buffered line")
            << Chunks { "abc", "\ndef" } << Lines { "abc" } << QByteArray("def");
        // The framer works on bytes and never checks the text encoding.
        QTest::newRow("bytes that are not UTF-8 pass through")
            << Chunks { QByteArray("\xff\xfe\n", 3) } << Lines { QByteArray("\xff\xfe", 2) } << QByteArray();
    }
    void framing()
    {
        QFETCH(Chunks, chunks);
        QFETCH(Lines, lines);
        QFETCH(QByteArray, rest);

        NDJSONFramer framer;
        Lines out;
        for (const QByteArray& chunk : chunks)
            out += framer.feed(chunk);
        QCOMPARE(out, lines);

        // A value comes back only when something is left, and the second flush at the end finds
        // the buffer already emptied by the first.
        const std::optional<QByteArray> flushed = framer.flush();
        QCOMPARE(flushed.has_value(), !rest.isEmpty());
        if (flushed)
            QCOMPARE(*flushed, rest);
        QVERIFY(!framer.flush().has_value());
    }

    // A long line arriving in many small chunks comes out whole, and the lines
    // after it are not disturbed.
    void longLineInManyChunks()
    {
        // 1 MiB of x wrapped in a JSON string makes a line a little over 1 MiB, well below the
        // default maximum.
        QByteArray line(1 << 20, 'x');
        line.prepend("{\"m\":\"").append("\"}");
        NDJSONFramer framer;
        Lines out;
        const QByteArray stream = line + "\n{}\n";
        // 4093 does not divide the stream length of 1048588, so chunk borders fall at odd places.
        // The last slice is cut short to what remains.
        for (qsizetype at = 0; at < stream.size(); at += 4093)
            out += framer.feed(
                QByteArrayView(stream).sliced(at, std::min<qsizetype>(4093, stream.size() - at)));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0], line);
        QCOMPARE(out[1], QByteArray("{}"));
        // Nothing is left buffered after the final line feed.
        QCOMPARE(framer.bufferedSize(), 0);
    }

    // Lines longer than the maximum are let go whole, wherever the chunks cut
    // them, and the buffer never holds more than the maximum meanwhile; the
    // lines around them come out as usual.
    void overlongLines_data()
    {
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QByteArray>("rest");

        // The maximum is 8 bytes.
        QTest::newRow("a line of exactly the maximum is kept")
            << Chunks { "12345678\n" } << Lines { "12345678" } << 0 << QByteArray();
        // Nine bytes is one past the maximum of 8, so the line is dropped and counted, and the
        // next line starts fresh.
        QTest::newRow("one byte more is dropped and the next line kept")
            << Chunks { "123456789\n{}\n" } << Lines { "{}" } << 1 << QByteArray();
        QTest::newRow("passing the maximum across chunks")
            << Chunks { "12345", "6789", "abcdef", "gh\n{}\n" } << Lines { "{}" } << 1 << QByteArray();
        // The chunk that crosses the maximum also holds the line feed that ends the overlong line,
        // and the bytes after that line feed must still be framed.
        QTest::newRow("the line feed comes in the chunk that passes the maximum")
            << Chunks { "1234567", "89\n[]\n" } << Lines { "[]" } << 1 << QByteArray();
        // The maximum is passed with no line feed yet, so skipping goes on until the line feed at
        // the start of the next chunk.
        QTest::newRow("the line feed starts the chunk after the maximum was passed")
            << Chunks { "123456789", "\n[]\n" } << Lines { "[]" } << 1 << QByteArray();
        // A line that never ends is counted once, as soon as it passes the maximum. None of its
        // bytes are kept for flush.
        QTest::newRow("a line that never ends leaves nothing to flush")
            << Chunks { "1234567890", "xxxxxxxxxxxx", "yyyy" } << Lines {} << 1 << QByteArray();
        // The second overlong line spans two chunks but is counted once, which makes two drops in
        // all.
        QTest::newRow("each overlong line counts once") << Chunks { "123456789\n", "123456789abcdefgh",
            "ijk\nok\n" } << Lines { "ok" } << 2 << QByteArray();
        QTest::newRow("short lines before and after, and a rest") << Chunks { "ok\n123456789", "\nok2\nre",
            "st" } << Lines { "ok", "ok2" } << 1 << QByteArray("rest");
        // 12345678\r is nine bytes, so the carriage return pushes it past 8 and the line is
        // dropped. 1234567\r fits and only loses its \r.
        QTest::newRow("a carriage return before the line feed counts as a byte of the line")
            << Chunks { "12345678\r\n", "1234567\r\n" } << Lines { "1234567" } << 1 << QByteArray();
    }
    void overlongLines()
    {
        QFETCH(Chunks, chunks);
        QFETCH(Lines, lines);
        QFETCH(int, dropped);
        QFETCH(QByteArray, rest);

        // A maximum of 8 bytes keeps the overlong lines in the rows short to write.
        NDJSONFramer framer(8);
        Lines out;
        for (const QByteArray& chunk : chunks) {
            out += framer.feed(chunk);
            // The limit is checked after every chunk, so a buffer that grew past 8 bytes in the
            // middle of the stream would fail the test.
            QVERIFY2(framer.bufferedSize() <= 8, QByteArray::number(framer.bufferedSize()));
        }
        QCOMPARE(out, lines);
        QCOMPARE(framer.droppedLineCount(), quint64(dropped));
        QCOMPARE(framer.flush().value_or(QByteArray()), rest);
    }

    // The real maximum: a line of 300 MiB fed in chunks of 1 MiB is counted
    // as dropped as soon as it passes 256 MiB, the buffer stays within the
    // maximum throughout, and the line after it is decoded.
    void lineOfThreeHundredMebibytes()
    {
        NDJSONFramer framer;
        // The default maximum is 256 MiB.
        QCOMPARE(framer.maxLineBytes(), qsizetype(256) * 1024 * 1024);
        const QByteArray chunk(1024 * 1024, 'x');
        Lines out;
        for (int i = 0; i < 300; ++i) {
            out += framer.feed(chunk);
            QVERIFY(framer.bufferedSize() <= framer.maxLineBytes());
            // The count turns to 1 at i == 256, when 257 MiB have arrived. At i == 255 exactly 256
            // MiB are buffered, which is still within the maximum.
            QCOMPARE(framer.droppedLineCount(), quint64(i >= 256 ? 1 : 0));
        }
        // While skipping, the framer keeps none of the line's bytes.
        QCOMPARE(framer.bufferedSize(), 0);
        // The last four x bytes and their line feed finish the skipped line, so only the next line
        // comes out and the drop count stays at 1.
        out += framer.feed("xxxx\n{\"id\":\"r1\",\"ok\":true}\n");
        QCOMPARE(out, Lines { "{\"id\":\"r1\",\"ok\":true}" });
        QCOMPARE(framer.droppedLineCount(), quint64(1));
        QCOMPARE(framer.bufferedSize(), 0);
    }

    void clearDropsPartialLine()
    {
        NDJSONFramer framer;
        // An unterminated line produces nothing and stays buffered.
        QVERIFY(framer.feed("{\"id\":\"r1\"").isEmpty());
        // Without clear, the partial line would be joined to the bytes of the next chunk.
        framer.clear();
        QCOMPARE(framer.feed("{}\n"), Lines { "{}" });

        // Also the rest of a line being skipped for its length.
        NDJSONFramer small(4);
        // 123456 is longer than the maximum of 4, so the framer is skipping. clear ends the skip,
        // so {}\n is not taken as the tail of the skipped line.
        QVERIFY(small.feed("123456").isEmpty());
        small.clear();
        QCOMPARE(small.feed("{}\n"), Lines { "{}" });
    }
};

MIVO_TEST_GUILESS(TestNDJSONFramer)
#include "tst_ndjsonframer.moc"
