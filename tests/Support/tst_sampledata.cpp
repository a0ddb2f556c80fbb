/*
 * Checks that the canned sample data keeps the shapes other tests rely on: ids built by the
 * track-id rule, the preview reply's JSON keys, a configuration that survives encoding and
 * decoding, and a fixed script of fifteen helper events for one sync run. Each slot calls the
 * SampleData functions afresh and compares against them, so a change to the sample data shows up
 * here first. JSON is produced with toJson or encodeValue, then dumped to a line, parsed back and
 * decoded, which exercises the whole wire path.
 */
#include "Support/SampleData.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Transport/ServerEvent.h"
#include "Transport/WireCoding.h"

#include <QtTest>

using namespace mivo;

namespace {

// A JSON value's object keys are unordered: compared as a sorted list.
QStringList keys(const nlohmann::ordered_json& object)
{
    QStringList result;
    for (const auto& item : object.items())
        result.append(QString::fromStdString(item.key()));
    // Sorting makes the result independent of the insertion order that ordered_json keeps, so
    // objects with keys b, a and a, b both give a, b.
    result.sort();
    return result;
}

// Takes the list by value, so a caller can pass a temporary brace list and compare it with keys(),
// which is sorted the same way.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

const ServerEvent& serverEvent(const HelperEvent& event)
{
    // std::get throws std::bad_variant_access when the event is not the Server alternative, so a
    // script entry of another kind fails the test here rather than being skipped.
    return std::get<HelperEvent::Server>(event.value).event;
}

} // namespace

class TestSampleData : public QObject {
    Q_OBJECT

private slots:
    // Besides the id rule, this pins quirks that other tests lean on: the second track's album
    // equals its title, and the third artist holds a non-ASCII character and is all upper case.
    void idsFollowTheTrackIdRule()
    {
        QCOMPARE(SampleData::trackId(2), QStringLiteral("spotify:demo#2"));
        QCOMPARE(SampleData::playlists().first().id, SampleData::playlistId());
        QCOMPARE(SampleData::tracks().size(), 3);
        QCOMPARE(SampleData::previewTracks().size(), 3);
        // The bound 3 matches the two sizes checked just above; a larger bound would index past
        // the end of both lists.
        for (qsizetype row = 0; row < 3; ++row) {
            QCOMPARE(SampleData::tracks()[row].id, SampleData::trackId(row));
            QCOMPARE(SampleData::previewTracks()[row].track(), SampleData::tracks()[row]);
        }
        QCOMPARE(SampleData::tracks()[1].album, SampleData::tracks()[1].title);
        const QString artist = SampleData::tracks()[2].artist;
        QVERIFY(std::any_of(artist.cbegin(), artist.cend(), [](QChar c) { return c.unicode() > 127; }));
        QCOMPARE(artist, artist.toUpper());
    }

    void previewTracksResultHasTheReplyShape()
    {
        const nlohmann::ordered_json json = toJson(SampleData::previewTracksResult());

        QCOMPARE(keys(json), QStringList { "tracks" });
        const auto& rows = json["tracks"];
        QVERIFY(rows.is_array());
        QCOMPARE(rows.size(), size_t(3));
        const QStringList base { "id", "title", "artist", "album", "durationSec", "artwork", "onDisk" };
        // Row 0 has meta with only format, row 1 has no meta key at all, and row 2 has format and
        // bitrate; the seven base keys are shared by every row.
        QCOMPARE(keys(rows[0]), sorted(base + QStringList { "meta" }));
        QCOMPARE(keys(rows[1]), sorted(base)); // no meta
        QCOMPARE(keys(rows[0]["meta"]), QStringList { "format" });
        QCOMPARE(keys(rows[2]["meta"]), sorted({ "format", "bitrate" }));
        QCOMPARE(rows[2]["meta"]["bitrate"], "320"); // text, not a number
        QCOMPARE(rows[0]["artwork"], nlohmann::ordered_json({ { "kind", "none" } }));
        QVERIFY(rows[0]["durationSec"].is_number());
        QCOMPARE(rows[1]["onDisk"], "missing");

        // Dumping to one line and parsing it back checks that the reply decodes into the same
        // preview tracks it was built from.
        const auto decoded = decodeValue<PreviewTracksResult>(parseJsonLine(dumpJson(json)));
        QCOMPARE(decoded.tracks, SampleData::previewTracks());
    }

    void sampleConfigSurvivesTheWire()
    {
        const nlohmann::ordered_json json = encodeValue(SampleData::sampleConfig());
        QCOMPARE(json["quality"]["floor"], "mp3-320");
        QCOMPARE(
            json["sources"], nlohmann::ordered_json({ "soulseek", "bandcamp", "soundcloud", "youtube" }));
        QCOMPARE(decodeValue<SafeConfig>(parseJsonLine(dumpJson(json))), SampleData::sampleConfig());
    }

    void syncScriptIsOneRun()
    {
        const QList<HelperEvent> script = SampleData::syncScript();
        QCOMPARE(SampleData::syncScript(), script); // built afresh, the same every time
        QCOMPARE(script.size(), 15);

        // Event kinds by position in ServerEvent::Value.
        const QList<size_t> kinds { 0, 1, 2, 3, 4, 5, 4, 7, 2, 3, 6, 2, 3, 8, 11 };
        // The index compared is the alternative's position in the variant, so reordering
        // ServerEvent::Value's alternatives changes every expected kind above.
        for (qsizetype i = 0; i < script.size(); ++i) {
            const ServerEvent& event = serverEvent(script[i]);
            QCOMPARE(event.value.index(), kinds[i]);
        }

        const auto& started = std::get<ServerEvent::PlaylistStarted>(serverEvent(script[1]).value);
        QCOMPARE(started.tracks, SampleData::tracks());
        QCOMPARE(started.correlationId, QStringLiteral("run-1"));
        // Entry 10, of kind 6, is the review request for the second track; its best candidate's
        // title is that track's title followed by a space and an opening parenthesis.
        const auto& review = std::get<ServerEvent::NeedsReview>(serverEvent(script[10]).value);
        QCOMPARE(review.trackId, SampleData::trackId(1));
        QVERIFY(review.best && review.best->title.startsWith(SampleData::tracks()[1].title + " ("));
        QCOMPARE(review.candidates.size(), 1);
        const auto& done = std::get<ServerEvent::SyncDone>(serverEvent(script[14]).value);
        // The seven counts are compared by position; only the first three are 1.
        QCOMPARE(done.summary, (SyncSummary { 1, 1, 1, 0, 0, 0, 0 }));
        QCOMPARE(done.runId, QStringLiteral("run-1"));
    }
};

MIVO_TEST_GUILESS(TestSampleData)
#include "tst_sampledata.moc"
