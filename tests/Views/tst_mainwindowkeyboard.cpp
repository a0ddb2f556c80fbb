#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Styling/AccessibilityPreferences.h"
#include "Support/UserDefaults.h"
#include "TestSupport/FixedAccessibility.h"
#include "TestSupport/FocusFrames.h"
#include "TestSupport/Records.h"
#include "TestSupport/ReviewWindow.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/Detail/LibraryDetailList.h"
#include "Views/MainWindow.h"
#include "Views/Review/CandidateListModel.h"
#include "Views/Review/ReviewInspector.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;
using test::candidate;
using test::server;

namespace {

// The main window over a run whose tracks 1 and 2 wait for review, 1 with two
// candidates and 2 with none; the window is shown and active.
struct KeyboardFixture : test::ReviewWindow {
    KeyboardFixture()
        : ReviewWindow(3,
            { { QStringLiteral("pl#1"), { candidate("c1", 0.9), candidate("c2", 0.6) } },
                { QStringLiteral("pl#2"), {} } })
    {
    }

    ReviewInspector* inspector() const { return window->findChild<ReviewInspector*>(); }
    LibraryDetailList* trackList() const { return window->findChild<LibraryDetailList*>(); }
    static QWidget* focused() { return QApplication::focusWidget(); }
    bool focusInInspector() const { return focused() && window->inspectorPane()->isAncestorOf(focused()); }
};

// The main window, shown and active, over a library of one playlist, selected.
struct SyncFixture : test::ScriptedMainWindow {
    SyncFixture()
    {
        client->enqueue(Method::listPlaylists,
            test::ScriptedHelperClient::Outcome::encoded(
                ListPlaylistsResult { { test::playlist("mix", PlaylistSourceId::spotify, "Mix", false) } }));
        QCoro::waitFor(model->library()->refresh(std::nullopt));
        model->library()->setSelection({ QStringLiteral("mix") });
        showActive();
    }

    QWidget* button(const char* name) const { return window->findChild<QWidget*>(QLatin1String(name)); }
};

} // namespace

