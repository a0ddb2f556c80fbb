/*
 * Tests that the in-memory image cache stays within a budget counted in decoded bytes and drops
 * the least recently used entries first. Each row runs its steps, inserts or lookups, against a
 * fresh cache. It then checks which keys still give an image and that totalCost is within the
 * limit.
 */
#include "Services/ArtworkMemoryCache.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;

namespace {
// One step of a scenario: insert an image of the given size, or look a key up
// (width 0) so that it counts as recently used.
struct Step {
    QString key;
    int width = 0;
    int height = 0;
};

// ARGB32 stores four bytes per pixel, which matches the cost the rows assume.
QImage filledImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}
} // namespace

// Lets QList<Step> be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Step>)

class TestArtworkMemoryCache : public QObject {
    Q_OBJECT
private slots:
    void boundedByDecodedBytes_data();
    void boundedByDecodedBytes();
};

void TestArtworkMemoryCache::boundedByDecodedBytes_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("dropped");

    // A 16 × 16 image costs 16 × 16 × 4 = 1 KiB.
    QTest::newRow("all fit") << qint64(3 * 1024)
                             << QList<Step> { { "a", 16, 16 }, { "b", 16, 16 }, { "c", 16, 16 } }
                             << QStringList { "a", "b", "c" } << QStringList {};
    // A fourth 1 KiB image makes 4 KiB, so a, the oldest, goes to bring the total back to 3 KiB.
    QTest::newRow("oldest goes first")
        << qint64(3 * 1024)
        << QList<Step> { { "a", 16, 16 }, { "b", 16, 16 }, { "c", 16, 16 }, { "d", 16, 16 } }
        << QStringList { "b", "c", "d" } << QStringList { "a" };
    // Looking up a after c makes b the oldest, so b goes instead of a.
    QTest::newRow("a lookup keeps an entry")
        << qint64(3 * 1024)
        << QList<Step> { { "a", 16, 16 }, { "b", 16, 16 }, { "c", 16, 16 }, { "a" }, { "d", 16, 16 } }
        << QStringList { "a", "c", "d" } << QStringList { "b" };
    // 32 × 16 × 4 is 2 KiB; with a and b the total is 4 KiB, and dropping a brings it to 3 KiB.
    QTest::newRow("cost is width times height times four")
        << qint64(3 * 1024) << QList<Step> { { "a", 16, 16 }, { "b", 16, 16 }, { "wide", 32, 16 } }
        << QStringList { "b", "wide" } << QStringList { "a" };
    // 64 × 64 × 4 is 16 KiB, more than the whole limit; the image is not kept, and a is not
    // evicted to make room for it.
    QTest::newRow("an image larger than the limit is not kept")
        << qint64(3 * 1024) << QList<Step> { { "a", 16, 16 }, { "huge", 64, 64 } } << QStringList { "a" }
        << QStringList { "huge" };
    // Inserting b again at the same size keeps the total at 2 KiB, so a survives.
    QTest::newRow("replacing a key frees its old cost")
        << qint64(2 * 1024) << QList<Step> { { "a", 16, 16 }, { "b", 16, 16 }, { "b", 16, 16 } }
        << QStringList { "a", "b" } << QStringList {};
}

void TestArtworkMemoryCache::boundedByDecodedBytes()
{
    QFETCH(qint64, limit);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, dropped);

    ArtworkMemoryCache cache(limit);
    for (const Step& step : steps) {
        // A lookup step must find its key, and the lookup makes that key the most recently used.
        if (step.width == 0)
            QVERIFY(!cache.image(step.key).isNull());
        else
            cache.insert(step.key, filledImage(step.width, step.height));
    }
    for (const QString& key : kept)
        QVERIFY2(!cache.image(key).isNull(), qPrintable(key));
    for (const QString& key : dropped)
        QVERIFY2(cache.image(key).isNull(), qPrintable(key));
    QVERIFY(cache.totalCost() <= limit);
}

MIVO_TEST_GUILESS(TestArtworkMemoryCache)
#include "tst_artworkmemorycache.moc"
