/*
 * Tests the wire records of playlists: artwork references, playlists, tracks, preview rows,
 * download candidates and track metadata. Each data row wraps a record in a QVariant.
 * kAnyPlaylistRecord recovers its concrete type through withRecord and hands it to a generic
 * lambda, which runs the shared check verifyRoundTrip, verifyDecodes or verifyRejects for that
 * type. Round-trip rows pin the exact canonical text, lenient rows pin what decoding tolerates,
 * and malformed rows must fail as a whole. Artwork addresses are also checked for stability under
 * decode, encode and decode, and ArtworkAddressReader must match ArtworkRef::fromAddress one
 * address at a time.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/PlaylistRecords.h"

#include <QtTest>

using namespace mivo;
using namespace mivo::test;

namespace {

// Gives withRecord the variant and the list of record types it may hold. check receives the record
// as its concrete type, so a record type left out of this list could not be used in any row.
const auto kAnyPlaylistRecord = [](const QVariant& variant, auto&& check) {
    withRecord<ArtworkRef, PlaylistDTO, TrackDTO, PreviewTrackDTO, CandidateDTO, TrackMeta>(variant, check);
};

// Builds a url artwork from a UTF-8 literal so the rows can be written as plain addresses.
ArtworkRef urlArtwork(const char* url)
{
    return ArtworkRef::url(QUrl(QString::fromUtf8(url)));
}

} // namespace

class TestPlaylistRecords : public QObject {
    Q_OBJECT

private slots:
    // Lines written by hand in the helper's format decode to the value, and the
    // value encodes back to exactly the same text: keys in declared order,
    // "kind" first, empty optionals left out.
    void roundTripsExactly_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("artwork url") << jsonLine("{'kind':'url','url':'https://img.example.com/a/b.jpg'}")
                                     << record(urlArtwork("https://img.example.com/a/b.jpg"));
        // The percent escapes and the query are written back exactly, neither decoded nor escaped
        // again.
        QTest::newRow("artwork url percent-encoded")
            << jsonLine("{'kind':'url','url':'https://img.example.com/cover%20art.jpg?size=600&q=1'}")
            << record(urlArtwork("https://img.example.com/cover%20art.jpg?size=600&q=1"));
        QTest::newRow("artwork appleMusic")
            << jsonLine("{'kind':'appleMusic','persistentID':'1A2B3C4D5E6F7081'}")
            << record(ArtworkRef::appleMusic("1A2B3C4D5E6F7081"));
        // Mosaic ids keep their order in the array.
        QTest::newRow("artwork mosaic") << jsonLine("{'kind':'mosaic','trackIds':['A1','B2','C3','D4']}")
                                        << record(ArtworkRef::mosaic({ "A1", "B2", "C3", "D4" }));
        QTest::newRow("artwork none") << jsonLine("{'kind':'none'}") << record(ArtworkRef::none());

        // The optional keys sit in declared order between the required ones: parentId and
        // trackCount after isFolder and before artwork.
        QTest::newRow("playlist, every key")
            << jsonLine("{'id':'pl.u-8aAVZ','source':'apple','name':'Warm-up / Deep','isFolder':false,"
                        "'parentId':'folder-1','trackCount':42,"
                        "'artwork':{'kind':'url','url':'https://img.example.com/x.jpg'}}")
            << record(PlaylistDTO { "pl.u-8aAVZ", PlaylistSourceId::apple, "Warm-up / Deep", false,
                   QStringLiteral("folder-1"), 42, urlArtwork("https://img.example.com/x.jpg") });
        // With both optionals empty, their keys are left out of the text rather than written as
        // null.
        QTest::newRow("playlist without parentId and trackCount")
            << jsonLine("{'id':'37i9dQ','source':'spotify','name':'Peak Time','isFolder':true,"
                        "'artwork':{'kind':'none'}}")
            << record(PlaylistDTO { "37i9dQ", PlaylistSourceId::spotify, "Peak Time", true, std::nullopt,
                   std::nullopt, ArtworkRef::none() });

        QTest::newRow("track, every key")
            << jsonLine("{'id':'spotify:demo#3','title':'Nightcall','artist':'Artist A','album':'Album B',"
                        "'durationSec':637.5,'artwork':{'kind':'appleMusic','persistentID':'ABCDEF'}}")
            << record(TrackDTO { "spotify:demo#3", "Nightcall", "Artist A", QStringLiteral("Album B"), 637.5,
                   ArtworkRef::appleMusic("ABCDEF") });
        // A whole duration of 200 is written without a fraction, and text outside ASCII passes
        // through unchanged.
        QTest::newRow("track without album, whole seconds") << jsonLine(
            "{'id':'p#0','title':'Ünïcödé ✓','artist':'A','durationSec':200,'artwork':{'kind':'none'}}")
                                                            << record(TrackDTO { "p#0",
                                                                   QStringLiteral("Ünïcödé ✓"), "A",
                                                                   std::nullopt, 200, ArtworkRef::none() });

        // A preview row is a track plus onDisk and an optional meta object, written after artwork.
        // An empty mosaic still writes its empty trackIds array.
        QTest::newRow("preview row with meta")
            << jsonLine("{'id':'p#1','title':'T','artist':'A','album':'B','durationSec':181.2,"
                        "'artwork':{'kind':'mosaic','trackIds':[]},'onDisk':'present',"
                        "'meta':{'format':'flac','bitrate':'1411 kbps','source':'soulseek'}}")
            << record(PreviewTrackDTO { "p#1", "T", "A", QStringLiteral("B"), 181.2, ArtworkRef::mosaic({}),
                   OnDisk::present,
                   TrackMeta {
                       QStringLiteral("flac"), QStringLiteral("1411 kbps"), QStringLiteral("soulseek") } });
        QTest::newRow("preview row without meta")
            << jsonLine("{'id':'p#2','title':'T','artist':'A','durationSec':0.25,"
                        "'artwork':{'kind':'none'},'onDisk':'missing'}")
            << record(PreviewTrackDTO {
                   "p#2", "T", "A", std::nullopt, 0.25, ArtworkRef::none(), OnDisk::missing, std::nullopt });

        // The candidate carries no artwork; its numbers mix a whole bitrate with a fractional
        // confidence.
        QTest::newRow("candidate, every key")
            << jsonLine("{'id':'c1','title':'Song (Extended Mix)','channel':'Label','durationSec':412.25,"
                        "'source':'youtube','format':'opus','bitrateKbps':160,'confidence':0.82,"
                        "'reason':'title and length match','url':'https://www.example.com/watch?v=abc'}")
            << record(CandidateDTO { "c1", "Song (Extended Mix)", "Label", 412.25, QStringLiteral("youtube"),
                   QStringLiteral("opus"), 160, 0.82, QStringLiteral("title and length match"),
                   QStringLiteral("https://www.example.com/watch?v=abc") });
        // The designated initializers leave every optional empty, so only the four required keys
        // are written.
        QTest::newRow("candidate, required keys only")
            << jsonLine("{'id':'c2','title':'T','channel':'C','durationSec':300}")
            << record(CandidateDTO { .id = "c2", .title = "T", .channel = "C", .durationSec = 300 });

        // A meta with every field empty encodes as an empty object, not as null.
        QTest::newRow("meta, empty") << jsonLine("{}") << record(TrackMeta {});
        QTest::newRow("meta, bitrate only") << jsonLine(
            "{'bitrate':'320'}") << record(TrackMeta { std::nullopt, QStringLiteral("320"), std::nullopt });
    }
    void roundTripsExactly()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, value);
        // The lambda takes its parameter as auto, so verifyRoundTrip is instantiated for each
        // record type withRecord can hand over.
        kAnyPlaylistRecord(value, [&](const auto& expected) { verifyRoundTrip(line, expected); });
    }

    // What the decoder accepts besides the canonical text: unknown keys, null
    // optionals, whole numbers written with a fraction, and the artwork cases
    // that mean "no picture".
    void decodesLeniently_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("value");

        // An unknown kind is not an error: it decodes to no picture, and its other keys are
        // ignored.
        QTest::newRow("artwork of an unlisted kind")
            << jsonLine("{'kind':'gradient','colors':['#fff']}") << record(ArtworkRef::none());
        // Kind names match only in their exact case, so URL falls back to no picture instead of
        // failing.
        QTest::newRow("artwork kind in other letter case")
            << jsonLine("{'kind':'URL','url':'https://img.example.com/a.jpg'}") << record(ArtworkRef::none());
        // The kind decides the case, so a url next to kind none is ignored.
        QTest::newRow("artwork none with a url")
            << jsonLine("{'kind':'none','url':'https://img.example.com/a.jpg'}")
            << record(ArtworkRef::none());
        // An empty or unparsable url string reads as no picture rather than failing the record. A
        // missing or non-string url fails instead, as rejectsMalformed shows.
        QTest::newRow("artwork url empty")
            << jsonLine("{'kind':'url','url':''}") << record(ArtworkRef::none());
        QTest::newRow("artwork url not a url")
            << jsonLine("{'kind':'url','url':'http://exa mple.com/a b'}") << record(ArtworkRef::none());

        // Null optionals read as empty. Unknown keys of any shape, nested arrays and objects
        // included, are skipped.
        QTest::newRow("playlist with null optionals and unknown keys")
            << jsonLine("{'id':'p','source':'apple','name':'N','isFolder':false,'parentId':null,"
                        "'trackCount':null,'artwork':{'kind':'none'},'color':'red','tags':[1,{'a':null}]}")
            << record(PlaylistDTO { "p", PlaylistSourceId::apple, "N", false, std::nullopt, std::nullopt,
                   ArtworkRef::none() });
        // 12.0 is accepted as the whole count 12, while 1.5 is rejected in rejectsMalformed.
        QTest::newRow("playlist trackCount written with a fraction")
            << jsonLine("{'id':'p','source':'apple','name':'N','isFolder':false,'trackCount':12.0,"
                        "'artwork':{'kind':'none'}}")
            << record(PlaylistDTO {
                   "p", PlaylistSourceId::apple, "N", false, std::nullopt, 12, ArtworkRef::none() });
        // A null meta reads as absent, the same as leaving the key out.
        QTest::newRow("preview row whose meta is null")
            << jsonLine("{'id':'p#2','title':'T','artist':'A','durationSec':1,'artwork':{'kind':'none'},"
                        "'onDisk':'missing','meta':null}")
            << record(PreviewTrackDTO {
                   "p#2", "T", "A", std::nullopt, 1, ArtworkRef::none(), OnDisk::missing, std::nullopt });
        QTest::newRow("candidate with null optionals")
            << jsonLine("{'id':'c','title':'T','channel':'C','durationSec':3,'source':null,'format':null,"
                        "'bitrateKbps':null,'confidence':null,'reason':null,'url':null}")
            << record(CandidateDTO { .id = "c", .title = "T", .channel = "C", .durationSec = 3 });
    }
    void decodesLeniently()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, value);
        kAnyPlaylistRecord(value, [&](const auto& expected) { verifyDecodes(line, expected); });
    }

    // An address written in any form the decoder accepts decodes to a value that
    // survives its own encoding: decode, encode and decode again give equal
    // records, and the second encoding is the first.
    void artworkAddressSurvivesItsEncoding_data()
    {
        QTest::addColumn<QString>("url");
        // These rows use forms that decoding may rewrite, such as extra # signs, escapes,
        // non-ASCII letters and capitals. The test only demands that the value reached after the
        // first decode stays fixed under further encoding and decoding.
        QTest::newRow("a second # in the fragment") << "https://img.example.com/a#b#c";
        QTest::newRow("query and a fragment with #") << "https://img.example.com/a?x=1&y=2#b#c#";
        QTest::newRow("an empty fragment") << "https://img.example.com/a#";
        QTest::newRow("letters outside ASCII") << "https://img.example.com/café/ü.jpg#ä#ö";
        QTest::newRow("percent escapes of letters") << "https://img.example.com/%41%62c?q=%7e#%23x";
        QTest::newRow("an encoded slash") << "https://img.example.com/a%2Fb.jpg";
        QTest::newRow("capital scheme and host") << "HTTPS://IMG.Example.COM/A.jpg";
        // Plain addresses, which are taken as they are written.
        QTest::newRow("plain") << "https://artwork.example.com/track/462CB6F8AF541A4E.jpg";
        QTest::newRow("dot segments") << "https://img.example.com/a/../b/./c.jpg";
        QTest::newRow("an empty path segment") << "https://img.example.com//a.jpg";
        QTest::newRow("no path") << "https://img.example.com";
        QTest::newRow("a host ending in a dot") << "https://img.example.com./a.jpg";
        QTest::newRow("a file address") << "file://host/a/b.jpg";
        QTest::newRow("an international host in ASCII") << "https://xn--caf-dma.example/a.jpg";
        QTest::newRow("a short IPv4 address") << "http://127.1/a.jpg";
        QTest::newRow("a hexadecimal IPv4 address") << "http://0x7f.0.0.1/a.jpg";
        QTest::newRow("a host label of digits") << "http://img.3d.example/a.jpg";
        QTest::newRow("a port") << "https://img.example.com:443/a.jpg";
    }
    void artworkAddressSurvivesItsEncoding()
    {
        QFETCH(QString, url);
        // The input object is built directly with nlohmann::json, so the address reaches the
        // decoder without passing through the line helpers.
        nlohmann::json json = { { "kind", "url" }, { "url", url.toStdString() } };
        ArtworkRef first;
        fromJson(json, first);
        // Each row must decode to a url artwork. If an address fell back to no picture, the later
        // comparisons would pass without testing anything.
        QVERIFY(std::holds_alternative<ArtworkRef::Url>(first.value));
        // toJson yields ordered_json, which keeps key order. Its dump is parsed again as plain
        // json to feed fromJson.
        const nlohmann::ordered_json encoded = toJson(first);
        ArtworkRef second;
        fromJson(nlohmann::json::parse(encoded.dump()), second);
        // Equal records after the second decode, plus identical text from both encodings, show
        // that a single decode already reaches a stable form.
        QCOMPARE(second, first);
        QCOMPARE(QString::fromStdString(toJson(second).dump()), QString::fromStdString(encoded.dump()));
    }

    // Addresses read one after another, sharing what they have in common, give
    // what each gives read on its own, and are written out alike.
    void addressesReadInARowReadAsAlone_data()
    {
        QTest::addColumn<QStringList>("addresses");
        // Several addresses on one host, with and without a path or a trailing slash, so the
        // reader meets shared prefixes.
        QTest::newRow("one host") << QStringList { "https://a.example/x.jpg", "https://a.example/y/z.jpg",
            "https://a.example", "https://a.example/" };
        // Hosts alternate and the scheme changes at the end, so nothing kept from the previous
        // address may carry into the next.
        QTest::newRow("hosts in turn") << QStringList { "https://a.example/x.jpg", "https://b.example/x.jpg",
            "https://a.example/x.jpg", "http://a.example/x.jpg" };
        // Plain addresses are mixed with ones that may be rewritten, such as an escape, a capital
        // scheme and a query, before the first address comes back.
        QTest::newRow("plain and not") << QStringList { "https://a.example/x", "https://a.example/%41",
            "HTTPS://a.example/x", "https://a.example/x?q", "https://a.example/x" };
        // An invalid host is repeated and then replaced by a valid one.
        QTest::newRow("an invalid host")
            << QStringList { "https://a..b/x", "https://a..b/y", "https://a.b/y" };
        // Empty, scheme-only and scheme-less inputs sit around a valid address; each must give
        // what fromAddress gives on its own.
        QTest::newRow("no picture") << QStringList { "", "https://", "https://a.example/x", "a.example/x" };
    }
    void addressesReadInARowReadAsAlone()
    {
        QFETCH(QStringList, addresses);
        // One reader serves the whole list, so whatever it keeps between calls is exercised, while
        // each fromAddress call stands alone.
        ArtworkAddressReader reader;
        for (const QString& address : std::as_const(addresses)) {
            const ArtworkRef alone = ArtworkRef::fromAddress(address);
            const ArtworkRef inARow = reader(address);
            // The address is printed on failure to name the entry that differs.
            QVERIFY2(inARow == alone, qPrintable(address));
            // Beyond equal values, the two encodings must match byte for byte.
            QCOMPARE(
                QString::fromStdString(toJson(inARow).dump()), QString::fromStdString(toJson(alone).dump()));
        }
    }

    // A missing required key, a wrong JSON type or a string outside a vocabulary
    // fails the whole record.
    void rejectsMalformed_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("type");

        // Only the type of this default record matters: it tells verifyRejects which decoder to
        // run.
        const QVariant artwork = record(ArtworkRef {});
        // A url kind without its url, or with a non-string url, fails. An empty or invalid url
        // string only falls back to no picture.
        QTest::newRow("artwork url without url") << jsonLine("{'kind':'url'}") << artwork;
        QTest::newRow("artwork url as number") << jsonLine("{'kind':'url','url':7}") << artwork;
        QTest::newRow("artwork appleMusic without id") << jsonLine("{'kind':'appleMusic'}") << artwork;
        QTest::newRow("artwork mosaic without ids") << jsonLine("{'kind':'mosaic'}") << artwork;
        // A single non-string id fails the whole mosaic.
        QTest::newRow("artwork mosaic with a number")
            << jsonLine("{'kind':'mosaic','trackIds':['a',2]}") << artwork;
        // A missing kind or a non-string kind fails, while an unknown kind string only falls back
        // to no picture.
        QTest::newRow("artwork without kind") << jsonLine("{'url':'https://a.example/x.jpg'}") << artwork;
        QTest::newRow("artwork kind not a string") << jsonLine("{'kind':1}") << artwork;
        // The artwork itself must be an object; the bare string 'none' is not accepted.
        QTest::newRow("artwork as a string") << jsonLine("'none'") << artwork;

        const QVariant playlist = record(PlaylistDTO {});
        // playlistHead is an unterminated prefix and each row adds its own tail, so the rows
        // differ only in the keys they name.
        const QByteArray playlistHead = jsonLine("{'id':'p','source':'apple','name':'N',");
        // Artwork is required on a playlist, and null does not count as no picture here.
        QTest::newRow("playlist without artwork") << playlistHead + jsonLine("'isFolder':false}") << playlist;
        QTest::newRow("playlist with null artwork")
            << playlistHead + jsonLine("'isFolder':false,'artwork':null}") << playlist;
        // isFolder must be a JSON boolean; neither 0 nor the text 'false' is converted.
        QTest::newRow("playlist isFolder as 0")
            << playlistHead + jsonLine("'isFolder':0,'artwork':{'kind':'none'}}") << playlist;
        QTest::newRow("playlist isFolder as text")
            << playlistHead + jsonLine("'isFolder':'false','artwork':{'kind':'none'}}") << playlist;
        // trackCount must be a whole number, so 1.5, true and '42' all fail.
        QTest::newRow("playlist trackCount 1.5")
            << playlistHead + jsonLine("'isFolder':false,'trackCount':1.5,'artwork':{'kind':'none'}}")
            << playlist;
        QTest::newRow("playlist trackCount true")
            << playlistHead + jsonLine("'isFolder':false,'trackCount':true,'artwork':{'kind':'none'}}")
            << playlist;
        QTest::newRow("playlist trackCount as text")
            << playlistHead + jsonLine("'isFolder':false,'trackCount':'42','artwork':{'kind':'none'}}")
            << playlist;
        // 9223372036854775808 is 2^63, one past the largest signed 64-bit integer, and the row
        // expects the record to fail.
        QTest::newRow("playlist trackCount beyond 64 bits") << playlistHead
                + jsonLine("'isFolder':false,'trackCount':9223372036854775808,'artwork':{'kind':'none'}}")
                                                            << playlist;
        // Source names match in their exact case and only from the playlist vocabulary.
        QTest::newRow("playlist source capitalised")
            << jsonLine("{'id':'p','source':'Apple','name':'N','isFolder':false,'artwork':{'kind':'none'}}")
            << playlist;
        QTest::newRow("playlist source from another vocabulary")
            << jsonLine("{'id':'p','source':'youtube','name':'N','isFolder':false,'artwork':{'kind':'none'}}")
            << playlist;
        QTest::newRow("playlist id as number")
            << jsonLine("{'id':5,'source':'apple','name':'N','isFolder':false,'artwork':{'kind':'none'}}")
            << playlist;
        // A record must be a JSON object.
        QTest::newRow("playlist as array") << jsonLine("[]") << playlist;

        const QVariant track = record(TrackDTO {});
        QTest::newRow("track without title")
            << jsonLine("{'id':'t','artist':'A','durationSec':1,'artwork':{'kind':'none'}}") << track;
        // durationSec must be a JSON number; text and booleans are not converted.
        QTest::newRow("track duration as text")
            << jsonLine("{'id':'t','title':'T','artist':'A','durationSec':'200','artwork':{'kind':'none'}}")
            << track;
        QTest::newRow("track duration true")
            << jsonLine("{'id':'t','title':'T','artist':'A','durationSec':true,'artwork':{'kind':'none'}}")
            << track;
        // An optional key that is present with the wrong type fails the record instead of reading
        // as empty.
        QTest::newRow("track album as number") << jsonLine(
            "{'id':'t','title':'T','artist':'A','album':1,'durationSec':1,'artwork':{'kind':'none'}}")
                                               << track;

        const QVariant preview = record(PreviewTrackDTO {});
        // previewHead leaves the object open after artwork, so each row either adds onDisk and
        // meta or closes it.
        const QByteArray previewHead
            = jsonLine("{'id':'t','title':'T','artist':'A','durationSec':1,'artwork':{'kind':'none'}");
        // onDisk is required and must be one of its lower-case words.
        QTest::newRow("preview row without onDisk") << previewHead + jsonLine("}") << preview;
        QTest::newRow("preview row onDisk capitalised")
            << previewHead + jsonLine(",'onDisk':'Present'}") << preview;
        QTest::newRow("preview row onDisk broken")
            << previewHead + jsonLine(",'onDisk':'broken'}") << preview;
        // meta must be an object or null.
        QTest::newRow("preview row meta as text")
            << previewHead + jsonLine(",'onDisk':'present','meta':'flac'}") << preview;

        const QVariant candidate = record(CandidateDTO {});
        // channel is required on a candidate.
        QTest::newRow("candidate without channel")
            << jsonLine("{'id':'c','title':'T','durationSec':1}") << candidate;
        QTest::newRow("candidate confidence as text")
            << jsonLine("{'id':'c','title':'T','channel':'C','durationSec':1,'confidence':'high'}")
            << candidate;
        // bitrateKbps takes only whole numbers, so 320.5 fails, while confidence may have a
        // fraction.
        QTest::newRow("candidate bitrate with a fraction")
            << jsonLine("{'id':'c','title':'T','channel':'C','durationSec':1,'bitrateKbps':320.5}")
            << candidate;

        // The meta bitrate is text, as in the '1411 kbps' round-trip row, so a number fails.
        QTest::newRow("meta bitrate as number") << jsonLine("{'bitrate':320}") << record(TrackMeta {});
    }
    void rejectsMalformed()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, type);
        // Only the marker's type is used. std::decay_t strips const and the reference, so
        // verifyRejects gets the plain record type.
        kAnyPlaylistRecord(
            type, [&](const auto& marker) { verifyRejects<std::decay_t<decltype(marker)>>(line); });
    }

    void encodingRefusesNonFiniteNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("nan") << qQNaN();
        QTest::newRow("infinity") << qInf();
        QTest::newRow("minus infinity") << -qInf();
    }
    void encodingRefusesNonFiniteNumbers()
    {
        QFETCH(double, number);
        // The non-finite number goes into the required duration of a track and the optional
        // confidence of a candidate, and encoding must refuse it in both places.
        const TrackDTO track { "t", "T", "A", std::nullopt, number, ArtworkRef::none() };
        QVERIFY_THROWS_EXCEPTION(EncodeError, encodeValue(track));
        const CandidateDTO candidate {
            .id = "c", .title = "T", .channel = "C", .durationSec = 1, .confidence = number
        };
        QVERIFY_THROWS_EXCEPTION(EncodeError, encodeValue(candidate));
    }
};

MIVO_TEST_GUILESS(TestPlaylistRecords)
#include "tst_playlistRecords.moc"
