/*
 * Checks the wire vocabulary of enums: text maps to a case only when it equals a raw value
 * exactly, raw values may differ from case names, and allCases lists cases in declared order.
 */
#include "TestSupport/TestMain.h"
#include "Transport/WireVocabulary.h"

#include <QtTest>

using namespace mivo;

class TestVocabulary : public QObject {
    Q_OBJECT

private slots:
    void parsingIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::newRow("low-confidence") << "low-confidence" << true;
        QTest::newRow("capitalised") << "Low-confidence" << false;
        // The case name lowConfidence is not the raw text.
        QTest::newRow("case name instead of raw") << "lowConfidence" << false;
        QTest::newRow("padded") << " ok" << false;
        QTest::newRow("empty") << "" << false;
    }
    void parsingIsExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        QCOMPARE(fromRawString<Finish>(text).has_value(), known);
    }

    void hyphenatedRawValues()
    {
        QCOMPARE(rawValue(QualityFloor::mp3_320), std::string_view("mp3-320"));
        QVERIFY(!fromRawValue<QualityFloor>("mp3_320"));
        // Not every raw value is hyphenated: this one uses underscores and maps to the case
        // spotifyAuthExpired.
        QCOMPARE(fromRawValue<EngineErrorCode>("spotify_auth_expired"), EngineErrorCode::spotifyAuthExpired);
        QVERIFY(!fromRawValue<Method>("GetConfig"));
    }

    void allCasesKeepDeclaredOrder()
    {
        // Being constexpr, the list is built at compile time, with soulseek first and youtube
        // fourth of four.
        constexpr auto sources = allCases<SourceId>();
        QCOMPARE(sources.size(), size_t(4));
        QCOMPARE(sources[0], SourceId::soulseek);
        QCOMPARE(sources[3], SourceId::youtube);
        QCOMPARE(allCases<Method>().size(), size_t(18));
        QCOMPARE(allCases<Phase>().back(), Phase::verifying);
    }
};

MIVO_TEST_GUILESS(TestVocabulary)
#include "tst_vocabulary.moc"
