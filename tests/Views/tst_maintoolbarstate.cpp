/*
 * Checks MainToolbarState::of, which turns the sync phase, whether the configuration is read and
 * says a VPN subscription is stored, the review count and the selection count into the tool bar's
 * shown items. Each data row gives these four inputs and the expected VPN, review, Cancel and Sync
 * states, and items() compares every expected field with the computed state.
 */
#include "TestSupport/TestMain.h"
#include "Views/Toolbar/MainToolbarState.h"

#include <QtTest>

using namespace mivo;

// The tool bar's items over the sync phase, the VPN subscription, the review
// count and the selection.
class TestMainToolbarState : public QObject {
    Q_OBJECT

private slots:
    // By the rows, VPN shows only when the configuration says yes, Cancel only while preparing,
    // running or finishing, and Sync is enabled only outside those phases with at least one
    // selected playlist.
    void items_data()
    {
        QTest::addColumn<SyncPhase>("phase");
        QTest::addColumn<std::optional<bool>>("configured");
        QTest::addColumn<qint64>("reviews");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<bool>("vpn");
        QTest::addColumn<QString>("review"); // empty: no review button
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("syncEnabled");
        // Default-constructed, so it holds no value: the configuration is not read yet.
        const std::optional<bool> unread;
        const std::optional<bool> yes(true);
        const std::optional<bool> no(false);

        QTest::newRow("before the configuration, nothing selected")
            << SyncPhase::idle << unread << qint64(0) << qint64(0) << false << "" << false << false;
        QTest::newRow("idle, one playlist") << SyncPhase::idle << no << qint64(0) << qint64(1) << false << ""
                                            << false << true;
        QTest::newRow("idle, subscription stored")
            << SyncPhase::idle << yes << qint64(0) << qint64(2) << true << "" << false << true;
        QTest::newRow("preparing") << SyncPhase::preparing << yes << qint64(0) << qint64(1) << true << ""
                                   << true << false;
        // One review gives the singular title "1 review"; two or more give "N reviews".
        QTest::newRow("running, one review")
            << SyncPhase::running << no << qint64(1) << qint64(1) << false << "1 review" << true << false;
        QTest::newRow("finishing, two reviews")
            << SyncPhase::finishing << yes << qint64(2) << qint64(0) << true << "2 reviews" << true << false;
        QTest::newRow("done, selection kept")
            << SyncPhase::done << no << qint64(0) << qint64(3) << false << "" << false << true;
        QTest::newRow("done, nothing selected")
            << SyncPhase::done << no << qint64(0) << qint64(0) << false << "" << false << false;
        // Reviews still show after a cancelled run, and Sync comes back because a playlist stays
        // selected.
        QTest::newRow("cancelled with reviews left")
            << SyncPhase::cancelled << no << qint64(3) << qint64(1) << false << "3 reviews" << false << true;
        QTest::newRow("interrupted") << SyncPhase::interrupted << yes << qint64(0) << qint64(1) << true << ""
                                     << false << true;
    }
    void items()
    {
        QFETCH(SyncPhase, phase);
        QFETCH(std::optional<bool>, configured);
        QFETCH(qint64, reviews);
        QFETCH(qint64, selected);
        QFETCH(bool, vpn);
        QFETCH(QString, review);
        QFETCH(bool, cancel);
        QFETCH(bool, syncEnabled);

        const MainToolbarState state = MainToolbarState::of(phase, configured, reviews, selected);
        QCOMPARE(state.showsVPN, vpn);
        // The review button's presence is not a column of its own; it is expected exactly when the
        // expected title is non-empty.
        QCOMPARE(state.showsReview, !review.isEmpty());
        QCOMPARE(state.reviewTitle, review);
        QCOMPARE(state.showsCancel, cancel);
        QCOMPARE(state.syncEnabled, syncEnabled);
    }
};

MIVO_TEST_GUILESS(TestMainToolbarState)
#include "tst_maintoolbarstate.moc"
