/*
 * Tests ArtworkProvider end to end. An image is asked for by reference and point size, comes from
 * memory, the disk cache, the web or the music library, is scaled so that 30 points give at most
 * 60 pixels, and is stored for the next look-up. ProviderFixture gives each test a temporary disk
 * folder, a clock it moves, an in-memory music library and a loopback HTTP server; tests adjust
 * its options before calling provider(). load blocks on the provider's coroutine, so tests read
 * results directly. The last test leaves shared downloads running while the program ends.
 */
#include "BuildConfig.h"
#include "Services/ArtworkCacheKey.h"
#include "Services/ArtworkProvider.h"
#include "Base/Log.h"
#include "TestSupport/InMemoryMusicLibrary.h"
#include "TestSupport/LoopbackHttpServer.h"
#include "TestSupport/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace mivo;
using namespace std::chrono_literals;
using mivo::test::InMemoryMusicLibrary;
using mivo::test::LoopbackHttpServer;

namespace {
// Fixed starting time for the clock the provider is given.
const QDateTime kProviderStart = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
constexpr double kSize = 30; // points: images of at most 60 pixels

QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray picture(int width, int height, QColor colour, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return encodedImage(image, format);
}

// A PNG that does not compress: about 160 KB.
QByteArray noisyPicture()
{
    QImage image(200, 200, QImage::Format_ARGB32);
    // A fixed seed makes the picture, and so its byte count, the same on every run; random pixels
    // defeat PNG compression.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    }
    return encodedImage(image, "PNG");
}

// A 200 reply with no extra headers; its trailing flags are set as in the other ordinary replies,
// unlike the rows named unannounced and never answers.
LoopbackHttpServer::Reply ok(QByteArray body, QByteArray type = "image/png")
{
    return { 200, std::move(type), std::move(body), {}, true, false };
}

// A provider on a temporary folder with a clock, a music library and limits
// the test controls, and a local web server to load from.
struct ProviderFixture {
    QTemporaryDir dir;
    QDateTime now = kProviderStart;
    InMemoryMusicLibrary library;
    LoopbackHttpServer server;
    ArtworkProviderOptions options;

    ProviderFixture()
    {
        // Inside the temporary folder, so every test starts with no cached files.
        options.diskDir = dir.filePath(QStringLiteral("artwork"));
        options.clock = [this] { return now; };
        // One second ends the row whose server never answers.
        options.requestTimeout = 1000ms;
        // 64 KiB caps a response; noisyPicture is more than twice that.
        options.maxResponseBytes = 64 * 1024;
        options.openLibrary = library.opener();
        QVERIFY(server.listen());
    }

    // Each call builds a separate provider; a test that needs a next launch calls it again.
    std::unique_ptr<ArtworkProvider> provider() { return std::make_unique<ArtworkProvider>(options); }
    // Dereferences forRef's result, so use it only for a reference and size that have a key.
    QString filePath(const ArtworkRef& ref, double size = kSize) const
    {
        return QDir(options.diskDir).filePath(ArtworkCacheKey::fileName(*ArtworkCacheKey::forRef(ref, size)));
    }
    // A missing file gives nullopt, so tests can tell a missing file from an empty one.
    std::optional<QByteArray> fileBytes(const ArtworkRef& ref, double size = kSize) const
    {
        QFile file(filePath(ref, size));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    QStringList files() const { return QDir(options.diskDir).entryList(QDir::Files); }
};

// Shows the artwork category's debug messages while it lives.
class ArtworkDebugLog {
public:
    // Keeps the previous filter and chains to it. Only one instance may live at a time, because
    // the previous filter is kept in a static.
    ArtworkDebugLog() { s_previous = QLoggingCategory::installFilter(&filter); }
    ~ArtworkDebugLog() { QLoggingCategory::installFilter(s_previous); }

private:
    static void filter(QLoggingCategory* category)
    {
        if (s_previous)
            s_previous(category);
        // Categories are matched by name, and debug output is turned on only for the artwork
        // category. QTest::ignoreMessage below fails unless those messages are really emitted.
        if (qstrcmp(category->categoryName(), lcArtwork().categoryName()) == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static inline QLoggingCategory::CategoryFilter s_previous = nullptr;
};

QImage load(ArtworkProvider& provider, const ArtworkRef& ref, double size = kSize)
{
    // QCoro::waitFor runs an event loop until the task ends, so network and disk work proceed
    // during the wait.
    return QCoro::waitFor(provider.image(ref, size));
}
} // namespace

class TestArtworkProvider : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsFromTheWeb_data();
    void loadsFromTheWeb();
    void fetchesOnlyWebAddresses_data();
    void fetchesOnlyWebAddresses();
    void nothingToLoad_data();
    void nothingToLoad();
    void secondLookUpComesFromMemory();
    void diskCacheServesTheNextLaunch();
    void undecodableDiskFileIsLoadedAgain();
    void memoryIsBoundedByDecodedBytes();
    void diskIsPrunedAtMostOncePerInterval_data();
    void diskIsPrunedAtMostOncePerInterval();
    void artworkFromTheMusicLibrary_data();
    void artworkFromTheMusicLibrary();
    void goesOnWithoutTheMusicLibrary();
    void sharedProviderUsesTheUserCacheFolder();
    void destroyingTheProviderEndsARunningDownload();
    void sharedProviderEndsItsDownloadsBeforeTheApplication();
};

void TestArtworkProvider::initTestCase()
{
    // Redirects standard locations to test folders, so the shared provider does not write to the
    // user's real cache.
    QStandardPaths::setTestModeEnabled(true);
}

void TestArtworkProvider::loadsFromTheWeb_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<LoopbackHttpServer::Reply>("reply");
    QTest::addColumn<QSize>("size"); // invalid: no image, nothing written

