/*
 * Checks both directions of the mapping between a stored quality record and a quality profile,
 * using Qt's data-driven tests. When reading, a record with best quality and upgrades on becomes
 * best, best quality without upgrades becomes balanced, and a record without best quality becomes
 * fast whatever the upgrade flag says. When writing, toQuality fills in the two flags for the
 * profile and leaves the floor at any with lossless off, and the test reads that record back
 * through qualityProfileFrom to the same profile.
 */
#include "Models/QualityProfile.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;
using Quality = SafeConfig::Quality;

class QualityProfileTest : public QObject {
    Q_OBJECT

private slots:
    void readsAQualityRecordAsAProfile_data();
    void readsAQualityRecordAsAProfile();
    void writesAProfileAsAQualityRecordThatReadsBackTheSame_data();
    void writesAProfileAsAQualityRecordThatReadsBackTheSame();
};

void QualityProfileTest::readsAQualityRecordAsAProfile_data()
{
    QTest::addColumn<std::optional<Quality>>("quality");
    QTest::addColumn<std::optional<QualityProfile>>("profile");

    // Arguments follow the record's field order: floor, lossless-only, best quality, upgrade.
    const auto quality = [](QualityFloor floor, bool losslessOnly, bool best, bool upgrade) {
        return std::optional(Quality { floor, losslessOnly, best, upgrade });
    };
    // An absent record maps to no profile at all, not to a default one.
    QTest::newRow("no record") << std::optional<Quality>() << std::optional<QualityProfile>();
    QTest::newRow("best quality, upgrades")
        << quality(QualityFloor::any, false, true, true) << std::optional(QualityProfile::best);
    QTest::newRow("best quality, no upgrades")
        << quality(QualityFloor::any, false, true, false) << std::optional(QualityProfile::balanced);
    QTest::newRow("no best quality") << quality(QualityFloor::any, false, false, false)
                                     << std::optional(QualityProfile::fast);
    // With best quality off, the upgrade flag is ignored, so both rows with best quality off come
    // out as fast.
    QTest::newRow("no best quality, upgrades")
        << quality(QualityFloor::any, false, false, true) << std::optional(QualityProfile::fast);
    // The floor and the lossless switch are not part of any profile.
    QTest::newRow("flac floor, lossless only")
        << quality(QualityFloor::flac, true, true, true) << std::optional(QualityProfile::best);
    QTest::newRow("mp3-320 floor") << quality(QualityFloor::mp3_320, false, true, false)
                                   << std::optional(QualityProfile::balanced);
}

void QualityProfileTest::readsAQualityRecordAsAProfile()
{
    QFETCH(std::optional<Quality>, quality);
    QFETCH(std::optional<QualityProfile>, profile);

    QCOMPARE(qualityProfileFrom(quality), profile);
}

void QualityProfileTest::writesAProfileAsAQualityRecordThatReadsBackTheSame_data()
{
    QTest::addColumn<QualityProfile>("profile");
    QTest::addColumn<bool>("bestQuality");
    QTest::addColumn<bool>("upgradeEnabled");

    QTest::newRow("best") << QualityProfile::best << true << true;
    QTest::newRow("balanced") << QualityProfile::balanced << true << false;
    QTest::newRow("fast") << QualityProfile::fast << false << false;
}

void QualityProfileTest::writesAProfileAsAQualityRecordThatReadsBackTheSame()
{
    QFETCH(QualityProfile, profile);
    QFETCH(bool, bestQuality);
    QFETCH(bool, upgradeEnabled);

    const Quality quality = toQuality(profile);
    // Only the two flags vary between rows; the floor is always any and lossless-only is always
    // false.
    QCOMPARE(quality, (Quality { QualityFloor::any, false, bestQuality, upgradeEnabled }));
    // The record just written must read back as the profile it came from.
    QCOMPARE(qualityProfileFrom(quality), std::optional(profile));
}

MIVO_TEST_GUILESS(QualityProfileTest)
#include "tst_qualityprofile.moc"
