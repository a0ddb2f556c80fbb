#include "State/LibraryStore.h"
#include "State/SyncStore.h"
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/StandInSession.h"
#include "TestSupport/TestMain.h"
#include "Views/ArtworkView.h"
#include "Views/Banners/SyncBannerView.h"
#include "Views/Review/ReviewInspector.h"
#include "Views/SidebarView.h"
#include "Views/Toolbar/ToolbarButton.h"

#include <QListView>
#include <QtTest>

using namespace mivo;
using test::AccessibleTree;
using test::HeardControl;
using test::StandInSession;

namespace {

// Upper bound in milliseconds for the helper to start and the library to load, well above QTest's
// default wait.
constexpr int kTimeoutMs = 30000;

// The sample library, folders and all, over a configuration a user set up.
StandInSession* sampleSession()
{
    // The caller takes ownership of the returned session, as the unique_ptr members do with
    // reset().
    auto* session = new StandInSession({ { "MIVO_STANDIN_LIBRARY", "" } });
    // Marks onboarding as done, so the window opens as it does for a configured user.
    session->defaults->setDidOnboard(true);
    return session;
}

// Selects the first playlist whose name matches exactly. Returns false when the library is not
// there yet or no playlist has that name.
bool selectPlaylist(StandInSession& session, const QString& name)
{
    LibraryStore* library = session.model->library();
    if (!library)
        return false;
    for (const PlaylistDTO& playlist : library->playlists()) {
        if (playlist.name == name) {
            library->setSelection({ playlist.id });
            // The model is told after the store's selection changes, so that whatever follows the
            // selection sees the new one.
            session.model->selectionChanged();
            return true;
        }
    }
    return false;
}

} // namespace

// The main window as a screen reader reads it, built as the application
// builds it, over the stand-in helper's sample library.
class MainWindowAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void idleWindowIsHeardAsItShows_data();
    void idleWindowIsHeardAsItShows();
    void idleWindowHidesWhatDoesNotShow();
    void folderTellsWhenItOpens();
    void inspectorAndBannerAreHeardAsTheyShow_data();
    void inspectorAndBannerAreHeardAsTheyShow();
    void pickedCandidateIsTheSelectedOne();

private:
    bool reviewing();

    // Shared by the idle tests and built in initTestCase.
    std::unique_ptr<StandInSession> m_idle;
    // Empty until reviewing() first succeeds, then kept for the tests that follow.
    std::unique_ptr<StandInSession> m_reviewing;
};

void MainWindowAccessibilityTest::initTestCase()
{
    m_idle.reset(sampleSession());
    // The library must be loaded and the sidebar built before any idle row is read, or the tree
    // items would be missing.
    QVERIFY(m_idle->showAndWaitForTheHelper());
    QTRY_VERIFY_WITH_TIMEOUT(m_idle->model->library()
            && m_idle->model->library()->loadState() == LibraryStore::LoadState::loaded(),
        kTimeoutMs);
    QTRY_VERIFY(m_idle->window->sidebar());
}

void MainWindowAccessibilityTest::cleanupTestCase()
{
    // Destroys the review session before the idle one, the reverse of the order they were made.
    m_reviewing.reset();
    m_idle.reset();
}

// Judging by the rows, each expectation gives a role, a name, a value, states that must be set and
// states that must not be.
void MainWindowAccessibilityTest::idleWindowIsHeardAsItShows_data()
{
    QTest::addColumn<HeardControl>("control");
    using R = QAccessible::Role;
    QTest::addRow("the window") << HeardControl { R::Window, QStringLiteral("mivo"), {}, {}, {} };
    QTest::addRow("the tool bar") << HeardControl { R::ToolBar, QStringLiteral("Toolbar"), {}, {}, {} };
    // Disabled because the idle session has no playlist selected.
    QTest::addRow("Sync, nothing selected")
        << HeardControl { R::Button, QStringLiteral("Sync"), {}, { QStringLiteral("disabled") }, {} };
    QTest::addRow("the filter field")
        << HeardControl { R::EditableText, QStringLiteral("Filter playlists"), {}, {}, {} };
    QTest::addRow("the field's clear button")
        << HeardControl { R::Button, QStringLiteral("Clear"), {}, {}, {} };
    QTest::addRow("the sidebar is a tree")
        << HeardControl { R::Tree, QStringLiteral("Playlists"), {}, {}, {} };
    // A closed folder must be heard as expandable, collapsed and selectable, and neither expanded
    // nor selected.
    QTest::addRow("a closed folder") << HeardControl { R::TreeItem, QStringLiteral("DJ Sets"), {},
        { QStringLiteral("expandable"), QStringLiteral("collapsed"), QStringLiteral("selectable") },
        { QStringLiteral("expanded"), QStringLiteral("selected") } };
    QTest::addRow("a playlist") << HeardControl { R::TreeItem,
        QStringLiteral("Crate Digging, Apple Music, 250 tracks"), {}, { QStringLiteral("selectable") },
        { QStringLiteral("expandable"), QStringLiteral("expanded"), QStringLiteral("collapsed") } };
    // Only the role and the name are checked here; a playlist with no count is still read as "0
    // tracks".
    QTest::addRow("a playlist without a count")
        << HeardControl { R::TreeItem, QStringLiteral("Ideas, Spotify, 0 tracks"), {}, {}, {} };
    // A source heading is a tree item but must not be selectable.
    QTest::addRow("a source's heading")
        << HeardControl { R::TreeItem, QStringLiteral("Spotify"), {}, {}, { QStringLiteral("selectable") } };
    QTest::addRow("the detail's empty state")
        << HeardControl { R::StaticText, QStringLiteral("Select a Playlist"), {}, {}, {} };
}

