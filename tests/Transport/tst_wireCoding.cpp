/*
 * Checks the JSON wire layer: typed decoding of single values under strict type rules, writing
 * doubles and text, reading one line with parseJsonLine and its variant parseJsonLineWithout,
 * which drops one top-level array or object member, and the wording of DecodeError messages. Each
 * data-driven slot pairs a _data table with a body that fetches one row at a time. A null expected
 * value marks a row that must be refused. Every rejection row runs through both readers, so they
 * are held to the same refusals with the same message.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/JsonText.h"
#include "Transport/SyncRecords.h"
#include "Transport/WireCoding.h"
#include "Transport/WireVocabulary.h"

#include <QtTest>

using namespace mivo;
using namespace mivo::test;

namespace {

// The decoded value as text, or nothing when decoding fails.
std::optional<QString> decodedText(const QString& type, const QByteArray& line)
{
    // parseJsonLine sits outside the try, so a line that fails to parse would throw out of
    // decodedText instead of giving nullopt. Every primitives row is well-formed JSON, so only
    // typed-decoding refusals reach the catch.
    const nlohmann::json json = parseJsonLine(line);
    try {
        if (type == u"Int")
            return QString::number(decodeValue<qint64>(json));
        if (type == u"Double")
            return QString::number(decodeValue<double>(json), 'g', 17);
        if (type == u"Bool")
            return decodeValue<bool>(json) ? QStringLiteral("true") : QStringLiteral("false");
        if (type == u"String")
            return decodeValue<QString>(json);
        if (type == u"Finish")
            return rawString(decodeValue<Finish>(json));
    } catch (const DecodeError&) {
        // Only DecodeError counts as a refusal; any other exception leaves the function and fails
        // the row.
        return std::nullopt;
    }
    // Reached only for a type name none of the branches handles, i.e. a mistyped data row; qFatal
    // stops the whole test binary.
    qFatal("unknown type");
}

QByteArray nested(int depth)
{
    // nested(3) gives "[[[]]]": depth opening brackets, then as many closing ones, so the argument
    // is exactly the array nesting depth.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// Each private slot is a QtTest function; a slot named X_data supplies the rows that slot X runs
// once each.
class TestWireCoding : public QObject {
    Q_OBJECT

private slots:
    // Strict where the JSON library is lenient: a boolean is not a number, an
    // integer rejects fractions and values outside 64 bits, a string field takes
    // only strings, a vocabulary only its exact raw values.
    void primitives_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected"); // null: rejected

        // A default-constructed QString is null, unlike an empty literal, and primitives tests
        // isNull, so an expected "" would still mean the value must decode.
        const QString rejected;
        QTest::newRow("Int 42") << "Int" << QByteArray("42") << "42";
        QTest::newRow("Int -7") << "Int" << QByteArray("-7") << "-7";
        // "1.0" and "1e2" are whole in value and so accepted as integers; only a real fraction
        // such as 1.5 is refused.
        QTest::newRow("Int 1.0") << "Int" << QByteArray("1.0") << "1";
        QTest::newRow("Int 1e2") << "Int" << QByteArray("1e2") << "100";
        // The two qint64 limits; the minimum's magnitude is one larger than the maximum's.
        QTest::newRow("Int max") << "Int" << QByteArray("9223372036854775807") << "9223372036854775807";
        QTest::newRow("Int min") << "Int" << QByteArray("-9223372036854775808") << "-9223372036854775808";
        QTest::newRow("Int 1.5") << "Int" << QByteArray("1.5") << rejected;
        // One past either limit, the unsigned 64-bit maximum and 1e19 (above 9223372036854775807)
        // all fall outside qint64.
        QTest::newRow("Int max + 1") << "Int" << QByteArray("9223372036854775808") << rejected;
        QTest::newRow("Int unsigned max") << "Int" << QByteArray("18446744073709551615") << rejected;
        QTest::newRow("Int min - 1") << "Int" << QByteArray("-9223372036854775809") << rejected;
        QTest::newRow("Int 1e19") << "Int" << QByteArray("1e19") << rejected;
        QTest::newRow("Int true") << "Int" << QByteArray("true") << rejected;
        QTest::newRow("Int as text") << "Int" << QByteArray("\"1\"") << rejected;
        QTest::newRow("Int null") << "Int" << QByteArray("null") << rejected;

        QTest::newRow("Double integer") << "Double" << QByteArray("3") << "3";
        QTest::newRow("Double fraction") << "Double" << QByteArray("2.5") << "2.5";
        // A number too large for Int still decodes as Double, rounded to the nearest representable
        // value.
        QTest::newRow("Double above Int")
            << "Double" << QByteArray("18446744073709551615") << "1.8446744073709552e+19";
        QTest::newRow("Double true") << "Double" << QByteArray("true") << rejected;
        QTest::newRow("Double as text") << "Double" << QByteArray("\"2.5\"") << rejected;

        QTest::newRow("Bool true") << "Bool" << QByteArray("true") << "true";
        QTest::newRow("Bool false") << "Bool" << QByteArray("false") << "false";
        QTest::newRow("Bool 1") << "Bool" << QByteArray("1") << rejected;
        QTest::newRow("Bool 0") << "Bool" << QByteArray("0") << rejected;
        QTest::newRow("Bool as text") << "Bool" << QByteArray("\"true\"") << rejected;

        QTest::newRow("String") << "String" << QByteArray("\"x\"") << "x";
        QTest::newRow("String with NUL escape")
            << "String" << QByteArray("\"a\\u0000b\"") << QString::fromUtf8("a\0b", 3);
        QTest::newRow("String 1") << "String" << QByteArray("1") << rejected;
        QTest::newRow("String null") << "String" << QByteArray("null") << rejected;
        // A one-element array is not unwrapped to its element.
        QTest::newRow("String in array") << "String" << QByteArray("[\"x\"]") << rejected;

        QTest::newRow("vocabulary raw value")
            << "Finish" << QByteArray("\"low-confidence\"") << "low-confidence";
        QTest::newRow("vocabulary capitalised") << "Finish" << QByteArray("\"Low-confidence\"") << rejected;
        QTest::newRow("vocabulary case name") << "Finish" << QByteArray("\"lowConfidence\"") << rejected;
        QTest::newRow("vocabulary padded") << "Finish" << QByteArray("\" ok\"") << rejected;
        QTest::newRow("vocabulary number") << "Finish" << QByteArray("0") << rejected;
    }
    void primitives()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        const std::optional<QString> decoded = decodedText(type, line);
        // Decoding must succeed exactly when the expected value is not null, in both directions;
        // the text is compared only once it decoded.
        QCOMPARE(decoded.has_value(), !expected.isNull());
        if (decoded)
            QCOMPARE(*decoded, expected);
    }

    // Numbers are written without a fraction when whole and exact, and never
    // when they are not finite.
    void numberEncoding_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole") << 2.0 << QByteArray("2");
        // The sign of negative zero is not written.
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("fraction") << 0.1 << QByteArray("0.1");
        // 9007199254740992 is 2^53, up to which every integer is exact in a double; it is still
        // written whole.
        QTest::newRow("2^53") << 9007199254740992.0 << QByteArray("9007199254740992");
        // 18014398509481984 is 2^54, a whole double, yet past 2^53 the expected text switches to
        // exponent form.
        QTest::newRow("above 2^53") << 18014398509481984.0 << QByteArray("1.8014398509481984e+16");
        QTest::newRow("huge") << 1e300 << QByteArray("1e+300");
        // A null QByteArray in the text column means encoding must throw EncodeError rather than
        // produce text.
        QTest::newRow("nan") << qQNaN() << QByteArray();
        QTest::newRow("infinity") << -qInf() << QByteArray();
    }
    void numberEncoding()
    {
        QFETCH(double, number);
        QFETCH(QByteArray, text);
        if (text.isNull()) {
            QVERIFY_THROWS_EXCEPTION(EncodeError, encodeValue(number));
            return;
        }
        // The written text is parsed back, so each accepted row also proves the number
        // round-trips.
        const QByteArray encoded = dumpJson(encodeValue(number));
        QCOMPARE(encoded, text);
        QCOMPARE(decodeValue<double>(parseJsonLine(encoded)), number);
    }

    void dumpWritesTextAsIs()
    {
        // ordered_json keeps insertion order, which fixes the member order in the expected text.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["path"] = encodeValue(QStringLiteral("/home/dj/Ärger/a.mp3"));
        object["quote"] = encodeValue(QStringLiteral("say \"hi\"\n"));
        object["control"] = encodeValue(QString(QChar(1)));
        // Non-ASCII characters go out as raw UTF-8 bytes, while quote, newline and the U+0001
        // control character are escaped.
        QCOMPARE(dumpJson(object),
            QByteArray("{\"path\":\"/home/dj/\xc3\x84rger/a.mp3\",\"quote\":\"say \\\"hi\\\"\\n\","
                       "\"control\":\"\\u0001\"}"));
    }

    void parseAcceptsOneValue_data()
    {
        QTest::addColumn<QByteArray>("line");
        // White space before and after the value, carriage return included, is accepted.
        QTest::newRow("surrounding white space") << QByteArray(" \t{\"a\":1}\r\n");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{}");
        // Exactly kMaxJsonNestingDepth levels parse; one more level is refused in parseRejects.
        QTest::newRow("nesting at the limit") << nested(kMaxJsonNestingDepth);
        // Brackets inside a string literal do not count towards nesting, even 5000 of them.
        QTest::newRow("brackets inside a string") << "[\"" + QByteArray(5000, '[') + "\"]";
        // The escaped quote does not end the string, so the 600 braces after it are still text.
        QTest::newRow("escaped quote before brackets") << "[\"\\\"" + QByteArray(600, '{') + "\"]";
    }
    void parseAcceptsOneValue()
    {
        QFETCH(QByteArray, line);
        try {
            const nlohmann::json whole = parseJsonLine(line);
            // leftOut starts true, so the check after the call passes only if parseJsonLineWithout
            // clears it. In the white-space row "a" holds a plain number, which is kept.
            bool leftOut = true;
            // With nothing left out, the result must equal the whole parse.
            QCOMPARE(parseJsonLineWithout(line, "a", leftOut), whole);
            QVERIFY(!leftOut);
        } catch (const DecodeError& error) {
            // A refusal here fails the row with the parser's own message.
            QFAIL(error.what());
        }
    }

    // A line read without the array or object of one top-level key: the rest
    // is as the whole parse gives it (repeated keys included: the last wins).
    void parseLeavesOutOneValue_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("leftOut");
        // Whether the value is found in the text alone, without the library
        // walking it.
        QTest::addColumn<bool>("direct");

        QTest::newRow("an object") << jsonLine("{'id':'r','result':{'tracks':[1,{'a':[]}]},'ok':true}")
                                   << jsonLine("{'id':'r','ok':true}") << true << true;
        // The inner 'result' under 'x' stays, because only a top-level member is dropped.
        QTest::newRow("a list") << jsonLine("{'result':[[{}],2],'x':{'result':[1]}}")
                                << jsonLine("{'x':{'result':[1]}}") << true << true;
        // The rest is written in another key order; nlohmann::json stores objects in a sorted map,
        // so comparison ignores order.
        QTest::newRow("a plain value is kept") << jsonLine("{'result':'text','n':null}")
                                               << jsonLine("{'n':null,'result':'text'}") << false << false;
        QTest::newRow("null is kept")
            << jsonLine("{'result':null}") << jsonLine("{'result':null}") << false << false;
        QTest::newRow("only at the top")
            << jsonLine("{'data':{'result':{'a':1}},'list':[{'result':[]}]}")
            << jsonLine("{'data':{'result':{'a':1}},'list':[{'result':[]}]}") << false << false;
        // The message text contains the key's name in quotes, so a plain text search would be
        // misled; the real member after it is still found directly.
        QTest::newRow("a key named like it inside a string")
            << jsonLine("{'message':'\\u0027result\\u0027: {}','result':{}}")
            << jsonLine("{'message':'\\u0027result\\u0027: {}'}") << true << true;
        // With a repeated key the last one wins, so 5 survives. The member counts as left out, but
        // memberSpan does not find it directly.
        QTest::newRow("a plain value after the object wins")
            << jsonLine("{'result':{'a':1},'result':5}") << jsonLine("{'result':5}") << true << false;
        // Here the object comes last, so it is dropped, and the earlier 5, which the whole parse
        // also discards, leaves nothing behind.
        QTest::newRow("an object after a plain value")
            << jsonLine("{'result':5,'result':{'a':1}}") << jsonLine("{}") << true << false;
        QTest::newRow("a list at the top")
            << jsonLine("[{'result':{}}]") << jsonLine("[{'result':{}}]") << false << false;
        // A key written with an escape still matches once unescaped, but only the library's walk
        // finds it, not memberSpan.
        QTest::newRow("the key written with an escape")
            << jsonLine("{'res\\u0075lt':[1],'ok':true}") << jsonLine("{'ok':true}") << true << false;
        QTest::newRow("a list and nothing after it")
            << jsonLine("{'ok':true,'res\\u0075lt':[{}]}") << jsonLine("{'ok':true}") << true << false;
        QTest::newRow("escapes and characters beyond the basic plane") << jsonLine(
            "{'result':['\\ud83c\\udfb5 \\u00e9\\n\\/\\\\\\b', '\xc3\xa9 \xf0\x9d\x84\x9e \x7f'],"
            "'id':'\\u00e9'}") << jsonLine("{'id':'\\u00e9'}") << true << true;
        // Includes an integer far beyond 64 bits and the three literal words inside the dropped
        // value.
        QTest::newRow("numbers in every form") << jsonLine(
            "{'result':[0,-0,1.5e3,-2E-2,1e+2,123456789012345678901234567890,true,false,null],'ok':true}")
                                               << jsonLine("{'ok':true}") << true << true;
        QTest::newRow("white space everywhere")
            << QByteArray(" {\r\n\"result\" :\t[ 1 , { } ] , \"ok\" : true } ") << jsonLine("{'ok':true}")
            << true << true;
    }
    void parseLeavesOutOneValue()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, rest);
        QFETCH(bool, leftOut);
        QFETCH(bool, direct);
        // The flag starts opposite to the expected value, so the comparison below passes only if
        // the function writes it.
        bool wasLeftOut = !leftOut;
        QCOMPARE(parseJsonLineWithout(line, "result", wasLeftOut), parseJsonLine(rest));
        QCOMPARE(wasLeftOut, leftOut);
        // memberSpan must find the member on its own exactly when the direct column says so.
        QCOMPARE(JsonText::memberSpan(line, "result").has_value(), direct);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("reason"); // part of the reason

        QTest::newRow("empty") << QByteArray() << QByteArray("empty");
        // White space alone counts as empty, not as a parse error.
        QTest::newRow("white space") << QByteArray(" \r\n") << QByteArray("empty");
        QTest::newRow("nesting beyond the limit")
            << nested(kMaxJsonNestingDepth + 1) << QByteArray("nesting");
        // 200000 opening brackets with no closers are refused for nesting, not for being cut
        // short.
        QTest::newRow("open nesting far beyond") << QByteArray(200000, '[') << QByteArray("nesting");
        QTest::newRow("truncated") << QByteArray("{\"id\":\"r1\",\"ok\":tr") << QByteArray("parse error");
        // 1e400 lies beyond the largest finite double.
        QTest::newRow("number beyond double") << QByteArray("{\"a\":1e400}") << QByteArray("overflow");
        QTest::newRow("trailing text") << QByteArray("{} x") << QByteArray("parse error");
        QTest::newRow("invalid UTF-8") << QByteArray("\"\xff\"") << QByteArray("UTF-8");
        // The same inside a value that would be left out: refused all the same.
        const auto inResult = [](const char* name, const QByteArray& value, const char* reason) {
            QTest::newRow(name) << "{\"id\":\"r1\",\"result\":[" + value + "],\"ok\":true}"
                                << QByteArray(reason);
        };
        inResult("inside: an overlong UTF-8 sequence", "\"\xc0\x80\"", "UTF-8");
        inResult("inside: a surrogate in UTF-8", "\"\xed\xa0\x80\"", "UTF-8");
        inResult("inside: a sequence cut short", "\"\xe2\x82\"", "UTF-8");
        inResult("inside: beyond U+10FFFF", "\"\xf4\x90\x80\x80\"", "UTF-8");
        inResult("inside: a low surrogate alone", "\"\\udc00\"", "surrogate");
        inResult("inside: a high surrogate alone", "\"\\ud800x\"", "surrogate");
        inResult("inside: a control character", "\"a\x01\"", "control character");
        inResult("inside: an unknown escape", "\"\\x\"", "backslash");
        inResult("inside: a leading zero", "01", "parse error");
        inResult("inside: a point without digits", "1.", "parse error");
        inResult("inside: an exponent without digits", "1e", "parse error");
        inResult("inside: a lone minus", "-", "parse error");
        inResult("inside: a number beyond double", "-1e400", "overflow");
        inResult("inside: a trailing comma", "1,", "parse error");
        inResult("inside: a misspelt word", "nul", "parse error");
        // Inside the wrapper the object and the array add two levels, so this row is nested two
        // past the limit.
        inResult("inside: nesting beyond the limit", nested(kMaxJsonNestingDepth), "nesting");
        // Faults after the dropped member are refused too.
        QTest::newRow("after it: trailing text")
            << QByteArray("{\"result\":[1]} x") << QByteArray("parse error");
        QTest::newRow("after it: cut short") << QByteArray("{\"result\":[1],") << QByteArray("parse error");
    }
    void parseRejects()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, reason);
        try {
            parseJsonLine(line);
            QFAIL("parsed");
        } catch (const DecodeError& error) {
            // The reason need only be part of the message; on failure the full message is printed.
            QVERIFY2(QByteArray(error.what()).contains(reason), error.what());
            // Leaving a value out changes nothing of the refusal.
            try {
                bool leftOut = false;
                parseJsonLineWithout(line, "result", leftOut);
                QFAIL("parsed without a value");
            } catch (const DecodeError& without) {
                // Both readers must give the same message byte for byte, not just both refuse.
                QCOMPARE(QByteArray(without.what()), QByteArray(error.what()));
            }
        }
    }

    // A failure inside nested records names the way to it.
    void failurePaths_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("element of a list")
            << jsonLine("[{'source':'apple','id':'a'},{'source':'apple','id':3}]")
            << QByteArray("at [1].id: expected a string, found a number");
        QTest::newRow("vocabulary in a list")
            << jsonLine("[{'source':'apple','id':'a'},{'source':'tidal','id':'b'}]")
            << QByteArray("at [1].source: \"tidal\" is not a PlaylistSourceId value");
        QTest::newRow("not an object")
            << jsonLine("[null]") << QByteArray("at [0]: expected an object, found null");
    }
    void failurePaths()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, message);
        try {
            // The rows are decoded as a list of PlaylistSelection, so paths start with the list
            // index.
            decodeValue<QList<PlaylistSelection>>(parseJsonLine(line));
            QFAIL("decoded");
        } catch (const DecodeError& error) {
            // The whole message is compared, path prefix included.
            QCOMPARE(QByteArray(error.what()), message);
        }
    }
};

MIVO_TEST_GUILESS(TestWireCoding)
#include "tst_wireCoding.moc"
