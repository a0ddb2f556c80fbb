/*
 * Checks the fixed text tables that ServiceCatalog serves for download sources and quality
 * profiles. Each source is looked up by id and its name, asset name and blurb are compared. The
 * whole source list must follow allCases<SourceId>() in order, and an id outside the enum falls
 * back to the Soulseek row. Only the SoundCloud row carries a credential service and an input
 * placeholder. The profile list must have exactly three rows, in the order best, balanced, fast.
 */
#include "Models/ServiceCatalog.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;
using ServiceCatalog::DownloadSourceInfo;

class ServiceCatalogTest : public QObject {
    Q_OBJECT

private slots:
    void downloadSourceTexts_data();
    void downloadSourceTexts();
    void everySourceHasExactlyOneRowInPriorityOrder();
    void unknownSourceFallsBackToSoulseek();
    void onlySoundCloudTakesACredential();
    void qualityProfileTexts_data();
    void qualityProfileTexts();
};

void ServiceCatalogTest::downloadSourceTexts_data()
{
    QTest::addColumn<SourceId>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("assetName");
    QTest::addColumn<QString>("blurb");

    QTest::newRow("soulseek") << SourceId::soulseek << "Soulseek"
                              << "ServiceSoulseek"
                              << "Peer-to-peer lossless sharing — best quality (FLAC). No setup needed.";
    QTest::newRow("bandcamp") << SourceId::bandcamp << "Bandcamp"
                              << "ServiceBandcamp"
                              << "Real FLAC for lossless tracks, straight from artists.";
    QTest::newRow("soundcloud")
        << SourceId::soundcloud << "SoundCloud"
        << "ServiceSoundCloud"
        << "Remixes and DJ edits. Add a token to unlock higher-quality (256 kbps) streams.";
    QTest::newRow("youtube") << SourceId::youtube << "YouTube"
                             << "ServiceYouTube"
                             << "The widest catalog, as a lossy last resort.";
}

void ServiceCatalogTest::downloadSourceTexts()
{
    QFETCH(SourceId, id);
    QFETCH(QString, name);
    QFETCH(QString, assetName);
    QFETCH(QString, blurb);

    // The lookup is by id; the row's own id is checked as well, so a lookup that returns the wrong
    // row fails even when its texts look plausible.
    const DownloadSourceInfo& row = ServiceCatalog::downloadSource(id);
    QCOMPARE(row.id, id);
    QCOMPARE(row.name, name);
    QCOMPARE(row.assetName, assetName);
    QCOMPARE(row.blurb, blurb);
}

void ServiceCatalogTest::everySourceHasExactlyOneRowInPriorityOrder()
{
    QList<SourceId> ids;
    for (const DownloadSourceInfo& row : ServiceCatalog::downloadSources())
        ids.append(row.id);
    // allCases gives the expected priority order. Comparing whole lists catches a missing,
    // repeated or reordered source row.
    constexpr auto expected = allCases<SourceId>();
    QCOMPARE(ids, QList<SourceId>(expected.begin(), expected.end()));
}

void ServiceCatalogTest::unknownSourceFallsBackToSoulseek()
{
    // 99 is not a declared SourceId case, yet the lookup still has to return a row, and that row
    // must be Soulseek's.
    QCOMPARE(ServiceCatalog::downloadSource(static_cast<SourceId>(99)).id, SourceId::soulseek);
}

void ServiceCatalogTest::onlySoundCloudTakesACredential()
{
    for (const DownloadSourceInfo& row : ServiceCatalog::downloadSources()) {
        if (row.id == SourceId::soundcloud) {
            // SoundCloud's row must name the SoundCloud account service and give the exact
            // placeholder text for its optional token.
            QCOMPARE(row.keyService, std::optional(AccountService::soundcloud));
            QCOMPARE(row.keyPlaceholder, std::optional(QStringLiteral("SoundCloud OAuth token (optional)")));
        } else {
            // Neither field may be set on any other row. The row name is passed as the failure
            // message so that a failure shows which source broke the rule.
            QVERIFY2(!row.keyService && !row.keyPlaceholder, qPrintable(row.name));
        }
    }
}

void ServiceCatalogTest::qualityProfileTexts_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QualityProfile>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("blurb");

    // The first column is the row's expected index in the catalog list, which fixes the display
    // order.
    QTest::newRow("best") << 0 << QualityProfile::best << "Best"
                          << "Upgrade to lossless whenever it's available.";
    QTest::newRow("balanced") << 1 << QualityProfile::balanced << "Balanced"
                              << "Keep 256k+/lossless; replace anything worse or missing.";
    QTest::newRow("fast") << 2 << QualityProfile::fast << "Fast"
                          << "Accept the first decent match — fills your library quickly.";
}

void ServiceCatalogTest::qualityProfileTexts()
{
    QFETCH(int, position);
    QFETCH(QualityProfile, id);
    QFETCH(QString, name);
    QFETCH(QString, blurb);

    const QList<ServiceCatalog::QualityProfileInfo>& rows = ServiceCatalog::qualityProfiles();
    // The size is checked first, so rows.at(position) stays in range for positions 0 to 2 and an
    // extra row also fails.
    QCOMPARE(rows.size(), 3);
    // The whole struct is compared, so the id, name and blurb must all match at that position.
    QCOMPARE(rows.at(position), (ServiceCatalog::QualityProfileInfo { id, name, blurb }));
}

MIVO_TEST_GUILESS(ServiceCatalogTest)
#include "tst_servicecatalog.moc"
