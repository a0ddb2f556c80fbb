/*
 * Tests `MusicLibraryIndex` over an `InMemoryMusicLibrary` or an opener that throws. The rows
 * cover how a persistent ID string finds an item, and a separate test checks that an ID added
 * twice resolves to the later item. Two more tests check that a failed open is logged once, never
 * retried, and then reported through `isAvailable`. Every lookup calls `ensureIndex` before
 * `mediaItem`.
 */
#include "Services/MusicLibraryIndex.h"
#include "TestSupport/InMemoryMusicLibrary.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;
using mivo::test::InMemoryMusicLibrary;

class TestMusicLibraryIndex : public QObject {
    Q_OBJECT
private slots:
    void lookUpByPersistentID_data();
    void lookUpByPersistentID();
    void laterItemWithSameIdWins();
    void failedOpenIsLoggedOnceAndNotRetried();
    void systemLibraryIsUnavailableOnThisSystem();
};

void TestMusicLibraryIndex::lookUpByPersistentID_data()
{
    QTest::addColumn<QList<quint64>>("ids");
    QTest::addColumn<QString>("persistentID");
    QTest::addColumn<std::optional<quint64>>("found");

    using Found = std::optional<quint64>;
    QTest::newRow("hexadecimal letters") << QList<quint64> { 0xAB } << "00AB" << Found(0xAB);
    QTest::newRow("lower case") << QList<quint64> { 0xAB } << "ab" << Found(0xAB);
    // With both 171 and 0x171 (369) in the library, "171" read as hexadecimal finds 0x171.
    QTest::newRow("digits are tried as hexadecimal first")
        << QList<quint64> { 171, 0x171 } << "171" << Found(0x171);
    // Only 171 is present, so the hexadecimal reading 0x171 misses and the decimal reading finds
    // 171.
    QTest::newRow("digits fall back to decimal") << QList<quint64> { 171 } << "171" << Found(171);
    QTest::newRow("leading plus") << QList<quint64> { 0x1F } << "+1F" << Found(0x1F);
    QTest::newRow("largest id") << QList<quint64> { 0xFFFFFFFFFFFFFFFF } << "FFFFFFFFFFFFFFFF"
                                << Found(0xFFFFFFFFFFFFFFFF);
    // 18446744073709551615 is 2^64 − 1, the largest value a `quint64` holds, so the decimal
    // reading still fits.
    QTest::newRow("largest decimal id") << QList<quint64> { 18446744073709551615ULL }
                                        << "18446744073709551615" << Found(18446744073709551615ULL);
    // Seventeen hexadecimal digits need more than 64 bits, so the lookup finds nothing rather than
    // a truncated ID.
    QTest::newRow("overflow") << QList<quint64> { 0xFFFFFFFFFFFFFFFF } << "1FFFFFFFFFFFFFFFF" << Found();
    // An empty string finds nothing, even though ID 0 is in the library.
    QTest::newRow("empty") << QList<quint64> { 0 } << "" << Found();
    QTest::newRow("only a plus") << QList<quint64> { 0 } << "+" << Found();
    QTest::newRow("minus") << QList<quint64> { 1 } << "-1" << Found();
    // Only bare digits and an optional plus are accepted, so neither the `0x` prefix nor leading
    // space parses.
    QTest::newRow("0x prefix") << QList<quint64> { 0x1F } << "0x1F" << Found();
    QTest::newRow("surrounding space") << QList<quint64> { 0x1F } << " 1F" << Found();
    QTest::newRow("not in the library") << QList<quint64> { 1 } << "2" << Found();
}

void TestMusicLibraryIndex::lookUpByPersistentID()
{
    QFETCH(QList<quint64>, ids);
    QFETCH(QString, persistentID);
    QFETCH(std::optional<quint64>, found);

    InMemoryMusicLibrary library;
    for (const quint64 id : ids)
        library.add(id, InMemoryMusicLibrary::png(Qt::red));
    MusicLibraryIndex index(library.opener());
    index.ensureIndex();
    const auto item = index.mediaItem(persistentID);
    // A null item maps to `nullopt`, so the rows expecting no match compare equal.
    QCOMPARE(item ? std::optional<quint64>(item->persistentID()) : std::nullopt, found);
}

void TestMusicLibraryIndex::laterItemWithSameIdWins()
{
    InMemoryMusicLibrary library;
    library.add(5, QByteArray("first"));
    library.add(5, QByteArray("second"));
    MusicLibraryIndex index(library.opener());
    index.ensureIndex();
    // "5" reads the same as hexadecimal or decimal, so only the order of the two adds decides
    // which artwork is returned.
    QCOMPARE(index.mediaItem("5")->artworkImageData(), QByteArray("second"));
}

void TestMusicLibraryIndex::failedOpenIsLoggedOnceAndNotRetried()
{
    int calls = 0;
    MusicLibraryIndex index([&calls]() -> std::unique_ptr<MusicLibrary> {
        ++calls;
        throw MusicLibraryError("library locked");
    });
    // Before any open is attempted the index still reports itself available.
    QVERIFY(index.isAvailable());

    QTest::ignoreMessage(QtWarningMsg, "MusicLibrary unavailable: library locked");
    // `ignoreMessage` absorbs the first warning, and `failOnWarning` then fails the test if any
    // later call logs "unavailable" again.
    QTest::failOnWarning(QRegularExpression("unavailable"));
    index.ensureIndex();
    QCOMPARE(index.ensureLibrary(), nullptr);
    index.ensureIndex();
    QCOMPARE(index.mediaItem("1"), nullptr);
    // One open attempt across two `ensureIndex` calls, `ensureLibrary` and `mediaItem` shows that
    // the failure is remembered.
    QCOMPARE(calls, 1);
    QVERIFY(!index.isAvailable());
}

void TestMusicLibraryIndex::systemLibraryIsUnavailableOnThisSystem()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MusicLibrary unavailable: .+"));
    // Here the system opener is expected to fail, with any non-empty reason after the colon.
    MusicLibraryIndex index(openSystemMusicLibrary);
    QCOMPARE(index.ensureLibrary(), nullptr);
    QVERIFY(!index.isAvailable());
}

MIVO_TEST_GUILESS(TestMusicLibraryIndex)
#include "tst_musiclibraryindex.moc"