void MainWindowAccessibilityTest::idleWindowIsHeardAsItShows()
{
    QFETCH(HeardControl, control);
    // Builds a fresh tree for each row, so each check reads the window as it is at that moment.
    test::verifyHeard(AccessibleTree(m_idle->window.get()), control);
}

// Nothing hidden is in the tree (the review and Cancel Sync buttons, the
// tool bar's overflow button, the inspector, the banners), no control is
// unnamed, and artwork is not there at all.
void MainWindowAccessibilityTest::idleWindowHidesWhatDoesNotShow()
{
    const AccessibleTree tree(m_idle->window.get());
    test::verifyEveryNodeShowsAndEveryControlIsNamed(tree);
    QVERIFY(!tree.find(QAccessible::Button, QStringLiteral("Cancel Sync")));
    QVERIFY(!tree.contains(m_idle->window->inspectorPane()));
    for (const ArtworkView* artwork : m_idle->window->findChildren<ArtworkView*>())
        QVERIFY(!tree.contains(artwork));
    // Ensures that artwork views exist, so the loop above does not pass for lack of anything to
    // check.
    QVERIFY(!m_idle->window->findChildren<ArtworkView*>().isEmpty());
}

// Opening a folder from the keyboard: the same row is heard as expanded.
void MainWindowAccessibilityTest::folderTellsWhenItOpens()
{
    // A session of its own, since expanding the folder would change the shared idle tree.
    StandInSession session({ { "MIVO_STANDIN_LIBRARY", "" } });
    session.defaults->setDidOnboard(true);
    QVERIFY(session.showAndWaitForTheHelper());
    QTRY_VERIFY_WITH_TIMEOUT(session.window->sidebar(), kTimeoutMs);
    QListView* list = session.window->sidebar()->listView();
    // Waits until the sidebar has rows beyond the first two before it looks for the folder.
    QTRY_VERIFY(list->model()->rowCount() > 2);
    const AccessibleTree tree(session.window.get());
    QAccessibleInterface* folder = tree.find(QAccessible::TreeItem, QStringLiteral("DJ Sets"));
    QVERIFY(folder);
    QVERIFY(folder->state().collapsed);

    // The window must be active and the list must have focus, or the key click below would not
    // reach the list.
    session.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(session.window.get()));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // The accessible child index is taken as the list model's row.
    const int row = folder->parent()->indexOfChild(folder);
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Right);

    // A new tree, built after the key press, reads the folder's updated state.
    QAccessibleInterface* opened
        = AccessibleTree(session.window.get()).find(QAccessible::TreeItem, QStringLiteral("DJ Sets"));
    QVERIFY(opened);
    QVERIFY(opened->state().expanded);
    QVERIFY(!opened->state().collapsed);
    // The keyboard's row (the folder, or the first row inside it) is the focused one.
    QAccessibleInterface* current = opened->parent()->child(list->currentIndex().row());
    QVERIFY(current && current->state().focused);
    // The folder is focused only when the keyboard's current row is the folder itself.
    QCOMPARE(bool(opened->state().focused), current == opened);
}

