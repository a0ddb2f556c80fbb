/*
 * Tests the review inspector and its candidate list. InspectorFixture routes a scripted run into
 * an AppModel through ScriptedHelperClient events: a sync start, one playlist of tracks pl#0 to
 * pl#3, and a review request for each waiting id. It then builds a ReviewInspector over that
 * model. Tests move the focus with focusReview, stepReview or key shortcuts, click rows and
 * buttons, and compare the requests the client received. The focused track lives in the model,
 * while the pick and the address field belong to the inspector. candidateRowTexts checks
 * CandidateListModel on its own, with no inspector.
 */
#include "App/AppModel.h"
#include "Styling/ConfidenceMeter.h"
#include "TestSupport/Records.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Views/Review/CandidateListModel.h"
#include "Views/Review/ReviewInspector.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <cmath>

using namespace mivo;

using test::candidate;
using test::server;

namespace {

// A run of one playlist whose tracks 1, 2 and 3 wait for review: 1 and 3 with
// candidates of the same ids, 2 without any; the inspector in a window.
struct InspectorFixture {
    test::ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;
    QWidget window;
    ReviewInspector* inspector = nullptr;

    // Three tracks wait by default; lastDecisionClosesTheInspector passes one to test the
    // single-review case.
    explicit InspectorFixture(const QStringList& waiting = { "pl#1", "pl#2", "pl#3" })
    {
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned));
        QList<TrackDTO> tracks;
        // Four tracks, pl#0 to pl#3, each 180 s long. pl#0 is in the playlist but never waits,
        // which gives the empty-state case.
        for (int row = 0; row < 4; ++row)
            tracks.append(TrackDTO { QStringLiteral("pl#%1").arg(row), QStringLiteral("Track %1").arg(row),
                QStringLiteral("Artist"), QStringLiteral("Album"), 180, ArtworkRef::none() });
        QList<HelperEvent> events { server(ServerEvent::SyncStarted { "c", "run-1", 1 }),
            server(ServerEvent::PlaylistStarted { "c", "pl", 0, "Playlist", tracks }) };
        // Confidences 0.9 and 0.62, so the meter shows 90 for the best candidate and the rows read
        // 90% and 62%.
        const QList<CandidateDTO> candidates { candidate("c1", 0.9), candidate("c2", 0.62) };
        for (const QString& id : waiting) {
            // pl#2 gets an empty candidate list; the other waiting ids share the same two
            // candidates.
            events.append(server(ServerEvent::NeedsReview { "c", id, id, std::nullopt,
                id == QLatin1String("pl#2") ? QList<CandidateDTO>() : candidates }));
        }
        for (const HelperEvent& event : events)
            client->events().yield(event);
        // Until the buffer drains, the model has not seen the review requests. The fixture is no
        // test function it could fail, so a stuck routing ends the process with qFatal.
        if (!QTest::qWaitFor([this] { return client->events().bufferedCount() == 0; }))
            qFatal("the run's events were not routed");
        // Created after the events are routed, so the inspector starts over a model that already
        // holds the queue. Tests show the window themselves.
        inspector = new ReviewInspector(*model, &window);
        window.resize(340, 700);
    }

    // Clicks every row whose IdRole matches id; an unknown id clicks nothing.
    void pick(const QString& id)
    {
        QListView* list = inspector->candidateList();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(CandidateListModel::IdRole).toString() == id)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
    }

    std::optional<Request> lastSent()
    {
        // Runs pending events once, so a request queued by the last click or key is recorded
        // before sent() is read. Returns the latest request, or nullopt when nothing was sent.
        QTest::qWait(0);
        return client->sent().isEmpty() ? std::nullopt : std::optional(client->sent().last().request);
    }
};

// Gives known theme colours readable names for QCOMPARE output; any other colour reads "other".
QString colourName(const ThemeColor& colour)
{
    const std::pair<ThemeColor, const char*> names[] { { ThemeColor::green(), "green" },
        { ThemeColor::yellow(), "yellow" }, { ThemeColor::orange(), "orange" },
        { ThemeColor::secondary(), "secondary" } };
    for (const auto& [known, name] : names) {
        if (known == colour)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("other");
}

} // namespace