    const QByteArray cover = picture(400, 200, Qt::red);
    const QByteArray huge = noisyPicture();
    // Ensures the oversized rows really pass the 64 KiB response cap; 128 KiB is twice the cap.
    QVERIFY(huge.size() > 128 * 1024);

    // 400 × 200 at 30 points fits 60 pixels on the longer edge, which gives 60 × 30.
    QTest::newRow("picture") << "/cover.png" << ok(cover) << QSize(60, 30);
    QTest::newRow("redirect to a picture")
        << "/moved"
        << LoopbackHttpServer::Reply { 302, "text/html", {}, { { "Location", "/target.png" } }, true, false }
        << QSize(60, 30);
    // An error status gives no image, even when the body is a valid picture.
    QTest::newRow("404 with an HTML page")
        << "/missing"
        << LoopbackHttpServer::Reply { 404, "text/html", "<html>Not Found</html>", {}, true, false }
        << QSize();
    QTest::newRow("404 with a picture")
        << "/gone.png" << LoopbackHttpServer::Reply { 404, "image/png", cover, {}, true, false } << QSize();
    QTest::newRow("500 with a picture")
        << "/broken.png" << LoopbackHttpServer::Reply { 500, "image/png", cover, {}, true, false } << QSize();
    QTest::newRow("not a picture") << "/page" << ok("<html><body>hello</body></html>", "text/html")
                                   << QSize();
    // Both rows send the same oversized body and differ only in the reply's fifth field; neither
    // may give an image.
    QTest::newRow("oversized, announced") << "/huge.png" << ok(huge) << QSize();
    QTest::newRow("oversized, unannounced")
        << "/stream.png" << LoopbackHttpServer::Reply { 200, "image/png", huge, {}, false, false } << QSize();
    // Nothing comes back, so the one-second timeout must end the load.
    QTest::newRow("never answers") << "/slow.png" << LoopbackHttpServer::Reply { 200, {}, {}, {}, true, true }
                                   << QSize();
}

void TestArtworkProvider::loadsFromTheWeb()
{
    QFETCH(QString, path);
    QFETCH(LoopbackHttpServer::Reply, reply);
    QFETCH(QSize, size);

    ProviderFixture fixture;
    fixture.server.route(path, reply);
    // Target of the redirect row; the other rows never ask for it.
    fixture.server.route("/target.png", ok(picture(400, 200, Qt::red)));
    const auto provider = fixture.provider();
    const ArtworkRef ref = ArtworkRef::url(fixture.server.url(path));

    const QImage image = load(*provider, ref);
    QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    // Exactly one request for the asked path, so a failed load is not retried.
    QCOMPARE(fixture.server.requestCount(path), 1);
    if (size.isValid()) {
        // The disk holds the served bytes, not the scaled image. For the redirect row that is the
        // target's body, encoded again here to the same bytes.
        const QByteArray served = path == "/moved" ? picture(400, 200, Qt::red) : reply.body;
        QCOMPARE(fixture.fileBytes(ref), served);
    } else {
        // A failed load leaves neither a file nor a memory entry.
        QCOMPARE(fixture.files(), QStringList());
        QVERIFY(provider->cachedImage(ref, kSize).isNull());
    }
}

void TestArtworkProvider::fetchesOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("redirectTo"); // empty: the address is asked for directly
    QTest::addColumn<QString>("reason");

