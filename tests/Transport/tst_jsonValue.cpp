/*
 * Tests JSONValue, a tree of null, boolean, number, string, array and object values. Lines go
 * through parseJsonLine and then into JSONValue, either by fromJson or by adopt, and both paths
 * must give the same kind and the same value. Equality is checked in both directions: objects
 * compare without regard to key order, arrays compare by position, and a number never equals a
 * boolean or a string. Encoding with toJson and dumpJson must give fixed text that reads back to
 * the same tree, and a non-finite number makes toJson throw EncodeError.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/JSONValue.h"

#include <QtTest>

using namespace mivo;
using namespace mivo::test;

namespace {

// Every test decodes through this fromJson path, and decodesEveryKind compares it against adopt.
JSONValue parsed(const QByteArray& line)
{
    return JSONValue::fromJson(parseJsonLine(line));
}

} // namespace

class TestJSONValue : public QObject {
    Q_OBJECT

private slots:
    void decodesEveryKind_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<JSONValue>("expected");
        QTest::addColumn<JSONValue::Kind>("kind");

        // JSON has a single number type, so the integer 1 reads as the double 1.0 with kind
        // number.
        QTest::newRow("integer is a number") << QByteArray("1") << JSONValue(1.0) << JSONValue::Kind::number;
        // 18446744073709551615 is 2^64 − 1, which no double holds exactly; it reads as the nearest
        // double, 2^64, the same value the literal on the right rounds to.
        QTest::newRow("large integer") << QByteArray("18446744073709551615")
                                       << JSONValue(18446744073709551615.0) << JSONValue::Kind::number;
        QTest::newRow("negative fraction")
            << QByteArray("-0.25") << JSONValue(-0.25) << JSONValue::Kind::number;
        QTest::newRow("true is a bool") << QByteArray("true") << JSONValue(true) << JSONValue::Kind::boolean;
        // The quotes decide the kind, so "1" stays a string and never equals the number 1.
        QTest::newRow("quoted 1 is a string")
            << QByteArray("\"1\"") << JSONValue("1") << JSONValue::Kind::string;
        QTest::newRow("escapes") << QByteArray("\"a\\\"\\\\\\u00e9\\n\"")
                                 << JSONValue(QStringLiteral("a\"\\é\n")) << JSONValue::Kind::string;
        QTest::newRow("empty array") << QByteArray("[]") << JSONValue(JSONValue::Array {})
                                     << JSONValue::Kind::array;
        QTest::newRow("empty object")
            << QByteArray("{}") << JSONValue(JSONValue::Object {}) << JSONValue::Kind::object;
        QTest::newRow("null") << QByteArray("null") << JSONValue() << JSONValue::Kind::null;
        // Containers are mixed with scalars over two levels, so a decoder that only handled the
        // top level would not match.
        QTest::newRow("nested")
            << jsonLine("{'a':[1,{'b':null}],'c':false}")
            << JSONValue(JSONValue::Object {
                   { "a", JSONValue::Array { 1, JSONValue::Object { { "b", nullptr } } } }, { "c", false } })
            << JSONValue::Kind::object;
    }
    void decodesEveryKind()
    {
        QFETCH(QByteArray, line);
        QFETCH(JSONValue, expected);
        QFETCH(JSONValue::Kind, kind);
        const JSONValue value = parsed(line);
        QCOMPARE(value.kind(), kind);
        QCOMPARE(value, expected);
        // Taken over from the parser, it reads the same.
        const JSONValue adopted = JSONValue::adopt(parseJsonLine(line));
        QCOMPARE(adopted.kind(), kind);
        QCOMPARE(adopted, expected);
    }

    void equality_data()
    {
        QTest::addColumn<QByteArray>("lhs");
        QTest::addColumn<QByteArray>("rhs");
        QTest::addColumn<bool>("equal");

        QTest::newRow("objects in different order")
            << jsonLine("{'a':1,'b':[true,null]}") << jsonLine("{'b':[true,null],'a':1}") << true;
        QTest::newRow("object with an extra key")
            << jsonLine("{'a':1}") << jsonLine("{'a':1,'b':1}") << false;
        QTest::newRow("object with another value") << jsonLine("{'a':1}") << jsonLine("{'a':2}") << false;
        QTest::newRow("arrays in different order") << QByteArray("[1,2]") << QByteArray("[2,1]") << false;
        QTest::newRow("array prefix") << QByteArray("[1,2]") << QByteArray("[1,2,3]") << false;
        // A number never equals a boolean, even where the values line up as 1/true or 0/false.
        QTest::newRow("1 against true") << QByteArray("1") << QByteArray("true") << false;
        QTest::newRow("0 against false") << QByteArray("0") << QByteArray("false") << false;
        // 1 and 1.0 are the same double, so how a number is written does not affect equality.
        QTest::newRow("1 against 1.0") << QByteArray("1") << QByteArray("1.0") << true;
        QTest::newRow("1 against \"1\"") << QByteArray("1") << QByteArray("\"1\"") << false;
        QTest::newRow("null against null") << QByteArray("null") << QByteArray("null") << true;
        QTest::newRow("null against empty object") << QByteArray("null") << QByteArray("{}") << false;
        QTest::newRow("empty array against empty object") << QByteArray("[]") << QByteArray("{}") << false;
    }
    void equality()
    {
        QFETCH(QByteArray, lhs);
        QFETCH(QByteArray, rhs);
        QFETCH(bool, equal);
        // Each pair is compared both ways so that == stays symmetric; an object with an extra key
        // must differ whichever side holds it.
        QCOMPARE(parsed(lhs) == parsed(rhs), equal);
        QCOMPARE(parsed(rhs) == parsed(lhs), equal);
    }

    // A NaN equals nothing, itself included, also inside a container that is
    // shared between two copies.
    void nanEqualsNothing()
    {
        const JSONValue nan(qQNaN());
        QVERIFY(!(nan == nan));
        const JSONValue array(JSONValue::Array { 1, qQNaN() });
        // The copy may share its container with the original. Elements are still compared, so the
        // NaN inside makes the two unequal and identity gives no shortcut.
        const JSONValue copy = array;
        QVERIFY(!(array == copy));
        const JSONValue object(JSONValue::Object { { "x", qQNaN() } });
        QVERIFY(!(object == JSONValue(object)));
    }

    // Finite trees survive encoding and decoding; whole numbers are written
    // without a fraction.
    void roundTrip_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QByteArray>("line");

        // Whole doubles such as 2.0 and -7 are written without a fraction, while 0.1 keeps its
        // fraction.
        QTest::newRow("scalars") << JSONValue(JSONValue::Array { "s/t", 2.0, 0.1, -7, true, nullptr })
                                 << jsonLine("['s/t',2,0.1,-7,true,null]");
        // The tree lists 'b' first but the text has 'a' first, so keys are written sorted. 1.5e300
        // comes out in exponent form as 1.5e+300.
        QTest::newRow("nested object") << JSONValue(JSONValue::Object {
            { "b", JSONValue::Array {} }, { "a", JSONValue::Object { { "é", 1.5e300 } } } })
                                       << jsonLine("{'a':{'é':1.5e+300},'b':[]}");
        // 1e20 is whole but large, and it is written as 1e+20 rather than as 21 digits.
        QTest::newRow("large whole number") << JSONValue(1e20) << QByteArray("1e+20");
    }
    void roundTrip()
    {
        QFETCH(JSONValue, value);
        QFETCH(QByteArray, line);
        // The exact text is compared first, then decoded back, so both the formatting and the
        // loss-free round trip are pinned.
        const QByteArray encoded = dumpJson(toJson(value));
        QCOMPARE(encoded, line);
        QCOMPARE(parsed(encoded), value);
    }

    void encodingRefusesNonFiniteNumbers()
    {
        // JSON has no way to write infinity or NaN, so toJson throws, even when the number is
        // nested inside an object.
        QVERIFY_THROWS_EXCEPTION(EncodeError, toJson(JSONValue(qInf())));
        QVERIFY_THROWS_EXCEPTION(EncodeError, toJson(JSONValue(JSONValue::Object { { "a", qQNaN() } })));
    }

    void accessorsOfOtherCases()
    {
        // An accessor of another kind returns a default: an empty string, an empty array, null for
        // a missing key, and 0.0 for a non-number.
        const JSONValue number(3.5);
        QCOMPARE(number.toString(), QString());
        QVERIFY(number.toArray().isEmpty());
        QVERIFY(number.value("a").isNull());
        const JSONValue object(JSONValue::Object { { "a", "x" } });
        QCOMPARE(object.value("a").toString(), "x");
        QCOMPARE(object.toDouble(), 0.0);
    }
};

MIVO_TEST_GUILESS(TestJSONValue)
#include "tst_jsonValue.moc"
