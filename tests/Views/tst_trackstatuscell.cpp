/*
 * Table-driven test of TrackStatusCell's mapping from a TrackModel to what the Status column
 * shows. Each row sets a state, a download fraction, an optional progress line and a reduce-motion
 * flag on a fresh track. It then compares the computed Content's kind, role, text, prominence and
 * button with the expected values, along with the spoken text from accessibleText. The spin flag
 * is checked twice, once from the content and once straight from the track, and the two must
 * agree. Only download rows compare the content's fraction.
 */
#include "State/TrackModel.h"
#include "TestSupport/TestMain.h"
#include "Views/Detail/TrackStatusCell.h"

#include <QtTest>

using namespace mivo;
using Kind = TrackStatusCell::Kind;
using Button = std::optional<PaintedButtons::Kind>;

// What the Status column shows for every state and phase of a track, what
// assistive technology reads for it, and which button it offers.
class TestTrackStatusCell : public QObject {
    Q_OBJECT

private slots:
    void contentFollowsTheState_data()
    {
        QTest::addColumn<TrackState>("state");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<StatusRole>("role");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prominent");
        QTest::addColumn<Button>("button");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("spins");

        const std::optional<QString> none;
        const TrackMeta meta { QStringLiteral("FLAC"), std::nullopt, QStringLiteral("bandcamp") };
        QTest::newRow("queued") << TrackState::queued() << 0.0 << none << false << Kind::pill
                                << StatusRole::queued << "Queued" << false << Button() << "Queued" << false;
        // Checking disk spins even when reduced motion is asked for, unlike converting further
        // down.
        QTest::newRow("checking disk, also under reduced motion")
            << TrackState::checkingDisk() << 0.0 << none << true << Kind::activity << StatusRole::working
            << "Checking disk" << false << Button() << "Checking disk" << true;
        QTest::newRow("present") << TrackState::present(meta) << 0.0 << none << false << Kind::pill
                                 << StatusRole::present << "On disk" << false << Button() << "On disk"
                                 << false;
        QTest::newRow("downloading before any progress")
            << TrackState::working(Phase::downloading) << 0.0 << none << false << Kind::download
            << StatusRole::working << "0%" << false << Button() << "Downloading, 0 percent" << false;
        // A fraction of 0.425 is 42.5 percent, which rounds away from zero to 43 in both the shown
        // and the spoken text.
        QTest::newRow("downloading, a half rounds away from zero")
            << TrackState::working(Phase::downloading, QStringLiteral("slsk")) << 0.425 << none << false
            << Kind::download << StatusRole::working << "43%" << false << Button()
            << "Downloading, 43 percent" << false;
        // The progress line replaces the percentage as shown text, but the spoken text still comes
        // from the fraction: 0.42 is read as 42 percent.
        QTest::newRow("downloading with a download line")
            << TrackState::working(Phase::downloading) << 0.42
            << std::optional(QStringLiteral("42% · 1.2 MB/s · 8 MB")) << false << Kind::download
            << StatusRole::working << "42% · 1.2 MB/s · 8 MB" << false << Button()
            << "Downloading, 42 percent" << false;
        QTest::newRow("searching shows the phase")
            << TrackState::working(Phase::searching) << 0.0 << none << false << Kind::activity
            << StatusRole::working << "Searching" << false << Button() << "Searching" << true;
        // The phase's detail string becomes the shown text, while the spoken text names the phase
        // itself.
        QTest::newRow("tagging shows its detail, speaks the phase")
            << TrackState::working(Phase::tagging, QStringLiteral("Writing ID3")) << 0.0 << none << false
            << Kind::activity << StatusRole::working << "Writing ID3" << false << Button() << "Tagging"
            << true;
        // Under reduced motion this activity does not spin, though searching and tagging without
        // it do.
        QTest::newRow("converting under reduced motion keeps a still place")
            << TrackState::working(Phase::converting) << 0.0 << none << true << Kind::activity
            << StatusRole::working << "Converting" << false << Button() << "Converting" << false;
        // A review row shows no text, only its review button, yet it is spoken as needing review.
        QTest::newRow("awaiting review")
            << TrackState::awaitingReview({}) << 0.0 << none << false << Kind::review << StatusRole::review
            << "" << false << Button(PaintedButtons::Kind::review) << "Needs review" << false;
        // The second member set to true marks a decision already sent. It becomes a plain pill
        // with no button, still in the review role.
        QTest::newRow("decided, before the helper moves it on")
            << TrackState { TrackState::AwaitingReview { {}, true } } << 0.0 << none << false << Kind::pill
            << StatusRole::review << "Decision sent" << false << Button() << "Decision sent" << false;
        QTest::newRow("undecided when its run stopped")
            << TrackState::undecided({}) << 0.0 << none << false << Kind::pill << StatusRole::review
            << "Not reviewed" << false << Button() << "Not reviewed" << false;
        // A successful finish is the only row whose text is prominent.
        QTest::newRow("done") << TrackState::done(Finish::ok, meta) << 0.0 << none << false << Kind::pill
                              << StatusRole::done << "Done" << true << Button() << "Done" << false;
        // A finished track with low confidence falls back to the review role rather than done.
        QTest::newRow("done with low confidence")
            << TrackState::done(Finish::lowConfidence, meta) << 0.0 << none << false << Kind::pill
            << StatusRole::review << "Low confidence" << false << Button() << "Low confidence" << false;
        QTest::newRow("done failed") << TrackState::done(Finish::failed, std::nullopt) << 0.0 << none << false
                                     << Kind::pill << StatusRole::failed << "Failed" << false << Button()
                                     << "Failed" << false;
        QTest::newRow("done skipped")
            << TrackState::done(Finish::skipped, std::nullopt) << 0.0 << none << false << Kind::pill
            << StatusRole::skipped << "Skipped" << false << Button() << "Skipped" << false;
        // A failure shows its own reason as the text, speaks it, and offers Retry.
        QTest::newRow("failed shows its reason and Retry")
            << TrackState::failed(QStringLiteral("No match found")) << 0.0 << none << false << Kind::failure
            << StatusRole::failed << "No match found" << false << Button(PaintedButtons::Kind::retry)
            << "No match found" << false;
    }
    void contentFollowsTheState()
    {
        QFETCH(TrackState, state);
        QFETCH(double, fraction);
        QFETCH(std::optional<QString>, detail);
        QFETCH(bool, reduceMotion);
        QFETCH(Kind, kind);
        QFETCH(StatusRole, role);
        QFETCH(QString, text);
        QFETCH(bool, prominent);
        QFETCH(Button, button);
        QFETCH(QString, spoken);
        QFETCH(bool, spins);

        // Each row builds its own track, so no state carries over from one row to the next.
        TrackModel track(QStringLiteral("p#0"), QStringLiteral("Title"), QStringLiteral("Artist"), 200);
        track.setState(state);
        track.setDownloadFraction(fraction);
        track.setProgressDetail(detail);

        const TrackStatusCell::Content content = TrackStatusCell::content(track, reduceMotion);
        QCOMPARE(content.kind, kind);
        QCOMPARE(content.role, role);
        QCOMPARE(content.text, text);
        QCOMPARE(content.prominent, prominent);
        QCOMPARE(content.button, button);
        QCOMPARE(TrackStatusCell::accessibleText(content), spoken);
        QCOMPARE(TrackStatusCell::spins(content), spins);
        // The track-level overload must give the same answer as the content-level one for every
        // row.
        QCOMPARE(TrackStatusCell::spins(track, reduceMotion), spins);
        // The fraction is only checked for download rows. The other rows set 0.0 and do not
        // constrain what the content holds.
        if (kind == Kind::download)
            QCOMPARE(content.fraction, fraction);
    }
};

MIVO_TEST_WIDGETS(TestTrackStatusCell)
#include "tst_trackstatuscell.moc"