    // %1 is filled in with a local file path and %2 with the picture's base64, both set up in the
    // test.
    QTest::newRow("local file") << "file://%1" << QString() << "unsupported URL scheme \"file\"";
    QTest::newRow("inline data") << "data:image/png;base64,%2" << QString()
                                 << "unsupported URL scheme \"data\"";
    QTest::newRow("resource") << "qrc:/artwork/cover.png" << QString() << "unsupported URL scheme \"qrc\"";
    QTest::newRow("web address without a host") << "http:///cover.png" << QString() << "URL without a host";
    // Uses the reserved .invalid top-level domain; the expected message shows the host in lower
    // case.
    QTest::newRow("host that never resolves") << "https://artwork.mivo.INVALID/cover.jpg" << QString()
                                              << "host \"artwork.mivo.invalid\" never resolves";
    // The network layer itself refuses these; the reason is its own.
    QTest::newRow("redirect to a local file") << QString() << "file://%1" << QString();
    QTest::newRow("redirect to inline data") << QString() << "data:image/png;base64,%2" << QString();
}

void TestArtworkProvider::fetchesOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, redirectTo);
    QFETCH(QString, reason);

    // Created first, so the provider's debug messages are already enabled when it logs.
    const ArtworkDebugLog debugLog;
    ProviderFixture fixture;
    const QByteArray cover = picture(40, 40, Qt::red);
    // A real picture on disk, so a file address would load if it were followed; a null result then
    // shows a refusal, not a missing file.
    const QString local = fixture.dir.filePath("cover.png");
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cover);
    file.close();
    // Fills %1 and %2 into a pattern; QString(pattern) makes a copy, so replace leaves the column
    // data unchanged.
    const auto fill = [&](const QString& pattern) {
        return QString(pattern).replace("%1", local).replace("%2", QString::fromLatin1(cover.toBase64()));
    };

    QUrl url;
    if (redirectTo.isEmpty()) {
        url = QUrl(fill(address));
    } else {
        // A 302 on the loopback server points to the refused address, so the refusal happens on
        // the redirect.
        fixture.server.route("/elsewhere",
            { 302, "text/html", {}, { { "Location", fill(redirectTo).toUtf8() } }, true, false });
        url = fixture.server.url("/elsewhere");
    }
    const auto provider = fixture.provider();
    // An ignored message must be received or the test fails, so rows with no reason set no
    // expected message.
    if (!reason.isEmpty())
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression("^url art failed: " + QRegularExpression::escape(reason)));
    QVERIFY(load(*provider, ArtworkRef::url(url)).isNull());
    QCOMPARE(fixture.files(), QStringList());
}

void TestArtworkProvider::nothingToLoad_data()
{
    QTest::addColumn<bool>("useNone");
    QTest::addColumn<double>("size");

    QTest::newRow("none") << true << kSize;
    QTest::newRow("NaN size") << false << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite size") << false << std::numeric_limits<double>::infinity();
    QTest::newRow("zero size") << false << 0.0;
    QTest::newRow("negative size") << false << -30.0;
    // 1e18 is past the integer range, so no key exists for it.
    QTest::newRow("size past the integer range") << false << 1e18;
    QTest::newRow("size past the decode limit") << false << 100.0; // 200 × 200 × 4 > 64 KiB
}

void TestArtworkProvider::nothingToLoad()
{
    QFETCH(bool, useNone);
    QFETCH(double, size);

    ProviderFixture fixture;
    // The decode limit must be set before provider() builds the provider.
    fixture.options.maxDecodeBytes = 64 * 1024;
    fixture.server.route("/cover.png", ok(picture(400, 400, Qt::red)));
    const auto provider = fixture.provider();
    const ArtworkRef ref = useNone ? ArtworkRef::none() : ArtworkRef::url(fixture.server.url("/cover.png"));

    QVERIFY(load(*provider, ref, size).isNull());
    QVERIFY(provider->cachedImage(ref, size).isNull());
    // No request at all: every row is turned down before the network is used.
    QCOMPARE(fixture.server.totalRequests(), 0);
    QCOMPARE(fixture.files(), QStringList());
}