class TestReviewInspector : public QObject {
    Q_OBJECT

private slots:
    void showsTheFocusedTrack()
    {
        InspectorFixture f;
        f.window.show();
        QVERIFY(!f.inspector->showsTrack());
        // Focus on pl#3, the last of three waiting tracks, gives "Review 3 of 3" and its two
        // candidates. The meter shows the best confidence, 0.9, as 90.
        f.model->focusReview(QStringLiteral("pl#3"));
        QVERIFY(f.inspector->showsTrack());
        QVERIFY(f.inspector->showsStepper());
        QCOMPARE(f.inspector->positionText(), QStringLiteral("Review 3 of 3"));
        QCOMPARE(f.inspector->candidates()->rowCount(), 2);
        QCOMPARE(f.inspector->confidenceMeter()->percent(), 90);

        f.model->focusReview(QStringLiteral("pl#2"));
        // pl#2 has no candidates, so the meter falls to 0 and accept-best is disabled.
        QCOMPARE(f.inspector->candidates()->rowCount(), 0);
        QCOMPARE(f.inspector->confidenceMeter()->percent(), 0);
        QVERIFY(!f.inspector->acceptBestButton()->isEnabled());

        // A focus on a track that waits for nothing shows the empty state.
        f.model->setFocusedReviewTrackId(QStringLiteral("pl#0"));
        QVERIFY(!f.inspector->showsTrack());
    }

    // The meter's and the rows' percentages are written as the user's locale
    // writes them: the sign after a no-break space in German, before the number
    // in Turkish.
    void confidenceFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("second");