void MainWindowAccessibilityTest::inspectorAndBannerAreHeardAsTheyShow_data()
{
    QTest::addColumn<HeardControl>("control");
    using R = QAccessible::Role;
    QTest::addRow("the review button") << HeardControl { R::Button, QStringLiteral("1 review"), {}, {}, {} };
    // While the run is going, Cancel Sync must be present and must not be disabled.
    QTest::addRow("Cancel Sync while running")
        << HeardControl { R::Button, QStringLiteral("Cancel Sync"), {}, {}, { QStringLiteral("disabled") } };
    QTest::addRow("the overall progress") << HeardControl { R::ProgressBar,
        QStringLiteral("Overall sync progress"), QStringLiteral("0 percent"), {}, {} };
    QTest::addRow("the candidates") << HeardControl { R::List, QStringLiteral("Candidates"), {}, {}, {} };
    // The best candidate is read as title, confidence, then source, format and a number joined by
    // middle dots, then a time offset; it must be selectable and must not be selected.
    QTest::addRow("the best candidate") << HeardControl { R::ListItem,
        QStringLiteral("Silent Frequency (Extended Mix), 64%, soulseek \u00B7 FLAC \u00B7 987, +12s"), {},
        { QStringLiteral("selectable") }, { QStringLiteral("selected") } };
    QTest::addRow("the confidence meter") << HeardControl { R::ProgressBar,
        QStringLiteral("Match confidence"), QStringLiteral("64 percent"), {}, {} };
    QTest::addRow("the track's title")
        << HeardControl { R::StaticText, QStringLiteral("Silent Frequency"), {}, {}, {} };
    QTest::addRow("the address field")
        << HeardControl { R::EditableText, QStringLiteral("Direct URL"), {}, {}, {} };
    QTest::addRow("Skip") << HeardControl { R::Button, QStringLiteral("Skip"), {}, {}, {} };
    QTest::addRow("Accept Best") << HeardControl { R::Button, QStringLiteral("Accept Best"), {}, {}, {} };
    QTest::addRow("the banner's message") << HeardControl { R::StaticText,
        QStringLiteral("Spotify sign-in has expired. Reconnect Spotify in Settings."), {}, {}, {} };
    QTest::addRow("the banner's Reconnect")
        << HeardControl { R::Button, QStringLiteral("Reconnect"), {}, {}, {} };
    QTest::addRow("the banner's Dismiss")
        << HeardControl { R::Button, QStringLiteral("Dismiss"), {}, {}, {} };
}

// A run waiting for a review: the inspector open beside the list, the banner
// of the expired sign-in over it. Made once, for the tests that read it.
bool MainWindowAccessibilityTest::reviewing()
{
    // Returns at once when an earlier call has already built the session.
    if (m_reviewing)
        return true;
    m_reviewing.reset(sampleSession());
    StandInSession& session = *m_reviewing;
    // Each step runs only if the one before it succeeded, so any step that fails or times out
    // makes the call return false.
    if (!session.showAndWaitForTheHelper()
        || !QTest::qWaitFor(
            [&] {
                return session.model->library()
                    && session.model->library()->loadState() == LibraryStore::LoadState::loaded();
            },
            kTimeoutMs)
        || !selectPlaylist(session, QStringLiteral("Crate Digging")))
        return false;
    auto* sync = session.window->findChild<ToolbarButton*>(QStringLiteral("syncButton"));
    // Selecting a playlist enables Sync only after the model reacts, so the click waits for it;
    // this wait uses QTest's default timeout.
    if (!sync || !QTest::qWaitFor([sync] { return sync->isEnabled(); }))
        return false;
    QTest::mouseClick(sync, Qt::LeftButton);
    auto* review = session.window->findChild<ToolbarButton*>(QStringLiteral("reviewButton"));
    auto* banner = session.window->findChild<SyncBannerView*>();
    // The review button and the banner both appearing show that the run is waiting for a review.
    if (!review || !banner
        || !QTest::qWaitFor([&] { return review->isVisible() && banner->isVisible(); }, kTimeoutMs))
        return false;
    session.model->openReview();
    // Succeeds only once the inspector pane is visible after openReview().
    return QTest::qWaitFor([&] { return session.window->inspectorPane()->isVisible(); });
}

// The inspector and the banner as they show while the run waits.
void MainWindowAccessibilityTest::inspectorAndBannerAreHeardAsTheyShow()
{
    QFETCH(HeardControl, control);
    // The first row builds the review session; later rows reuse it.
    QVERIFY(reviewing());
    const AccessibleTree tree(m_reviewing->window.get());
    test::verifyHeard(tree, control);
    // Each row also checks again that every node in the tree shows and every control has a name.
    test::verifyEveryNodeShowsAndEveryControlIsNamed(tree);
}

// Picking a candidate (the one Use Selected sends) is heard as selecting it;
// the others are not selected.
void MainWindowAccessibilityTest::pickedCandidateIsTheSelectedOne()
{
    QVERIFY(reviewing());
    auto* inspector = m_reviewing->window->findChild<ReviewInspector*>();
    QVERIFY(inspector);
    QListView* list = inspector->candidateList();
    // The sample review offers three candidates, and the list must be visible before a row can be
    // clicked.
    QTRY_VERIFY(list->isVisible() && list->model()->rowCount() == 3);
    // Clicks the centre of the second row so that the candidate picked differs from the best one.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QAccessibleInterface* candidates
        = AccessibleTree(m_reviewing->window.get()).find(QAccessible::List, QStringLiteral("Candidates"));
    QVERIFY(candidates);
    QCOMPARE(candidates->childCount(), 3);
    // Only row 1 may be heard as selected.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(bool(candidates->child(row)->state().selected), row == 1);
}

MIVO_TEST_WIDGETS(MainWindowAccessibilityTest)
#include "tst_mainwindowaccessibility.moc"