void TestArtworkProvider::secondLookUpComesFromMemory()
{
    ProviderFixture fixture;
    fixture.server.route("/cover.png", ok(picture(400, 400, Qt::red)));
    const auto provider = fixture.provider();
    const ArtworkRef ref = ArtworkRef::url(fixture.server.url("/cover.png"));

    QVERIFY(provider->cachedImage(ref, kSize).isNull());
    QCOMPARE(load(*provider, ref).size(), QSize(60, 60));
    QCOMPARE(provider->cachedImage(ref, kSize).size(), QSize(60, 60));
    // 30.5 truncates to 30, which is the same key; 56 is a different key and has nothing yet.
    QCOMPARE(provider->cachedImage(ref, kSize + 0.5).size(), QSize(60, 60));
    QVERIFY(provider->cachedImage(ref, 56).isNull());

    // A memory hit completes at once, so the task is ready without running the event loop.
    auto again = provider->image(ref, kSize);
    QVERIFY(again.isReady());
    QCOMPARE(QCoro::waitFor(again).size(), QSize(60, 60));
    QCOMPARE(fixture.server.requestCount("/cover.png"), 1);
}

void TestArtworkProvider::diskCacheServesTheNextLaunch()
{
    ProviderFixture fixture;
    fixture.server.route("/cover.png", ok(picture(400, 400, Qt::red)));
    const ArtworkRef ref = ArtworkRef::url(fixture.server.url("/cover.png"));
    // This provider is a temporary, destroyed at the end of the statement, much like an app that
    // quits after its first launch.
    QVERIFY(!load(*fixture.provider(), ref).isNull());

    const auto next = fixture.provider();
    auto task = next->image(ref, kSize);
    QVERIFY2(!task.isReady(), "the disk is read off the main thread");
    QCOMPARE(QCoro::waitFor(task).size(), QSize(60, 60));
    // The second provider read the disk, because the server saw no new request.
    QCOMPARE(fixture.server.requestCount("/cover.png"), 1);
    // The disk read also fills the memory cache.
    QVERIFY(!next->cachedImage(ref, kSize).isNull());
}

void TestArtworkProvider::undecodableDiskFileIsLoadedAgain()
{
    ProviderFixture fixture;
    const QByteArray cover = picture(400, 400, Qt::red);
    fixture.server.route("/cover.png", ok(cover));
    const ArtworkRef ref = ArtworkRef::url(fixture.server.url("/cover.png"));
    // Creates the folder and writes junk where the cache file for ref would be.
    QDir().mkpath(fixture.options.diskDir);
    QFile file(fixture.filePath(ref));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();

    // The unreadable file counts as a miss: there is one download, and the file is rewritten with
    // the served bytes.
    QCOMPARE(load(*fixture.provider(), ref).size(), QSize(60, 60));
    QCOMPARE(fixture.server.requestCount("/cover.png"), 1);
    QCOMPARE(fixture.fileBytes(ref), cover);
}

void TestArtworkProvider::memoryIsBoundedByDecodedBytes()
{
    ProviderFixture fixture;
    // 28,800 bytes; each 100 × 100 picture becomes 60 × 60 × 4 = 14,400 bytes.
    fixture.options.memoryCostLimit = 2 * 60 * 60 * 4; // two images of 60 × 60
    QList<ArtworkRef> refs;
    for (const QString name : { "a", "b", "c" }) {
        const QString path = "/" + name + ".png";
        fixture.server.route(path, ok(picture(100, 100, Qt::blue)));
        refs.append(ArtworkRef::url(fixture.server.url(path)));
    }
    const auto provider = fixture.provider();
    for (const ArtworkRef& ref : refs)
        QVERIFY(!load(*provider, ref).isNull());

    // The third load pushed out the first, which was the least recently used.
    QVERIFY(provider->cachedImage(refs[0], kSize).isNull());
    QVERIFY(!provider->cachedImage(refs[1], kSize).isNull());
    QVERIFY(!provider->cachedImage(refs[2], kSize).isNull());
}

void TestArtworkProvider::diskIsPrunedAtMostOncePerInterval_data()
{
    QTest::addColumn<int>("secondsBetweenLoads");
    QTest::addColumn<QList<int>>("kept"); // indexes of the loads whose files remain

    // Loads at 0, 20, 40 and 60 s; 60 s is not more than a minute after the prune at the first
    // load, so all four files stay.
    QTest::newRow("loads within a minute: no prune after the first") << 20 << QList<int> { 0, 1, 2, 3 };
    // Loads at 0, 61, 122 and 183 s; each later load comes more than a minute after the previous
    // prune. With room for 2.5 files, the oldest file goes at 122 s and the next at 183 s, which
    // keeps loads 2 and 3.
    QTest::newRow("loads a minute apart: oldest pruned") << 61 << QList<int> { 2, 3 };
}

