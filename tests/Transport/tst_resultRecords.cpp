/*
 * Checks the typed result records against their wire text: decoding, encoding back, refusing
 * malformed shapes and naming types. Each test row puts an expected value, or an empty one used
 * only as a type marker, into a QVariant through record. kAnyResultRecord then hands the held
 * value to a generic lambda, so each row runs with its own static type T. A value must decode
 * identically from the raw line, from a converted JSONValue and from an adopted one, and must
 * encode back to identical text. A malformed line must fail with the same message along both
 * JSONValue paths.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/ResultRecords.h"

#include <QtTest>

using namespace mivo;
using namespace mivo::test;

namespace {

// Lists the record types rows may place in the QVariant. The lambdas below take their T from the
// value withRecord passes to check, so any record type used in a row belongs in this list.
const auto kAnyResultRecord = [](const QVariant& variant, auto&& check) {
    withRecord<PreviewTracksResult, ConfigResult, ListPlaylistsResult, OrphansResult, DoctorCheck,
        DoctorResult, TestProxyResult, ProxyInfoResult, QList<PreviewTrackDTO>, QList<PlaylistDTO>>(
        variant, check);
};

// Album is std::nullopt and meta has no source, and the matching line lacks both keys. The round
// trip therefore also checks that absent optionals are left out when encoding.
const PreviewTrackDTO kPreviewRow { "pl#0", "Title", "Artist", std::nullopt, 245.5, ArtworkRef::none(),
    OnDisk::present, TrackMeta { QStringLiteral("mp3"), QStringLiteral("320"), std::nullopt } };
const char* const kPreviewRowLine
    = "{'id':'pl#0','title':'Title','artist':'Artist','durationSec':245.5,"
      "'artwork':{'kind':'none'},'onDisk':'present','meta':{'format':'mp3','bitrate':'320'}}";

// The std::nullopt fifth field is likewise absent from kPlaylistLine, and the track count 12 is
// written as an integer.
const PlaylistDTO kPlaylist { "p1", PlaylistSourceId::spotify, "Set", false, std::nullopt, 12,
    ArtworkRef::none() };
const char* const kPlaylistLine = "{'id':'p1','source':'spotify','name':'Set','isFolder':false,'trackCount':"
                                  "12,'artwork':{'kind':'none'}}";

// Why the result does not decode as T; empty when it does.
template <typename T> QString failureOf(const JSONValue& result)
{
    // Only DecodeError is caught, so any other exception escapes and fails the test on its own.
    try {
        decodeValue<T>(result);
    } catch (const DecodeError& error) {
        return QString::fromUtf8(error.what());
    }
    // An empty string means success, so two successful decodes also compare equal in
    // rejectsMalformed.
    return {};
}

} // namespace

class TestResultRecords : public QObject {
    Q_OBJECT

private slots:
    // Hand-written result lines decode to the value, also when they first pass
    // through a reply's free-form result (where every number is a double, or
    // which holds the parsed value as it came), and
    // the value encodes back to the same text.
    void roundTripsExactly_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("preview tracks") << jsonLine("{'tracks':[") + jsonLine(kPreviewRowLine) + "]}"
                                        << record(PreviewTracksResult { { kPreviewRow } });
        QTest::newRow("preview tracks, bare list")
            << "[" + jsonLine(kPreviewRowLine) + "]" << record(QList<PreviewTrackDTO> { kPreviewRow });
        QTest::newRow("playlists") << jsonLine("{'playlists':[") + jsonLine(kPlaylistLine) + "]}"
                                   << record(ListPlaylistsResult { { kPlaylist } });
        QTest::newRow("playlists, bare list")
            << "[" + jsonLine(kPlaylistLine) + "]" << record(QList<PlaylistDTO> { kPlaylist });
        QTest::newRow("playlists, none") << jsonLine("{'playlists':[]}") << record(ListPlaylistsResult {});
        QTest::newRow("orphans") << jsonLine(
            "{'paths':['/home/dj/Music/Imports/Old Song.mp3','/home/dj/Music/Imports/Ärger.flac']}")
                                 << record(OrphansResult { { "/home/dj/Music/Imports/Old Song.mp3",
                                        QStringLiteral("/home/dj/Music/Imports/Ärger.flac") } });
        QTest::newRow("doctor") << jsonLine(
            "{'checks':[{'id':'ffmpeg','title':'FFmpeg','status':'ok','detail':'found','fixable':false},"
            "{'id':'outputDir','status':'error'}]}")
                                << record(DoctorResult { { DoctorCheck { "ffmpeg", QStringLiteral("FFmpeg"),
                                                               "ok", QStringLiteral("found"), false },
                                       DoctorCheck { "outputDir", std::nullopt, "error" } } });
        QTest::newRow("proxy test, ok") << jsonLine("{'ok':true}") << record(TestProxyResult { true });
        QTest::newRow("proxy test, failed with detail")
            << jsonLine("{'ok':false,'detail':'handshake timed out'}")
            << record(TestProxyResult { false, QStringLiteral("handshake timed out") });
        QTest::newRow("proxy info") << jsonLine("{'ok':true,'nodeCount':12}")
                                    << record(ProxyInfoResult { true, 12 });
    }
    void roundTripsExactly()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, value);
        // The lambda body is instantiated for each listed type, and T is the held record's own
        // type.
        kAnyResultRecord(value, [&](const auto& expected) {
            using T = std::decay_t<decltype(expected)>;
            verifyDecodes(line, expected);
            // Stopping after a failed decode keeps the later checks from piling up more failures
            // with the same cause.
            if (QTest::currentTestFailed())
                return;
            // The converted path turns every number into a double, so ProxyInfoResult's nodeCount
            // 12 must still be accepted here as a whole count.
            QCOMPARE(decodeValue<T>(JSONValue::fromJson(parseJsonLine(line))), expected);
            QCOMPARE(decodeValue<T>(JSONValue::adopt(parseJsonLine(line))), expected);
            // Encoding must reproduce the original bytes, including key order and the absence of
            // unset optional keys.
            verifyEncodes(expected, line);
        });
    }

    // A result is read as its wrapper object first and as the bare value after
    // that fails; each shape must fail as the other.
    void rejectsMalformed_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("type");

        // Each record decodes from only its own shape. The wrapper type refuses a bare list, and
        // the list type refuses the wrapper object.
        QTest::newRow("bare list as wrapper")
            << "[" + jsonLine(kPreviewRowLine) + "]" << record(PreviewTracksResult {});
        QTest::newRow("wrapper as bare list")
            << jsonLine("{'tracks':[]}") << record(QList<PreviewTrackDTO> {});
        QTest::newRow("tracks null") << jsonLine("{'tracks':null}") << record(PreviewTracksResult {});
        QTest::newRow("null as preview tracks") << jsonLine("null") << record(PreviewTracksResult {});
        // One bad element fails the whole list; no partial result is returned.
        QTest::newRow("one malformed track fails all") << jsonLine("{'tracks':[") + jsonLine(kPreviewRowLine)
                + jsonLine(",{'id':'x'}]}") << record(PreviewTracksResult {});
        // A line shaped like the bare configuration, as the row name says, is refused when read as
        // the ConfigResult wrapper.
        QTest::newRow("bare configuration as wrapper")
            << jsonLine("{'sources':[]}") << record(ConfigResult {});
        QTest::newRow("orphan path as number") << jsonLine("{'paths':['/a',2]}") << record(OrphansResult {});
        QTest::newRow("doctor fixable as text")
            << jsonLine("{'checks':[{'id':'a','status':'ok','fixable':'yes'}]}") << record(DoctorResult {});
        // A check with id but no status fails, while the doctor row shows a check with only id and
        // status decoding.
        QTest::newRow("doctor check without status") << jsonLine("{'id':'a'}") << record(DoctorCheck {});
        QTest::newRow("proxy test without ok") << jsonLine("{'detail':'x'}") << record(TestProxyResult {});
        // nodeCount must be a whole number: 12.5 fails rather than being truncated to 12.
        QTest::newRow("proxy node count 12.5")
            << jsonLine("{'ok':true,'nodeCount':12.5}") << record(ProxyInfoResult {});
        QTest::newRow("proxy node count as text")
            << jsonLine("{'ok':true,'nodeCount':'12'}") << record(ProxyInfoResult {});
    }
    void rejectsMalformed()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, type);
        // The marker is an empty value whose only use is to supply the type T.
        kAnyResultRecord(type, [&](const auto& marker) {
            using T = std::decay_t<decltype(marker)>;
            verifyRejects<T>(line);
            // A result taken over from the parser fails for the same reason as a converted one.
            QCOMPARE(failureOf<T>(JSONValue::adopt(parseJsonLine(line))),
                failureOf<T>(JSONValue::fromJson(parseJsonLine(line))));
        });
    }

    // A result that is ignored is accepted whatever it holds, an absent one too.
    void emptyResultAcceptsAnything_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("number") << QByteArray("1");
        QTest::newRow("string") << QByteArray("\"done\"");
        QTest::newRow("array") << QByteArray("[1,[2]]");
        QTest::newRow("object") << jsonLine("{'ok':true}");
    }
    // EmptyResult decodes from raw parsed JSON as well as from a JSONValue, and in both cases it
    // ignores what it was given.
    void emptyResultAcceptsAnything()
    {
        QFETCH(QByteArray, line);
        QCOMPARE(decodeValue<EmptyResult>(parseJsonLine(line)), EmptyResult {});
        QCOMPARE(decodeValue<EmptyResult>(JSONValue::fromJson(parseJsonLine(line))), EmptyResult {});
    }

    void freeFormResultThatJsonCannotCarry()
    {
        // A JSONValue built in code can hold infinity, though no JSON line could. Decoding it into
        // the integral nodeCount must throw DecodeError rather than produce a count.
        const JSONValue result(JSONValue::Object { { "ok", true }, { "nodeCount", qInf() } });
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeValue<ProxyInfoResult>(result));
    }

    void typeNames()
    {
        // Records keep their own names and lists become Array<element>. QString is named String,
        // and SafeConfig::Quality appears without its enclosing scope.
        QCOMPARE(wireTypeName<PreviewTracksResult>(), "PreviewTracksResult");
        QCOMPARE(wireTypeName<QList<PreviewTrackDTO>>(), "Array<PreviewTrackDTO>");
        QCOMPARE(wireTypeName<SafeConfig::Quality>(), "Quality");
        QCOMPARE(wireTypeName<QList<QString>>(), "Array<String>");
    }
};

MIVO_TEST_GUILESS(TestResultRecords)
#include "tst_resultRecords.moc"