        QTest::newRow("English") << "en_US"
                                 << "90%"
                                 << "62%";
        QTest::newRow("German") << "de_DE"
                                << "90\u00a0%"
                                << "62\u00a0%";
        QTest::newRow("Turkish") << "tr_TR"
                                 << "%90"
                                 << "%62";
    }
    void confidenceFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, best);
        QFETCH(QString, second);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // The scope guard restores the previous default locale even when a QCOMPARE returns early,
        // so later tests do not run under German or Turkish.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

        InspectorFixture f;
        f.window.show();
        f.model->focusReview(QStringLiteral("pl#1"));
        QCOMPARE(f.inspector->confidenceMeter()->percentText(), best);
        const QAbstractItemModel* rows = f.inspector->candidateList()->model();
        QCOMPARE(rows->rowCount(), 2);
        // The row's accessible text must contain the locale's percentage; on failure the full text
        // is printed.
        QVERIFY2(rows->index(0, 0).data(Qt::AccessibleTextRole).toString().contains(best),
            qPrintable(rows->index(0, 0).data(Qt::AccessibleTextRole).toString()));
        QVERIFY2(rows->index(1, 0).data(Qt::AccessibleTextRole).toString().contains(second),
            qPrintable(rows->index(1, 0).data(Qt::AccessibleTextRole).toString()));
    }

    // A candidate's row, against a track of 180 s: the confidence as a rounded
    // percentage coloured by the raw value (green from 0.75, yellow from 0.5),
    // the length difference in secondary up to 5 s either way and orange beyond,
    // and the tag from what the candidate says of its source.
    void candidateRowTexts_data()
    {
        QTest::addColumn<QVariant>("confidence"); // a double, or none
        QTest::addColumn<double>("durationSec");
        QTest::addColumn<QStringList>("sourceFormatBitrate"); // "" for what is absent
        QTest::addColumn<QVariant>("confidenceText"); // a string, or none
        QTest::addColumn<QString>("confidenceColour");
        QTest::addColumn<QString>("deltaText");
        QTest::addColumn<QString>("deltaColour");
        QTest::addColumn<QString>("tag");

        const QStringList nothing { "", "", "" };
        // U+2212 minus sign, not a hyphen, is what the shorter rows expect.
        const QString minus = QStringLiteral("\u2212");
        QTest::newRow("0.75 is green") << QVariant(0.75) << 180.0 << nothing << QVariant("75%") << "green"
                                       << "\u00b10s"
                                       << "secondary"
                                       << "Channel";
        // 0.749 rounds to 75 for display, but the colour uses the raw value, which is below 0.75.
        QTest::newRow("0.749 is yellow though it reads 75%")
            << QVariant(0.749) << 180.0 << nothing << QVariant("75%") << "yellow"
            << "\u00b10s"
            << "secondary"
            << "Channel";
        QTest::newRow("0.5 is yellow") << QVariant(0.5) << 180.0 << nothing << QVariant("50%") << "yellow"
                                       << "\u00b10s"
                                       << "secondary"
                                       << "Channel";
        QTest::newRow("0.4999 is orange though it reads 50%")
            << QVariant(0.4999) << 180.0 << nothing << QVariant("50%") << "orange"
            << "\u00b10s"
            << "secondary"
            << "Channel";
        // 0.125 is 12.5 percent and rounds up to 13; it is below 0.5, so orange.
        QTest::newRow("a half rounds away from zero")
            << QVariant(0.125) << 180.0 << nothing << QVariant("13%") << "orange"
            << "\u00b10s"
            << "secondary"
            << "Channel";
        QTest::newRow("no confidence, no percentage") << QVariant() << 180.0 << nothing << QVariant() << ""
                                                      << "\u00b10s"
                                                      << "secondary"
                                                      << "Channel";
        // 1e300 cannot be shown as a percentage, so it reads as an em dash. The raw value still
        // clears 0.75, so the colour is green.
        QTest::newRow("a percentage too large to show")
            << QVariant(1e300) << 180.0 << nothing << QVariant("\u2014") << "green"
            << "\u00b10s"
            << "secondary"
            << "Channel";
        // NaN also reads as an em dash. It compares false against both thresholds and falls
        // through to orange.
        QTest::newRow("no number at all")
            << QVariant(std::nan("")) << 180.0 << nothing << QVariant("\u2014") << "orange"
            << "\u00b10s"
            << "secondary"
            << "Channel";
        QTest::newRow("5 s longer is within") << QVariant() << 185.0 << nothing << QVariant() << ""
                                              << "+5s"
                                              << "secondary"
                                              << "Channel";
        // 185.5 s is 5.5 s over 180: shown rounded as +6s and, beyond 5 s, orange.
        QTest::newRow("5.5 s longer is beyond") << QVariant() << 185.5 << nothing << QVariant() << ""
                                                << "+6s"
                                                << "orange"
                                                << "Channel";
        QTest::newRow("5 s shorter is within")
            << QVariant() << 175.0 << nothing << QVariant() << "" << minus + "5s"
            << "secondary"
            << "Channel";
        QTest::newRow("5.5 s shorter is beyond")
            << QVariant() << 174.5 << nothing << QVariant() << "" << minus + "6s"
            << "orange"
            << "Channel";
        QTest::newRow("a bitrate alone")
            << QVariant() << 180.0 << QStringList { "", "", "320" } << QVariant() << ""
            << "\u00b10s"
            << "secondary"
            << "320";
        QTest::newRow("source, format and bitrate")
            << QVariant() << 180.0 << QStringList { "soulseek", "flac", "1411" } << QVariant() << ""
            << "\u00b10s"
            << "secondary"
            << "soulseek \u00b7 flac \u00b7 1411";
        QTest::newRow("a format alone")
            << QVariant() << 180.0 << QStringList { "", "mp3", "" } << QVariant() << ""
            << "\u00b10s"
            << "secondary"
            << "mp3";
    }
    void candidateRowTexts()
    {
        QFETCH(QVariant, confidence);
        QFETCH(double, durationSec);
        QFETCH(QStringList, sourceFormatBitrate);
        QFETCH(QVariant, confidenceText);
        QFETCH(QString, confidenceColour);
        QFETCH(QString, deltaText);
        QFETCH(QString, deltaColour);
        QFETCH(QString, tag);

        // Starts from a candidate with no confidence; one is set only for rows that give a number.
        CandidateDTO c = candidate(QStringLiteral("c1"), std::nullopt);
        if (confidence.isValid())
            c.confidence = confidence.toDouble();
        c.durationSec = durationSec;
        // Maps an empty cell to an absent value, so each of source, format and bitrate can be left
        // out on its own.
        const auto part = [&](int i) {
            return sourceFormatBitrate[i].isEmpty() ? std::nullopt : std::optional(sourceFormatBitrate[i]);
        };
        c.source = part(0);
        c.format = part(1);
        if (part(2))
            c.bitrateKbps = part(2)->toInt();

        CandidateListModel rows;
        // The track length is 180 s; each row's delta is measured from it.
        rows.setCandidates({ c }, 180);
        const CandidateRow& row = rows.row(0);
        // A text must be present exactly when the row gave one; its colour is compared only in
        // that case.
        QCOMPARE(row.confidenceText.has_value(), confidenceText.isValid());
        if (confidenceText.isValid()) {
            QCOMPARE(*row.confidenceText, confidenceText.toString());
            QCOMPARE(colourName(row.confidenceColor), confidenceColour);
        }
        QCOMPARE(row.deltaText, deltaText);
        QCOMPARE(colourName(row.deltaColor), deltaColour);
        QCOMPARE(row.sourceTag, tag);
    }

    // Which decisions are offered, from the candidates, the pick and the address field.
    void actionsOnOffer_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("useSelected");
        QTest::addColumn<bool>("useURL");
        QTest::addColumn<bool>("acceptBest");
        QTest::newRow("nothing entered") << "pl#1" << "" << "" << false << false << true;
        QTest::newRow("a pick") << "pl#1" << "c2" << "" << true << false << true;
        QTest::newRow("a pick wins over an address")
            << "pl#1" << "c2" << "https://example.org/a" << true << false << true;
        QTest::newRow("an address") << "pl#1" << "" << "https://example.org/a" << false << true << true;
        QTest::newRow("only spaces is no address") << "pl#1" << "" << "   " << false << false << true;
        QTest::newRow("no candidates") << "pl#2" << "" << "" << false << false << false;
        QTest::newRow("no candidates, an address")
            << "pl#2" << "" << " https://example.org/x " << false << true << false;
        QTest::newRow("text that is no address") << "pl#2" << "" << "not a url" << false << false << false;
        QTest::newRow("an address without a host") << "pl#1" << "" << "https://" << false << false << true;
    }
    void actionsOnOffer()
    {
        QFETCH(QString, track);
        QFETCH(QString, picked);
        QFETCH(QString, url);
        QFETCH(bool, useSelected);
        QFETCH(bool, useURL);
        QFETCH(bool, acceptBest);

        InspectorFixture f;
        f.window.show();
        f.model->focusReview(track);
        if (!picked.isEmpty())
            f.pick(picked);
        f.inspector->urlField()->setText(url);
        // isVisibleTo asks relative to the inspector, so the answer depends only on the
        // inspector's own children.
        QCOMPARE(f.inspector->useSelectedButton()->isVisibleTo(f.inspector), useSelected);
        QCOMPARE(f.inspector->useURLButton()->isVisibleTo(f.inspector), useURL);
        QCOMPARE(f.inspector->acceptBestButton()->isEnabled(), acceptBest);
        // Skip stays enabled in every row, with or without candidates.
        QVERIFY(f.inspector->skipButton()->isEnabled());
    }

    // A pick belongs to the track it was made on: stepping to a track with a
    // candidate of the same id must not carry it over.
    void pickIsDroppedWhenTheFocusMoves()
    {
        InspectorFixture f;
        f.window.show();
        f.model->focusReview(QStringLiteral("pl#1"));
        f.pick(QStringLiteral("c1"));
        QCOMPARE(f.inspector->candidates()->selectedId(), QStringLiteral("c1"));
        f.inspector->urlField()->setText(QStringLiteral("https://example.org/kept"));

        // From pl#1, stepping back wraps to pl#3, which offers a candidate with the same id c1.
        f.model->stepReview(-1);
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#3"));
        QCOMPARE(f.inspector->candidates()->selectedId(), std::nullopt);
        QVERIFY(!f.inspector->useSelectedButton()->isVisibleTo(f.inspector));
        // The address field is the inspector's, not the track's.
        QCOMPARE(f.inspector->urlField()->text(), QStringLiteral("https://example.org/kept"));
        QVERIFY(f.inspector->useURLButton()->isVisibleTo(f.inspector));
    }

    void decisionsMoveTheFocus()
    {
        InspectorFixture f;
        f.window.show();
        // Using c2 on pl#3 sends that candidate, then moves the focus on to pl#1.
        f.model->focusReview(QStringLiteral("pl#3"));
        f.pick(QStringLiteral("c2"));
        QTest::mouseClick(f.inspector->useSelectedButton(), Qt::LeftButton);
        QCOMPARE(f.lastSent(), Request::reviewDecision("run-1", "pl#3", ReviewDecision::candidate("c2")));
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#1"));
        QCOMPARE(f.inspector->candidates()->selectedId(), std::nullopt);

        // Return in a field of spaces sends nothing; with an address it sends it trimmed.
        f.client->clearSent();
        f.inspector->urlField()->setText(QStringLiteral("   "));
        QTest::keyClick(f.inspector->urlField(), Qt::Key_Return);
        QCOMPARE(f.lastSent(), std::nullopt);
        f.inspector->urlField()->setText(QStringLiteral(" https://example.org/b "));
        QTest::keyClick(f.inspector->urlField(), Qt::Key_Return);
        QCOMPARE(f.lastSent(),
            Request::reviewDecision("run-1", "pl#1", ReviewDecision::url("https://example.org/b")));
        // After sending, the field is emptied and the focus moves on from pl#1 to pl#2.
        QVERIFY(f.inspector->urlField()->text().isEmpty());
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#2"));

        QTest::mouseClick(f.inspector->skipButton(), Qt::LeftButton);
        QCOMPARE(f.lastSent(), Request::reviewDecision("run-1", "pl#2", ReviewDecision::skip()));
    }

    void lastDecisionClosesTheInspector()
    {
        // With one waiting track there is no stepper. Its decision empties the queue, clears the
        // focus and closes the inspector.
        InspectorFixture f({ "pl#1" });
        f.window.show();
        f.model->focusReview(QStringLiteral("pl#1"));
        QVERIFY(!f.inspector->showsStepper());
        QTest::mouseClick(f.inspector->acceptBestButton(), Qt::LeftButton);
        QCOMPARE(f.lastSent(), Request::reviewDecision("run-1", "pl#1", ReviewDecision::accept()));
        QCOMPARE(f.model->focusedReviewTrackId(), std::nullopt);
        QVERIFY(!f.model->isInspectorPresented());
        QVERIFY(!f.inspector->showsTrack());
    }

    void stepperShortcuts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("next") << "pl#1" << int(Qt::Key_BracketRight) << "pl#2";
        QTest::newRow("next from the last wraps") << "pl#3" << int(Qt::Key_BracketRight) << "pl#1";
        QTest::newRow("previous from the first wraps") << "pl#1" << int(Qt::Key_BracketLeft) << "pl#3";
    }
    void stepperShortcuts()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);

        InspectorFixture f;
        f.window.show();
        // The shortcuts fire only in the active window, so activation is waited for before the
        // keys are sent.
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.model->focusReview(from);
        // Ctrl+Alt with ] steps forward and with [ steps back, wrapping at both ends of the three
        // waiting tracks.
        QTest::keyClick(&f.window, Qt::Key(key), Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.model->focusedReviewTrackId(), to);
    }

    // Once the run is no longer live nothing is offered.
    void deadRunIsAllCaughtUp()
    {
        InspectorFixture f;
        f.window.show();
        f.model->focusReview(QStringLiteral("pl#1"));
        QVERIFY(f.inspector->showsTrack());
        // The run is cancelled; the inspector may update later, so the empty state is polled.
        f.model->cancelSync();
        QTRY_VERIFY(!f.inspector->showsTrack());
    }
};

MIVO_TEST_WIDGETS(TestReviewInspector)
#include "tst_reviewinspector.moc"
