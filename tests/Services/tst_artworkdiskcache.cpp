/*
 * Tests the on-disk artwork cache: its total size bound, pruning of the least recently used files,
 * the minimum time between prunes, and plain reads and writes. Each test builds a Fixture whose
 * clock returns a field the test moves, so files are written and read at exact whole seconds after
 * kStart. pruneIfNeeded is then called at a chosen time, and the test lists the files that
 * survive.
 */
#include "Services/ArtworkDiskCache.h"
#include "TestSupport/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;
using namespace std::chrono_literals;

namespace {
const QDateTime kStart = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// One file to write: its key, its byte count and when it is written.
struct File {
    QString key;
    qint64 size = 0;
    int writtenAt = 0; // seconds after kStart
};

// A disk cache on a temporary folder with a clock the test sets.
struct Fixture {
    // Declared before cache: members are built in declaration order, so the temporary folder and
    // the clock value exist when the cache's constructor runs.
    QTemporaryDir dir;
    QDateTime now = kStart;
    ArtworkDiskCache cache;

    // The options are the total size limit, 60 s between prunes and the per-file byte limit, 1 MiB
    // unless one is given. The clock lambda captures this, so a Fixture must stay in place and
    // must not be copied.
    explicit Fixture(qint64 sizeLimit, qint64 maxFileBytes = 1 << 20)
        : cache(dir.filePath(QStringLiteral("caches/app/artwork")), { sizeLimit, 60s, maxFileBytes },
            [this] { return now; })
    {
    }

    void at(int seconds) { now = kStart.addSecs(seconds); }
    void write(const File& file)
    {
        // Setting the clock first stamps the file with its writtenAt time.
        at(file.writtenAt);
        cache.write(file.key, QByteArray(file.size, 'x'));
    }
    // A key counts as present when a file exists at its cache path.
    bool has(const QString& key) const { return QFileInfo::exists(cache.path(key)); }
    QStringList present(const QStringList& keys) const
    {
        QStringList found;
        for (const QString& key : keys) {
            if (has(key))
                found.append(key);
        }
        return found;
    }
};
} // namespace

// Lets QList<File> be used as a QTest data column.
Q_DECLARE_METATYPE(QList<File>)

class TestArtworkDiskCache : public QObject {
    Q_OBJECT
private slots:
    void pruneRemovesLeastRecentlyUsedFirst_data();
    void pruneRemovesLeastRecentlyUsedFirst();
    void prunesAtMostOncePerInterval();
    void readingMarksFileAsUsed();
    void readGivesStoredBytesWithinLimits();
};

void TestArtworkDiskCache::pruneRemovesLeastRecentlyUsedFirst_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QList<File>>("files");
    QTest::addColumn<QStringList>("kept");

    // 3000 bytes at a 3000-byte limit all stay, so the limit is inclusive.
    QTest::newRow("at the limit nothing goes")
        << qint64(3000) << QList<File> { { "a", 1000, 0 }, { "b", 1000, 10 }, { "c", 1000, 20 } }
        << QStringList { "a", "b", "c" };
    // 4000 bytes: dropping a leaves 3000, still over 2500; dropping b as well leaves 2000.
    QTest::newRow("oldest go until within the limit")
        << qint64(2500)
        << QList<File> { { "a", 1000, 0 }, { "b", 1000, 10 }, { "c", 1000, 20 }, { "d", 1000, 30 } }
        << QStringList { "c", "d" };
    // Files go in the order of their write times (m, b, a, z), whatever their names or the order
    // of the list.
    QTest::newRow("by date, not by name or write order")
        << qint64(2500)
        << QList<File> { { "z", 1000, 30 }, { "a", 1000, 20 }, { "m", 1000, 0 }, { "b", 1000, 10 } }
        << QStringList { "a", "z" };
    // 4500 bytes: dropping the 500-byte oldest file reaches exactly 4000, and pruning stops there.
    QTest::newRow("one small old file frees enough")
        << qint64(4000) << QList<File> { { "old", 500, 0 }, { "big", 3000, 10 }, { "new", 1000, 20 } }
        << QStringList { "big", "new" };
    // 6000 bytes: dropping small leaves 5000, so huge goes as well and nothing stays.
    QTest::newRow("a file larger than the limit goes too")
        << qint64(2500) << QList<File> { { "small", 1000, 0 }, { "huge", 5000, 10 } } << QStringList {};
}

