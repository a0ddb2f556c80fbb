/*
 * Tests ArtworkLoader against a fake source whose loads end only when the test emits
 * Loads::finished, with a manual clock to step past the retry time. The fixture wires a
 * synchronous memory lookup and a coroutine load into the loader, and records each address asked.
 * The tests check that one load runs per key (address and size), that failures are remembered
 * until kRetryAfter has passed, and that ArtworkView shows memory hits at once and ignores results
 * for a key it has left.
 */
#include "TestSupport/ManualClock.h"
#include "TestSupport/TestMain.h"
#include "Views/ArtworkLoader.h"
#include "Views/ArtworkView.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

using namespace mivo;

namespace {

// Gives an empty string for any ref that is not the Url alternative, such as none, so the memory
// lookup misses.
QString urlOf(const ArtworkRef& ref)
{
    const auto* url = std::get_if<ArtworkRef::Url>(&ref.value);
    return url ? url->url.toString() : QString();
}

// Loads end when the test emits finished() for their address.
class Loads : public QObject {
    Q_OBJECT
signals:
    void finished(QString url, QImage image);
};

// The tests read pixel (0,0) to tell which load's image arrived.
QImage image(QColor color)
{
    QImage result(8, 4, QImage::Format_ARGB32);
    result.fill(color);
    return result;
}

ArtworkRef url(const char* text)
{
    return ArtworkRef::url(QUrl(QString::fromUtf8(text)));
}

struct LoaderFixture {
    QMap<QString, QImage> memory; // the provider's memory cache, by address
    QStringList asked;
    Loads loads;
    test::ManualClock clock;
    // The members above are declared first, so they exist before the loader is built. Both lambdas
    // capture this and ignore the size, so memory and asked work by address alone.
    ArtworkLoader loader { ArtworkLoader::Source {
                               [this](const ArtworkRef& ref, double) { return memory.value(urlOf(ref)); },
                               [this](ArtworkRef ref, double) { return load(urlOf(ref)); } },
        clock };

    // Each finished signal resumes every waiting load. A load for another address loops and waits
    // again, so one emit ends all loads for that address: at the first test's first emit, both the
    // size-22 and the size-30 loads end.
    QCoro::Task<QImage> load(QString url)
    {
        asked.append(url);
        for (;;) {
            const auto [done, result] = co_await qCoro(&loads, &Loads::finished);
            if (done == url)
                co_return result;
        }
    }
};

} // namespace

class TestArtworkLoader : public QObject {
    Q_OBJECT

private slots:
    void oneLoadPerKeyAndFailuresAreRemembered()
    {
        LoaderFixture f;
        QSignalSpy ready(&f.loader, &ArtworkLoader::ready);
        QVERIFY(f.loader.image(url("https://a/1"), 22).isNull());
        QVERIFY(f.loader.image(url("https://a/1"), 22).isNull()); // a second row, same key
        QVERIFY(f.loader.image(url("https://a/1"), 30).isNull()); // another size is another key
        // Two asks: one for size 22, however many rows ask, and one for size 30.
        QCOMPARE(f.asked, (QStringList { "https://a/1", "https://a/1" }));

        emit f.loads.finished("https://a/1", image(Qt::red));
        // One ready signal per key: 22 and 30.
        QTRY_COMPARE(ready.size(), 2);
        QCOMPARE(f.loader.image(url("https://a/1"), 22).pixelColor(0, 0), QColor(Qt::red));

        QVERIFY(f.loader.image(url("https://a/2"), 22).isNull());
        // An empty image counts as a failure.
        emit f.loads.finished("https://a/2", QImage());
        QTRY_VERIFY(f.loader.hasFailed(*ArtworkLoader::key(url("https://a/2"), 22)));
        QVERIFY(f.loader.image(url("https://a/2"), 22).isNull());
        QVERIFY(f.loader.image(ArtworkRef::none(), 22).isNull());
        QCOMPARE(f.asked.size(), 3); // neither the failure nor `none` is asked again
        QCOMPARE(ready.size(), 2);
    }