void TestArtworkProvider::diskIsPrunedAtMostOncePerInterval()
{
    QFETCH(int, secondsBetweenLoads);
    QFETCH(QList<int>, kept);

    ProviderFixture fixture;
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    // Uncompressed pictures: every file has the same size.
    const qint64 fileSize = picture(16, 16, Qt::red, "BMP").size();
    // Room for two and a half files, so a third file passes the limit.
    fixture.options.diskSizeLimit = fileSize * 5 / 2;
    const auto provider = fixture.provider();

    QList<ArtworkRef> refs;
    for (int i = 0; i < colours.size(); ++i) {
        const QString path = QStringLiteral("/%1.bmp").arg(i);
        fixture.server.route(path, ok(picture(16, 16, colours[i], "BMP"), "image/bmp"));
        refs.append(ArtworkRef::url(fixture.server.url(path)));
        // The clock is set before each load, so file times and prune times follow the gaps.
        fixture.now = kProviderStart.addSecs(qint64(i) * secondsBetweenLoads);
        QVERIFY(!load(*provider, refs[i]).isNull());
    }
    for (int i = 0; i < refs.size(); ++i)
        QCOMPARE(QFileInfo::exists(fixture.filePath(refs[i])), kept.contains(i));
}

void TestArtworkProvider::artworkFromTheMusicLibrary_data()
{
    QTest::addColumn<ArtworkRef>("ref");
    QTest::addColumn<QList<QColor>>("tiles"); // top left, top right, bottom left, bottom right; empty: none

    const QList<QColor> none;
    QTest::newRow("one item") << ArtworkRef::appleMusic("C3")
                              << QList<QColor> { Qt::blue, Qt::blue, Qt::blue, Qt::blue };
    QTest::newRow("item without artwork") << ArtworkRef::appleMusic("B2") << none;
    // FF was never added to the library.
    QTest::newRow("unknown item") << ArtworkRef::appleMusic("FF") << none;
    QTest::newRow("mosaic of four") << ArtworkRef::mosaic({ "A1", "C3", "D4", "E5" })
                                    << QList<QColor> { Qt::red, Qt::blue, Qt::green, Qt::yellow };
    // B2 has no artwork, so A1 and C3 take the first two tiles and C3 fills the rest.
    QTest::newRow("a tile without artwork: the last fills in") << ArtworkRef::mosaic(
        { "A1", "B2", "C3" }) << QList<QColor> { Qt::red, Qt::blue, Qt::blue, Qt::blue };
    // Only the first four ids are used. B2 has no artwork, so C3, D4 and E5 take three tiles, E5
    // also fills the fourth, and A1 is left out.
    QTest::newRow("a fifth track never stands in") << ArtworkRef::mosaic(
        { "B2", "C3", "D4", "E5", "A1" }) << QList<QColor> { Qt::blue, Qt::green, Qt::yellow, Qt::yellow };
    QTest::newRow("mosaic without any artwork") << ArtworkRef::mosaic({ "B2", "FF" }) << none;
    QTest::newRow("empty mosaic") << ArtworkRef::mosaic({}) << none;
}

void TestArtworkProvider::artworkFromTheMusicLibrary()
{
    QFETCH(ArtworkRef, ref);
    QFETCH(QList<QColor>, tiles);

    ProviderFixture fixture;
    // Items are added under the numbers that the hex ids in the references stand for: 0xA1 for
    // "A1".
    fixture.library.add(0xA1, InMemoryMusicLibrary::png(Qt::red));
    // B2 exists but has no artwork.
    fixture.library.add(0xB2, std::nullopt);
    fixture.library.add(0xC3, InMemoryMusicLibrary::png(Qt::blue));
    fixture.library.add(0xD4, InMemoryMusicLibrary::png(Qt::green));
    fixture.library.add(0xE5, InMemoryMusicLibrary::png(Qt::yellow));
    fixture.options.openLibrary = fixture.library.opener();
    const auto provider = fixture.provider();

    const QImage image = load(*provider, ref);
    if (tiles.isEmpty()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), QSize(60, 60));
    // Tile centres, in the order of the expected colours.
    const QPoint centres[] = { { 15, 15 }, { 45, 15 }, { 15, 45 }, { 45, 45 } };
    for (int tile = 0; tile < 4; ++tile)
        QCOMPARE(image.pixelColor(centres[tile]), tiles[tile]);
    // The composed image was also stored in memory under the mosaic's key.
    QCOMPARE(provider->cachedImage(ref, kSize), image);
    // The library stays available after successful look-ups.
    QVERIFY(provider->iTunesLibraryAvailable());
}