void TestArtworkDiskCache::pruneRemovesLeastRecentlyUsedFirst()
{
    QFETCH(qint64, limit);
    QFETCH(QList<File>, files);
    QFETCH(QStringList, kept);

    Fixture fixture(limit);
    QStringList keys;
    for (const File& file : files) {
        fixture.write(file);
        keys.append(file.key);
    }
    // Moves the clock past every write before the first prune.
    fixture.at(100);
    fixture.cache.pruneIfNeeded();

    // present() follows the write order, so both lists are sorted before they are compared.
    QStringList expected = kept;
    QStringList present = fixture.present(keys);
    expected.sort();
    present.sort();
    QCOMPARE(present, expected);
}

void TestArtworkDiskCache::prunesAtMostOncePerInterval()
{
    Fixture fixture(2000);
    fixture.write({ "a", 1000, 0 });
    fixture.write({ "b", 1000, 1 });
    fixture.write({ "c", 1000, 2 });
    fixture.at(10);
    // 3000 bytes are over the 2000-byte limit, so a, the oldest, goes.
    fixture.cache.pruneIfNeeded();
    QCOMPARE(fixture.present({ "a", "b", "c" }), QStringList({ "b", "c" }));

    fixture.write({ "d", 1000, 20 });
    fixture.at(40);
    // At 40 s there are 3000 bytes, over the limit, but only 30 s have passed since the prune at
    // 10 s, so nothing goes.
    fixture.cache.pruneIfNeeded();
    fixture.at(70); // exactly one interval after the last prune
    fixture.cache.pruneIfNeeded();
    QCOMPARE(fixture.present({ "b", "c", "d" }), QStringList({ "b", "c", "d" }));

    // 71 s is more than 60 s after the prune at 10 s, so b, the oldest file left, goes.
    fixture.at(71);
    fixture.cache.pruneIfNeeded();
    QCOMPARE(fixture.present({ "b", "c", "d" }), QStringList({ "c", "d" }));
}

void TestArtworkDiskCache::readingMarksFileAsUsed()
{
    Fixture fixture(2000);
    fixture.write({ "a", 1000, 0 });
    fixture.write({ "b", 1000, 10 });
    fixture.at(20);
    // Reading a at 20 s makes it newer than b, written at 10 s.
    QVERIFY(fixture.cache.read("a"));
    fixture.write({ "c", 1000, 30 });
    fixture.at(100);
    // 3000 bytes are over 2000; b is now the least recently used file and goes.
    fixture.cache.pruneIfNeeded();
    QCOMPARE(fixture.present({ "a", "b", "c" }), QStringList({ "a", "c" }));
}

void TestArtworkDiskCache::readGivesStoredBytesWithinLimits()
{
    Fixture fixture(1 << 20, 1000);
    // The folder exists right after construction, before any write.
    QVERIFY(QFileInfo(fixture.cache.folder()).isDir());
    QCOMPARE(fixture.cache.read("missing"), std::nullopt);

    fixture.cache.write("k", "first");
    // A second write to the same key replaces the first and leaves a single file.
    fixture.cache.write("k", "second");
    QCOMPARE(fixture.cache.read("k"), QByteArray("second"));
    QCOMPARE(QDir(fixture.cache.folder()).entryList(QDir::Files).size(), 1);

    // 1001 bytes is past the 1000-byte per-file limit, so read gives nothing for this key.
    fixture.cache.write("large", QByteArray(1001, 'x'));
    QCOMPARE(fixture.cache.read("large"), std::nullopt);
}

MIVO_TEST_GUILESS(TestArtworkDiskCache)
#include "tst_artworkdiskcache.moc"