    void aFailureIsTriedAgainAfterItsTime()
    {
        using std::chrono::seconds;
        LoaderFixture f;
        QSignalSpy ready(&f.loader, &ArtworkLoader::ready);
        const ArtworkRef art = url("https://a/offline");
        // The key is optional, and dereferencing it assumes this ref has one.
        const QString key = *ArtworkLoader::key(art, 22);
        f.loader.image(art, 22);
        emit f.loads.finished("https://a/offline", QImage()); // no network
        QTRY_VERIFY(f.loader.hasFailed(key));

        // Rows painted within the minute ask nothing; the first one after it does.
        f.clock.advance(ArtworkLoader::kRetryAfter - seconds(1));
        QVERIFY(f.loader.image(art, 22).isNull());
        QVERIFY(f.loader.image(ArtworkRef::none(), 22).isNull());
        QCOMPARE(f.asked.size(), 1);
        // At exactly kRetryAfter the failure no longer counts, so the next paint asks again.
        f.clock.advance(seconds(1));
        QVERIFY(!f.loader.hasFailed(key));
        QVERIFY(f.loader.image(art, 22).isNull());
        QVERIFY(f.loader.image(art, 22).isNull()); // one load however many rows ask
        QVERIFY(f.loader.image(ArtworkRef::none(), 22).isNull());
        QCOMPARE(f.asked, (QStringList { "https://a/offline", "https://a/offline" }));

        emit f.loads.finished("https://a/offline", image(Qt::red)); // back online
        QTRY_COMPARE(ready.size(), 1);
        // The first argument of ready is the key that finished.
        QCOMPARE(ready.first().first().toString(), key);
        QCOMPARE(f.loader.image(art, 22).pixelColor(0, 0), QColor(Qt::red));
    }

    void aViewStillShowingItsPlaceholderAsksAgainWhenPainted()
    {
        LoaderFixture f;
        ArtworkView view(url("https://a/offline"), 30, 6);
        view.setLoader(&f.loader);
        // The view asked for its key once it had the loader, so this emit ends that load with a
        // failure.
        emit f.loads.finished("https://a/offline", QImage());
        QTRY_VERIFY(f.loader.hasFailed(*ArtworkLoader::key(url("https://a/offline"), 30)));
        view.grab();
        QCOMPARE(f.asked.size(), 1);

        // The full retry time, so the next grab, which paints the view, asks again.
        f.clock.advance(ArtworkLoader::kRetryAfter);
        view.grab();
        QCOMPARE(f.asked.size(), 2);
        emit f.loads.finished("https://a/offline", image(Qt::green));
        QTRY_COMPARE(view.image().pixelColor(0, 0), QColor(Qt::green));
    }

    void viewShowsMemoryAtOnceAndIgnoresAnOldKeysResult()
    {
        LoaderFixture f;
        f.memory.insert("https://a/cached", image(Qt::blue));
        ArtworkView view(url("https://a/slow"), 30, 6);
        view.setLoader(&f.loader);
        QVERIFY(view.image().isNull()); // the placeholder

        view.setRef(url("https://a/cached"));
        // A memory hit shows without waiting for any signal.
        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::blue));

        emit f.loads.finished("https://a/slow", image(Qt::red)); // late, for the old key
        // Waits until the old load has ended, so the check below proves its late image was
        // ignored.
        QTRY_VERIFY(!f.loader.isLoading(*ArtworkLoader::key(url("https://a/slow"), 30)));
        QCOMPARE(view.image().pixelColor(0, 0), QColor(Qt::blue));

        view.setRef(url("https://a/new"));
        // The placeholder shows here, not the blue image of the previous ref.
        QVERIFY(view.image().isNull()); // not the old image while the new one loads
        emit f.loads.finished("https://a/new", image(Qt::green));
        QTRY_COMPARE(view.image().pixelColor(0, 0), QColor(Qt::green));
    }
};

MIVO_TEST_WIDGETS(TestArtworkLoader)
#include "tst_artworkloader.moc"