void TestArtworkProvider::goesOnWithoutTheMusicLibrary()
{
    ProviderFixture fixture;
    // Uses the real system library opener, which the test expects to fail here with a single
    // warning.
    fixture.options.openLibrary = openSystemMusicLibrary;
    fixture.server.route("/cover.png", ok(picture(100, 100, Qt::red)));
    const auto provider = fixture.provider();
    // The library is reported as available until an attempt to open it fails.
    QVERIFY(provider->iTunesLibraryAvailable());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^MusicLibrary unavailable: .+"));
    // Any further 'unavailable' warning fails the test, so the second look-up must not try to open
    // the library again.
    QTest::failOnWarning(QRegularExpression("unavailable"));
    QVERIFY(load(*provider, ArtworkRef::appleMusic("A1")).isNull());
    QVERIFY(load(*provider, ArtworkRef::mosaic({ "A1", "B2" })).isNull());
    QVERIFY(!provider->iTunesLibraryAvailable());
    // Web artwork still loads after the library is gone.
    QVERIFY(!load(*provider, ArtworkRef::url(fixture.server.url("/cover.png"))).isNull());
}

void TestArtworkProvider::sharedProviderUsesTheUserCacheFolder()
{
    ArtworkProvider& shared = ArtworkProvider::shared();
    // shared() gives the same object each time.
    QCOMPARE(&ArtworkProvider::shared(), &shared);
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/"
        + QString::fromUtf8(build::kAppId) + "/artwork";
    // cleanPath evens out separators and doubled slashes before the paths are compared.
    QCOMPARE(QDir::cleanPath(shared.diskDir()), QDir::cleanPath(expected));
    // The folder already exists, before any image is stored.
    QVERIFY(QFileInfo(shared.diskDir()).isDir());
}

void TestArtworkProvider::destroyingTheProviderEndsARunningDownload()
{
    ProviderFixture fixture;
    // A 60 s timeout, so only destroying the provider can end the load within the 5 s wait below.
    fixture.options.requestTimeout = 60000ms;
    fixture.server.route("/slow.png", LoopbackHttpServer::Reply { 200, {}, {}, {}, true, true });
    auto provider = fixture.provider();

    bool finished = false;
    // Starts non-null, so a null result shows that the callback delivered a null image.
    QImage result(1, 1, QImage::Format_ARGB32);
    QCoro::connect(provider->image(ArtworkRef::url(fixture.server.url("/slow.png")), kSize), this,
        [&](const QImage& image) {
            finished = true;
            result = image;
        });
    // Waits until the request reaches the server, so the download is running when the provider is
    // destroyed.
    QTRY_COMPARE(fixture.server.requestCount("/slow.png"), 1);
    provider.reset();
    // The task must still finish, with a null image, once its provider is gone.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    QVERIFY(result.isNull());
}

// Runs last: the shared provider's download is still running when the program
// ends. Its network manager must go before the application takes its event loop
// apart, or the transfer's state is left behind (the sanitizer run reports it).
void TestArtworkProvider::sharedProviderEndsItsDownloadsBeforeTheApplication()
{
    // Outlives the test, so that the transfer is still waiting at the end.
    auto* server = new LoopbackHttpServer(QCoreApplication::instance());
    QVERIFY(server->listen());
    // Shared so that the callbacks, which can outlive this function, keep the counter alive.
    const auto finished = std::make_shared<int>(0);
    constexpr int kDownloads = 6; // as many as run at once to one host
    for (int i = 0; i < kDownloads; ++i) {
        const QString path = QStringLiteral("/never-%1.png").arg(i);
        server->route(path, LoopbackHttpServer::Reply { 200, {}, {}, {}, true, true });
        // Each download goes through the shared provider, which outlives the test.
        QCoro::connect(ArtworkProvider::shared().image(ArtworkRef::url(server->url(path)), kSize), this,
            [finished](const QImage&) { ++*finished; });
    }
    // Every request has reached the server before the test returns.
    for (int i = 0; i < kDownloads; ++i)
        QTRY_COMPARE(server->requestCount(QStringLiteral("/never-%1.png").arg(i)), 1);
    // No download has finished; all stay pending while the program ends.
    QCOMPARE(*finished, 0);
}

MIVO_TEST_GUILESS(TestArtworkProvider)
#include "tst_artworkprovider.moc"
