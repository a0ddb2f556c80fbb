/*
 * Checks that a reply line's result reads the same two ways: parsed whole into a JSON tree by
 * Response::decode, or found in the raw line with JSONValue::unparsedMember and decoded from
 * there. The StreamedRecords and JsonText readers, which take preview tracks straight from the
 * text, are checked against the same lines. For each line the data table says whether the result
 * sits under a tracks key, whether StreamedRecords reads it, and whether JsonText reads it too.
 * Any reader that succeeds must give the tree's tracks. A second table lists broken lines that
 * both readers must refuse.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/HelperClienting.h"
#include "Transport/JsonText.h"
#include "Transport/StreamedRecords.h"

#include <QtTest>

using namespace mivo;
using namespace mivo::test;

namespace {

// A reply line around a result written with single quotes.
QByteArray replyLine(const char* result)
{
    // The result goes through jsonLine on its own and is placed after the wrapper's result key,
    // with the reply's closing brace appended raw.
    return jsonLine("{'id':'r1','ok':true,'result':") + jsonLine(result) + "}";
}

// The smallest record the rows use: every required field and neither optional one (album, meta).
// Rows splice it in to build lists.
const char* const kRow = "{'id':'a','title':'T','artist':'A','durationSec':300,'artwork':{'kind':'none'},"
                         "'onDisk':'missing'}";

// The result as decodeResult<T> reads it: the value, or the failure text.
template <typename T> std::pair<std::optional<T>, QString> decoded(const std::optional<JSONValue>& result)
{
    // Only HelperError becomes its user text, so two failures compare equal only when their
    // messages match; any other exception escapes and fails the test.
    try {
        return { HelperClienting::decodeResult<T>(result), QString() };
    } catch (const HelperError& error) {
        return { std::nullopt, error.userText() };
    }
}

} // namespace

class TestStreamedRecords : public QObject {
    Q_OBJECT

private slots:
    // A result left in its line reads exactly as the same result parsed into a
    // tree: the same records, or the same failure. The rows the reader takes
    // straight from the text are the usual replies; everything unusual is left
    // to the tree decoder, which then has the last word.
    void readsAsTheTreeDoes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("streamed");
        // Read by the text reader alone, without building any JSON: the usual rows.
        QTest::addColumn<bool>("direct");

        // Rows the text reader leaves to the others.
        const QSet<QByteArray> indirect { "every artwork kind",
            "a key repeated inside a record: the last wins" };
        // The direct column is derived: JsonText must read a row only when StreamedRecords does
        // and its name is not in indirect, so "every artwork kind" gets streamed true but direct
        // false.
        const auto row = [&indirect](const char* name, const QByteArray& line, bool wrapped, bool streamed) {
            QTest::newRow(name) << line << wrapped << streamed << (streamed && !indirect.contains(name));
        };
        row("every field",
            replyLine("{'tracks':[{'id':'spotify:x#0','title':'Neon Orbit','artist':'Sól & Máni','album':'Nights',"
                  "'durationSec':458.89,'artwork':{'kind':'url','url':'https://a.invalid/t.jpg'},"
                  "'onDisk':'present','meta':{'format':'MP3','bitrate':'320','source':'soulseek'}}]}"),
            true, true);
        row("optional fields absent", replyLine("{'tracks':[" + QByteArray(kRow) + "]}"), true, true);
        row("optional fields null",
            replyLine("{'tracks':[{'id':'a','title':'T','artist':'A','album':null,'durationSec':1,"
                  "'artwork':{'kind':'none'},'onDisk':'missing','meta':null}]}"),
            true, true);
        row("every artwork kind",
            replyLine("{'tracks':[{'id':'a','title':'T','artist':'A','durationSec':1,'onDisk':'missing',"
                  "'artwork':{'kind':'appleMusic','persistentID':'0A1B'}},"
                  "{'id':'b','title':'T','artist':'A','durationSec':1,'onDisk':'missing',"
                  "'artwork':{'kind':'mosaic','trackIds':['x','y']}},"
                  "{'id':'c','title':'T','artist':'A','durationSec':1,'onDisk':'missing',"
                  "'artwork':{'kind':'hologram'}}]}"),
            true, true);
        // Negative zero, an exponent, an integer above the signed 64-bit range and a negative
        // value, which the text readers must convert exactly as the tree does.
        row("numbers in every form",
            replyLine("{'tracks':[{'id':'a','title':'T','artist':'A','durationSec':-0.0,'artwork':{'kind':'none'},"
                  "'onDisk':'missing'},{'id':'b','title':'T','artist':'A','durationSec':3e2,"
                  "'artwork':{'kind':'none'},'onDisk':'missing'},{'id':'c','title':'T','artist':'A',"
                  "'durationSec':18446744073709551615,'artwork':{'kind':'none'},'onDisk':'missing'},"
                  "{'id':'d','title':'T','artist':'A','durationSec':-7,'artwork':{'kind':'none'},"
                  "'onDisk':'missing'}]}"),
            true, true);
        // An escaped backslash and newline, a surrogate pair for a character beyond the basic
        // plane, and escaped quote characters.
        row("escapes and characters beyond the basic plane",
            replyLine("{'tracks':[{'id':'a\\\\b','title':'\\u00e9 \\ud83c\\udfb5 \\u0027q\\u0027','artist':'\\n',"
                  "'durationSec':1,'artwork':{'kind':'none'},'onDisk':'missing'}]}"),
            true, true);
        // Unknown keys hold nested lists, objects and nulls, including a tracks key inside page,
        // so a reader must skip whole values and take tracks only at the top of the result.
        row("unknown keys anywhere",
            replyLine("{'page':{'tracks':[1]},'tracks':[{'id':'a','title':'T','artist':'A','durationSec':1,"
                  "'artwork':{'kind':'none','extra':[{}]},'onDisk':'missing','bpm':[1,[2,{'x':null}]]}],"
                  "'next':null}"),
            true, true);
        row("a key repeated inside a record: the last wins",
            replyLine("{'tracks':[{'id':'first','title':'T','artist':'A','durationSec':1,'artwork':{'kind':'none'},"
                  "'onDisk':'missing','id':'second'}]}"),
            true, true);
        row("no tracks", replyLine("{'tracks':[]}"), true, true);
        // Decoy result and tracks keys sit before and after the real ones at other depths; only
        // the top-level result counts.
        row("keys around the result",
            jsonLine("{'before':{'result':[]},'id':'r1','result':{'tracks':[") + jsonLine(kRow)
                + jsonLine("]},'ok':true,'after':[{'tracks':[]}]}"),
            true, true);
        // Unwrapped: the result is itself the list of records, read with no tracks key.
        row("bare list", replyLine("[" + QByteArray(kRow) + "," + kRow + "]"), false, true);

        // From here on StreamedRecords returns nothing, yet the text and tree decodes must still
        // succeed or fail alike.
        row("a record without its id",
            replyLine("{'tracks':[" + QByteArray(kRow) + ",{'title':'T','artist':'A','durationSec':1,"
                  "'artwork':{'kind':'none'},'onDisk':'missing'}]}"),
            true, false);
        row("an unknown on-disk state",
            replyLine("{'tracks':[{'id':'a','title':'T','artist':'A','durationSec':1,'artwork':{'kind':'none'},"
                  "'onDisk':'maybe'}]}"),
            true, false);
        row("an element that is no record", replyLine("{'tracks':[" + QByteArray(kRow) + ",7]}"), true, false);
        row("tracks that are no list", replyLine("{'tracks':{'a':1}}"), true, false);
        row("no tracks key", replyLine("{'items':[]}"), true, false);
        // StreamedRecords returns nothing for a repeated tracks key, while the tree keeps the
        // last, empty list.
        row("tracks twice: the last wins",
            replyLine("{'tracks':[" + QByteArray(kRow) + "],'tracks':[]}"), true, false);
        // A wrapped read of a list result, then an unwrapped read of an object result: the shape
        // each reader expects is not the one given.
        row("a result that is a list", replyLine("[" + QByteArray(kRow) + "]"), true, false);
        row("a bare list that is an object", replyLine("{'tracks':[]}"), false, false);
        // Here the repeated key is result itself, so unparsedMember must pick the same last result
        // that the tree keeps.
        row("result twice: the last wins",
            jsonLine("{'id':'r1','ok':true,'result':{'tracks':[]},'result':{'tracks':[") + jsonLine(kRow)
                + jsonLine("]}}"),
            true, false);
    }
    void readsAsTheTreeDoes()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, wrapped);
        QFETCH(bool, streamed);
        QFETCH(bool, direct);

        // The reference: the whole line parsed into a tree, from which the reply's result is
        // taken.
        const std::optional<JSONValue> tree = Response::decode(line).result;
        // The same result found in the raw line by its key and decoded on its own.
        const std::optional<JSONValue> text = JSONValue::unparsedMember(line, "result");
        if (wrapped) {
            // Both decodes must give the same value or the same failure text before the streaming
            // readers are checked.
            const auto [value, failure] = decoded<PreviewTracksResult>(text);
            const auto [expectedValue, expectedFailure] = decoded<PreviewTracksResult>(tree);
            QCOMPARE(failure, expectedFailure);
            QVERIFY(value == expectedValue);
            QCOMPARE(StreamedRecords::read<PreviewTrackDTO>(line, "result", "tracks").has_value(), streamed);
            // This text shadows the outer one: it is JsonText's list of tracks, which must equal
            // the tree's tracks whenever it exists.
            const auto text = JsonText::readPreviewTracks(line, "result", "tracks");
            QCOMPARE(text.has_value(), direct);
            if (text)
                QVERIFY(expectedValue && *text == expectedValue->tracks);
        } else {
            const auto [value, failure] = decoded<QList<PreviewTrackDTO>>(text);
            const auto [expectedValue, expectedFailure] = decoded<QList<PreviewTrackDTO>>(tree);
            QCOMPARE(failure, expectedFailure);
            QVERIFY(value == expectedValue);
            QCOMPARE(StreamedRecords::read<PreviewTrackDTO>(line, "result").has_value(), streamed);
            const auto text = JsonText::readPreviewTracks(line, "result");
            QCOMPARE(text.has_value(), direct);
            if (text)
                QVERIFY(expectedValue && *text == *expectedValue);
        }
        // Whatever is left to the tree decoder still reads as a value.
        QCOMPARE(text->toObject(), tree->toObject());
        QCOMPARE(text->toArray(), tree->toArray());
    }

    // Text that is no reply of the expected shape is never read: cut short,
    // followed by more, a bare value, nested too deep.
    void refusesWhatDoesNotParse_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray whole = replyLine("{'tracks':[" + QByteArray(kRow) + "]}");
        // Drops the last three bytes, the reply's closing brace among them.
        QTest::newRow("cut short") << whole.left(whole.size() - 3);
        QTest::newRow("followed by more") << whole + " {}";
        // The whole reply is wrapped in a list, so there is no top-level result key.
        QTest::newRow("a list at the top") << "[" + whole + "]";
        // A JSON string that merely spells the key name.
        QTest::newRow("a bare value") << QByteArray("\"result\"");
        QTest::newRow("empty") << QByteArray();
        // Valid otherwise, but an unknown key in the record holds 600 nested lists.
        QTest::newRow("too deep inside a record")
            << replyLine("{'tracks':[{'id':'a','title':'T','artist':'A','durationSec':1,'artwork':{'kind':'none'},"
                     "'onDisk':'missing','x':")
                + QByteArray(600, '[') + QByteArray(600, ']') + "}]}}";
    }
    void refusesWhatDoesNotParse()
    {
        QFETCH(QByteArray, line);
        // Both readers must return no value at all for each of these lines.
        QVERIFY(!StreamedRecords::read<PreviewTrackDTO>(line, "result", "tracks"));
        QVERIFY(!JsonText::readPreviewTracks(line, "result", "tracks"));
    }
};

MIVO_TEST_GUILESS(TestStreamedRecords)
#include "tst_streamedRecords.moc"