// The main window driven by the keyboard alone.
class TestMainWindowKeyboard : public QObject {
    Q_OBJECT

private slots:
    void reviewMatchesTakesTheKeyboardAndEscapeGivesItBack()
    {
        KeyboardFixture f;
        QWidget* before = f.focused();
        QVERIFY(before && !f.focusInInspector());

        QTest::keyClick(before, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f.model->isInspectorPresented());
        QCOMPARE(f.focused(), f.inspector()->candidateList());

        // Space picks the current candidate, as Return does.
        QTest::keyClick(f.focused(), Qt::Key_Space);
        QCOMPARE(f.inspector()->candidates()->selectedId(), std::optional<QString>(QStringLiteral("c1")));
        QTest::keyClick(f.focused(), Qt::Key_Down);
        QTest::keyClick(f.focused(), Qt::Key_Return);
        QCOMPARE(f.inspector()->candidates()->selectedId(), std::optional<QString>(QStringLiteral("c2")));

        // Escape closes the inspector, and the keyboard goes back where it was.
        QTest::keyClick(f.focused(), Qt::Key_Escape);
        QVERIFY(!f.model->isInspectorPresented());
        QVERIFY(f.window->inspectorPane()->isHidden());
        QCOMPARE(f.focused(), before);

        // Opened again: Escape from the address field closes it too.
        QTest::keyClick(before, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f.focusInInspector());
        f.inspector()->urlField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.focused(), Qt::Key_Escape);
        QVERIFY(!f.model->isInspectorPresented());
    }

    void theKeyboardStaysInTheInspectorAfterADecision()
    {
        KeyboardFixture f;
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f.focusInInspector());
        // "Accept Best" has the keyboard; the next track has no candidates, so it goes off.
        QPushButton* accept = f.inspector()->acceptBestButton();
        accept->setFocus(Qt::TabFocusReason);
        QTest::keyClick(accept, Qt::Key_Space);
        QCOMPARE(f.model->focusedReviewTrackId(), std::optional<QString>(QStringLiteral("pl#2")));
        QVERIFY(!accept->isEnabled());
        QVERIFY(f.focusInInspector());
        QVERIFY(f.focused()->isEnabled());
    }

    // Sync and Cancel Sync take turns in one place of the tool bar: the
    // keyboard pressing one lands on the other, not on the next control.
    void theKeyboardStaysOnTheSyncButtons()
    {
        SyncFixture f;
        QWidget* sync = f.button("syncButton");
        QWidget* cancel = f.button("cancelSyncButton");
        QVERIFY(sync && cancel);
        QTRY_VERIFY(sync->isVisible() && sync->isEnabled());
        sync->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), sync);

        f.client->enqueue(Method::startSync, test::ScriptedHelperClient::Outcome::absent());
        QTest::keyClick(sync, Qt::Key_Space);
        QTRY_VERIFY(cancel->isVisible() && !sync->isVisible());
        QTest::qWait(0);
        QCOMPARE(QApplication::focusWidget(), cancel);

        QTest::keyClick(cancel, Qt::Key_Space);
        QTRY_VERIFY(sync->isVisible() && !cancel->isVisible());
        QCOMPARE(f.model->sync().phase(), SyncPhase::cancelled);
        QTest::qWait(0);
        QCOMPARE(QApplication::focusWidget(), sync);
    }

    // "Use Selected" goes away with the pick it used: the keyboard goes on to
    // the next track's content, not out of the inspector.
    void theKeyboardStaysInTheInspectorAfterUseSelected()
    {
        test::ReviewWindow f(4,
            { { QStringLiteral("pl#1"), { candidate("c1", 0.9), candidate("c2", 0.6) } },
                { QStringLiteral("pl#2"), { candidate("c3", 0.7) } }, { QStringLiteral("pl#3"), {} } });
        ReviewInspector* inspector = f.window->findChild<ReviewInspector*>();
        const auto focused = [] { return QApplication::focusWidget(); };
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QListView* candidates = inspector->candidateList();
        QCOMPARE(focused(), candidates);

        // Pick the second candidate, then Tab on to "Use Selected".
        QTest::keyClick(candidates, Qt::Key_Down);
        QTest::keyClick(candidates, Qt::Key_Space);
        QPushButton* use = inspector->useSelectedButton();
        QVERIFY(use->isVisible());
        use->setFocus(Qt::TabFocusReason);
        QTest::keyClick(use, Qt::Key_Space);
        QCOMPARE(f.model->focusedReviewTrackId(), std::optional<QString>(QStringLiteral("pl#2")));
        QTest::qWait(0);
        QVERIFY2(focused() && inspector->isAncestorOf(focused()),
            focused() ? focused()->metaObject()->className() : "nothing");
        QCOMPARE(focused(), candidates);

        // The next track has no candidates: the address field takes the keyboard.
        QTest::keyClick(candidates, Qt::Key_Space);
        use->setFocus(Qt::TabFocusReason);
        QTest::keyClick(use, Qt::Key_Space);
        QCOMPARE(f.model->focusedReviewTrackId(), std::optional<QString>(QStringLiteral("pl#3")));
        QTest::qWait(0);
        QVERIFY2(focused() && inspector->isAncestorOf(focused()),
            focused() ? focused()->metaObject()->className() : "nothing");
        QVERIFY(focused()->isVisible() && focused()->isEnabled());
    }

    // The style's focus frame shows where the keyboard is: on the track list's
    // current row once Tab brought the keyboard there, not after a click.
    void theTrackListShowsItsCurrentRowAfterTab()
    {
        KeyboardFixture f;
        LibraryDetailList* list = f.trackList();
        test::FocusFrames style;
        list->setStyle(&style);
        const auto frameIn = [&](int row) {
            const QList<QRect> frames = style.framesOf(list->viewport());
            return frames.size() == 1
                && list->visualRect(list->model()->index(row, 0)).contains(frames.first());
        };
        QWidget* before = list->previousInFocusChain();
        while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() || !before->isEnabled())
            before = before->previousInFocusChain();
        before->setFocus(Qt::MouseFocusReason);

        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(f.focused(), list);
        const int header = list->currentIndex().row();
        QCOMPARE(list->detailModel().row(header).kind, LibraryDetailModel::RowKind::groupHeader);
        QVERIFY(frameIn(header));
        QTest::keyClick(list, Qt::Key_Down);
        const int track = list->currentIndex().row();
        QCOMPARE(list->detailModel().row(track).kind, LibraryDetailModel::RowKind::track);
        QVERIFY(frameIn(track));

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
            list->visualRect(list->model()->index(track + 1, 0)).center());
        QVERIFY(style.framesOf(list->viewport()).isEmpty());
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(frameIn(track));
        before->setFocus(Qt::TabFocusReason);
        QVERIFY(style.framesOf(list->viewport()).isEmpty());
    }

    // "Review Matches" shows the keyboard on the current candidate; once all is
    // caught up the inspector holding the keyboard shows the frame itself.
    void theInspectorShowsWhereTheKeyboardIs()
    {
        KeyboardFixture f;
        ReviewInspector* inspector = f.inspector();
        test::FocusFrames candidateStyle;
        test::FocusFrames inspectorStyle;
        inspector->candidateList()->setStyle(&candidateStyle);
        inspector->setStyle(&inspectorStyle);

        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QListView* candidates = inspector->candidateList();
        QCOMPARE(f.focused(), candidates);
        const auto frameOn = [&](int row) {
            const QList<QRect> frames = candidateStyle.framesOf(candidates->viewport());
            return frames.size() == 1
                && candidates->visualRect(candidates->model()->index(row, 0)).contains(frames.first());
        };
        QVERIFY(frameOn(0));
        QTest::keyClick(candidates, Qt::Key_Down);
        QVERIFY(frameOn(1));
        QVERIFY(inspectorStyle.framesOf(inspector).isEmpty());

        // The helper finishes both waiting tracks meanwhile: the keyboard stays
        // in the caught-up inspector.
        for (const char* id : { "pl#1", "pl#2" })
            f.client->events().yield(server(ServerEvent::TrackFinished { "c", id, Finish::ok }));
        QTRY_VERIFY(!inspector->showsTrack());
        QCOMPARE(f.focused(), inspector);
        const QList<QRect> frames = inspectorStyle.framesOf(inspector);
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames.first().contains(inspector->rect().adjusted(2, 2, -2, -2)));
    }
};

MIVO_TEST_WIDGETS(TestMainWindowKeyboard)
#include "tst_mainwindowkeyboard.moc"
