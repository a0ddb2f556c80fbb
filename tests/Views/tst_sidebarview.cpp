/*
 * Tests SidebarView, the playlist list drawn over a LibraryStore. It covers the view's content
 * states and how clicks, keys, chevrons and filter text become the store's one selection. It also
 * covers how folders open, how the keyboard steps over source headers, and how the current row and
 * scroll position survive reloads, along with repaints and focus frames. SidebarFixture owns an
 * AppModel wired to a ScriptedHelperClient, artwork that is always empty, and the view. Tests
 * queue listPlaylists replies, wait for LibraryStore::refresh, then send real mouse and key
 * events. Many checks compare the store's selection, the rows shown selected and the ids Sync
 * would send; data rows script gestures as strings that perform parses.
 */
#include "App/AppModel.h"
#include "TestSupport/FocusFrames.h"
#include "TestSupport/Records.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/ArtworkLoader.h"
#include "Views/ContentUnavailableView.h"
#include "Views/SidebarDelegate.h"
#include "Views/SidebarModel.h"
#include "Views/SidebarView.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace mivo;
using test::folderLibrary;
using test::idSet;
using test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;
using SidebarContent = SidebarView::Content;

namespace {

// Members are built in declaration order and destroyed in reverse, so the sidebar, created last in
// the constructor, goes before the artwork loader and the model it refers to.
struct SidebarFixture {
    // Not owning: the model owns the client after the move in the constructor, so this pointer is
    // valid for as long as the model lives.
    ScriptedHelperClient* client;
    std::unique_ptr<AppModel> model;
    // Both the immediate and the coroutine artwork callbacks yield a null image, so rows draw
    // without artwork and no load is ever awaited.
    ArtworkLoader artwork { ArtworkLoader::Source { [](const ArtworkRef&, double) { return QImage(); },
        [](ArtworkRef, double) -> QCoro::Task<QImage> { co_return QImage(); } } };
    std::unique_ptr<SidebarView> sidebar;

    SidebarFixture()
    {
        auto owned = std::make_unique<ScriptedHelperClient>();
        // The raw pointer must be taken before the move, because owned is empty afterwards.
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned));
        sidebar = std::make_unique<SidebarView>(*model, *model->library(), artwork);
        // A fixed size gives every test the same row rectangles and, with long lists, a scroll
        // bar.
        sidebar->resize(280, 600);
    }

    LibraryStore& library() { return *model->library(); }

    // The first list loaded, which "reload" loads again.
    QList<PlaylistDTO> full;

    void load(const QList<PlaylistDTO>& playlists)
    {
        // Only the first non-empty load is kept, so later loads of bigger or smaller lists do not
        // change what "reload" brings back.
        if (full.isEmpty())
            full = playlists;
        // The reply must be queued before refresh asks; waitFor runs an event loop until the
        // refresh task completes, so the view has already seen the new library on return.
        client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { playlists }));
        QCoro::waitFor(library().refresh());
    }
    // The store asks once more after a failure; both requests fail alike.
    void fail(const QString& message)
    {
        const Outcome failure = Outcome::engineError(QStringLiteral("boom"), message);
        // Two failures are queued because the store asks a second time after the first one fails.
        client->enqueue(Method::listPlaylists, { failure, failure });
        QCoro::waitFor(library().refresh());
    }

    QRect rowRect(const QString& id)
    {
        // For an id that is not shown, rowOf gives -1, as the tests compare against, so the index
        // is invalid and the rectangle is empty.
        return sidebar->listView()->visualRect(sidebar->model().index(sidebar->model().rowOf(id)));
    }
    void click(const QString& id, Qt::KeyboardModifiers modifiers = {})
    {
        // Mouse events go to the list's viewport, the widget a QListView paints its rows on and
        // takes clicks from.
        QTest::mouseClick(sidebar->listView()->viewport(), Qt::LeftButton, modifiers, rowRect(id).center());
    }
    void show()
    {
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(sidebar->listView(), key, modifiers);
    }
    void chevron(const QString& id)
    {
        const QRect row = rowRect(id);
        // The chevron is placed by the row's depth so nested folders are hit at their indent; an
        // invalid row uses depth 0.
        QTest::mouseClick(sidebar->listView()->viewport(), Qt::LeftButton, {},
            SidebarDelegate::chevronRect(row, row.isValid() ? depthOf(id) : 0).center());
    }
    int depthOf(const QString& id) const
    {
        return sidebar->model().index(sidebar->model().rowOf(id)).data(SidebarModel::DepthRole).toInt();
    }
    // Puts the keyboard on a row without selecting it.
    void setCurrent(const QString& id)
    {
        // NoUpdate moves the current index without touching the selection, so a key move can start
        // from a row while the store's selection is still empty.
        sidebar->listView()->selectionModel()->setCurrentIndex(
            sidebar->model().index(sidebar->model().rowOf(id)), QItemSelectionModel::NoUpdate);
    }
    // One gesture of a script: "click id", "ctrl-click id", "shift-click id",
    // "chevron id", "key Down", "shift Down", "ctrl Down", "ctrl Space", "filter text";
    // from elsewhere: "store id id…" sets the store's selection, "reload" lists
    // the first playlists loaded again, "reload without id" all but that one.
    void perform(const QString& gesture)
    {
        // The verb is the first word and the argument is all the rest, spaces included: "store
        // jazz rock" gives "jazz rock", and a bare "filter" gives an empty argument, which clears
        // the filter.
        const QString verb = gesture.section(u' ', 0, 0);
        const QString argument = gesture.section(u' ', 1);
        // Key names outside this table look up to Qt::Key(0).
        static const QHash<QString, Qt::Key> keys { { "Down", Qt::Key_Down }, { "Up", Qt::Key_Up },
            { "Space", Qt::Key_Space }, { "Left", Qt::Key_Left }, { "Right", Qt::Key_Right } };
        if (verb == u"click")
            click(argument);
        else if (verb == u"ctrl-click")
            click(argument, Qt::ControlModifier);
        else if (verb == u"shift-click")
            click(argument, Qt::ShiftModifier);
        else if (verb == u"chevron")
            chevron(argument);
        else if (verb == u"key")
            key(keys.value(argument));
        else if (verb == u"shift")
            key(keys.value(argument), Qt::ShiftModifier);
        else if (verb == u"ctrl")
            key(keys.value(argument), Qt::ControlModifier);
        else if (verb == u"filter")
            sidebar->filterField()->setText(argument);
        else if (verb == u"store")
            library().setSelection(idSet(argument.split(u' ', Qt::SkipEmptyParts)));
        else if (verb == u"reload")
            reloadWithout(argument.section(u' ', 1));
        else
            QFAIL(qPrintable(QStringLiteral("unknown gesture ") + gesture));
    }
    void reloadWithout(const QString& gone)
    {
        // Works on a copy, so full stays the first list, and load leaves full alone because it is
        // not empty.
        QList<PlaylistDTO> playlists = full;
        playlists.removeIf([&gone](const PlaylistDTO& p) { return p.id == gone; });
        load(playlists);
    }
    // The ids of the rows shown selected, each folder among them standing for
    // the playlists inside it.
    QSet<QString> shownSelection() const
    {
        QSet<QString> ids;
        // The selected indexes include folder rows; expanding them into their playlists makes the
        // result comparable with the store's selection, which holds playlists only.
        const QModelIndexList selected = sidebar->listView()->selectionModel()->selectedIndexes();
        for (const QModelIndex& index : selected)
            ids.insert(index.data(SidebarModel::IdRole).toString());
        return sidebar->model().tree().expandFolders(ids);
    }
    // The store's selection less what names no playlist or a folder: what rows can show.
    QSet<QString> selectedPlaylists()
    {
        QSet<QString> ids;
        // A playlist a reload took away can still be in the store's selection, and this leaves it
        // out: after "reload without rock" the store holds jazz and rock but this returns jazz
        // alone.
        for (const QString& id : library().selection()) {
            if (const std::optional<PlaylistDTO> p = library().playlist(id); p && !p->isFolder)
                ids.insert(id);
        }
        return ids;
    }
    // The ids Sync would send.
    QSet<QString> syncedIds() const
    {
        QSet<QString> ids;
        // Only the ids of the payload are compared, not the rest of each PlaylistSelection.
        for (const PlaylistSelection& playlist : model->library()->selectionPayload())
            ids.insert(playlist.id);
        return ids;
    }

    // The id of the current row; "header" on a source header, empty without one.
    QString current() const
    {
        const QModelIndex index = sidebar->listView()->currentIndex();
        if (!index.isValid())
            return {};
        // Headers carry no playlist id, so they are reported by the word "header", which lets the
        // tests assert that the keyboard never rests on one.
        if (SidebarModel::Kind(index.data(SidebarModel::KindRole).toInt()) == SidebarModel::Kind::header)
            return QStringLiteral("header");
        return index.data(SidebarModel::IdRole).toString();
    }
};

// Apple: One, Two; Spotify: Three, Five (the filter "o" leaves the Spotify header alone last).
QList<PlaylistDTO> twoSections()
{
    using enum PlaylistSourceId;
    return { test::playlist("one", apple, "One"), test::playlist("two", apple, "Two"),
        test::playlist("three", spotify, "Three"), test::playlist("five", spotify, "Five") };
}

// Two sections in an active window, noting where the keyboard's focus frames go.
struct FramedSidebar : SidebarFixture {
    // The recording style notes where focus frames are painted on each widget; activate installs
    // it on the list.
    test::FocusFrames style;

    bool activate()
    {
        load(twoSections());
        // The style is set before the window shows, so the first paint already goes through the
        // recorder.
        sidebar->listView()->setStyle(&style);
        sidebar->show();
        sidebar->activateWindow();
        // Callers verify the result, so the frame checks that follow run only on an active window.
        return QTest::qWaitForWindowActive(sidebar.get());
    }
    // Whether the one frame painted is on that row.
    bool framesOn(const QString& id)
    {
        const QList<QRect> frames = style.framesOf(sidebar->listView()->viewport());
        // Passes only with exactly one frame, lying inside that row: no frame, or a second one
        // anywhere, fails.
        return frames.size() == 1 && rowRect(id).contains(frames.first());
    }
};

// A playlist just above the folder Sets, which holds two playlists and the closed
// folder Old with one more.
QList<PlaylistDTO> introAboveFolders()
{
    QList<PlaylistDTO> playlists = folderLibrary();
    // Prepended, so Intro is the top row, above the folder Sets.
    playlists.prepend(test::playlist("intro", PlaylistSourceId::apple, "Intro"));
    return playlists;
}

} // namespace

class TestSidebarView : public QObject {
    Q_OBJECT

private slots:
    void contentFollowsTheLibrary_data()
    {
        // Each row either starts from a loaded library or from one never loaded.
        QTest::addColumn<bool>("loadedBefore"); // the sample library was loaded first
        QTest::addColumn<QString>("then"); // "", "pending", "fails", "empty", "helper gone"
        QTest::addColumn<SidebarContent>("content");

        QTest::newRow("nothing asked yet") << false << "" << SidebarContent::empty;
        QTest::newRow("first load running") << false << "pending" << SidebarContent::loading;
        QTest::newRow("first load failed") << false << "fails" << SidebarContent::failed;
        QTest::newRow("loaded, no playlists") << false << "empty" << SidebarContent::empty;
        QTest::newRow("loaded") << true << "" << SidebarContent::list;
        QTest::newRow("a refresh keeps the list while it runs") << true << "pending" << SidebarContent::list;
        QTest::newRow("a failed refresh shows the failure over older playlists")
            << true << "fails" << SidebarContent::failed;
        // The helper will not come back: no spinner, no invitation, no Try Again.
        QTest::newRow("the helper gone before a list")
            << false << "helper gone" << SidebarContent::unavailable;
        QTest::newRow("the helper gone while the first load runs")
            << false << "pending, helper gone" << SidebarContent::unavailable;
        QTest::newRow("the helper gone after a list: the list stays")
            << true << "helper gone" << SidebarContent::list;
    }
    void contentFollowsTheLibrary()
    {
        QFETCH(bool, loadedBefore);
        QFETCH(QString, then);
        QFETCH(SidebarContent, content);
        SidebarFixture f;
        // Loads the sample library first, so the later step happens over a list already shown.
        if (loadedBefore)
            f.load(folderLibrary());
        std::optional<test::TaskProbe<void>> pending;
        if (then.startsWith(u"pending")) {
            // Held replies leave the refresh running until release, so the view can be checked
            // while it is pending.
            f.client->setHoldReplies(true);
            f.client->enqueue(
                Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { folderLibrary() }));
            // The probe keeps the refresh task so the test can later see when it has finished.
            pending.emplace(f.library().refresh());
        } else if (then == u"fails") {
            f.fail(QStringLiteral("The helper stopped."));
        } else if (then == u"empty") {
            f.load({});
        }
        if (then.endsWith(u"helper gone")) {
            // Ending the event stream with gaveUp is how the helper goes away; the model then
            // reports a startup error, which the view reads.
            f.client->events().finish(StreamEnd::gaveUp);
            QTRY_VERIFY(f.model->startupError());
        }
        QCOMPARE(f.sidebar->content(), content);
        if (content == SidebarContent::failed)
            QCOMPARE(f.sidebar->failedView()->description(), QStringLiteral("The helper stopped."));
        // The failed and unavailable states share one view and title; only unavailable hides Try
        // Again.
        if (content == SidebarContent::failed || content == SidebarContent::unavailable) {
            QCOMPARE(f.sidebar->failedView()->title(), QStringLiteral("Couldn't load playlists"));
            QCOMPARE(f.sidebar->tryAgainButton()->isHidden(), content == SidebarContent::unavailable);
        }
        if (content == SidebarContent::unavailable)
            QCOMPARE(f.sidebar->failedView()->description(), *f.model->startupError());
        // In both pending rows, even after the helper went away, the released reply completes the
        // refresh and the list appears.
        if (pending) {
            f.client->setHoldReplies(false);
            f.client->release();
            QTRY_VERIFY(pending->isDone());
            QCOMPARE(f.sidebar->content(), SidebarContent::list);
        }
    }

    void tryAgainRefreshesAndOpenSetupWaitsForItsAction()
    {
        SidebarFixture f;
        f.fail(QStringLiteral("The helper stopped."));
        // Clearing the sent log makes the check below count only the request that Try Again makes.
        f.client->clearSent();
        f.client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { {} }));
        QTest::mouseClick(f.sidebar->tryAgainButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sidebar->content(), SidebarContent::empty);
        // The empty reply succeeds, so exactly one listPlaylists goes out, with no second attempt.
        QCOMPARE(f.client->sentMethods(), QList<Method> { Method::listPlaylists });

        // Open Setup stays hidden until a callback is given, and shows as soon as one is.
        QVERIFY(f.sidebar->openSetupButton()->isHidden());
        int opened = 0;
        f.sidebar->setOpenSetup([&opened] { ++opened; });
        QVERIFY(!f.sidebar->openSetupButton()->isHidden());
        f.sidebar->show();
        QTest::mouseClick(f.sidebar->openSetupButton(), Qt::LeftButton);
        // One click runs the callback exactly once.
        QCOMPARE(opened, 1);
    }

    void selectingAFolderSelectsItsPlaylistsOnce_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("settled");

        QTest::newRow("a folder alone")
            << QStringList {} << QStringList { "sets" } << QStringList { "warm", "peak", "jazznight" };
        // Worked case: with rock already selected, selecting rock and the closed folder Old
        // replaces Old by its one playlist, which gives rock and jazznight.
        QTest::newRow("beside earlier playlists")
            << QStringList { "rock" } << QStringList { "rock", "old" } << QStringList { "rock", "jazznight" };
        QTest::newRow("no folder") << QStringList {} << QStringList { "jazz", "rock" }
                                   << QStringList { "jazz", "rock" };
    }
    void selectingAFolderSelectsItsPlaylistsOnce()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, settled);
        SidebarFixture f;
        f.load(folderLibrary());
        f.library().setSelection(idSet(before));
        QSignalSpy reports(f.sidebar.get(), &SidebarView::selectionSettled);

        f.library().setSelection(idSet(selected));
        // A single setSelection yields a single selectionSettled, whose set already has folders
        // replaced by their playlists; the store ends up holding that same set.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first().value<QSet<QString>>(), idSet(settled));
        QCOMPARE(f.library().selection(), idSet(settled));
        // Only the selected folders open, not the folders inside them.
        QSet<QString> opened = idSet(selected);
        // Keeps only the folder ids the row selected: for "a folder alone" that is Sets, not the
        // folder Old inside it.
        opened.intersect({ "sets", "old" });
        QCOMPARE(f.sidebar->model().manualExpansion(), opened);
    }

    // Shift+Down onto a folder selects its playlists, those of the closed folder
    // inside it too; Shift+Up takes them all back out again, what Sync would
    // send with them.
    void aShiftRangeOverAFolderShrinksBack()
    {
        SidebarFixture f;
        f.load(introAboveFolders());
        f.show();
        QSignalSpy reports(f.sidebar.get(), &SidebarView::selectionSettled);
        f.click(QStringLiteral("intro"));
        // From Intro, Shift+Down lands on the folder Sets, which adds its playlists and those of
        // the closed folder Old.
        f.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(f.current(), QStringLiteral("sets"));
        QCOMPARE(f.library().selection(), idSet({ "intro", "warm", "peak", "jazznight" }));
        QCOMPARE(f.shownSelection(), f.library().selection());
        // The closed folder shows selected, standing for its playlist.
        QVERIFY(f.sidebar->listView()->selectionModel()->isSelected(
            f.sidebar->model().index(f.sidebar->model().rowOf(QStringLiteral("old")))));

        // Shift+Up shrinks the range back to its anchor; the store, the rows and the payload all
        // drop every playlist the folder had brought in.
        f.key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(f.library().selection(), idSet({ "intro" }));
        QCOMPARE(f.shownSelection(), idSet({ "intro" }));
        QCOMPARE(f.syncedIds(), idSet({ "intro" }));
        QCOMPARE(reports.last().first().value<QSet<QString>>(), idSet({ "intro" }));
    }

    void theSelectionIsWhatTheRowsShow_data()
    {
        // Gestures use perform's syntax; each row is run from a library with Intro above the
        // folders.
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QStringList>("selection"); // at the end

        QTest::newRow("a Shift range grows over a folder and back") << QStringList { "click intro",
            "shift Down", "shift Down", "shift Down", "shift Up", "shift Up", "shift Up" }
                                                                    << QStringList { "intro" };
        QTest::newRow("a Shift-click over a folder, then one back") << QStringList { "click intro",
            "shift-click jazz", "shift-click intro" } << QStringList { "intro" };
        QTest::newRow("a Shift-click from a folder's playlist to the closed folder below it")
            << QStringList { "chevron sets", "click warm", "shift-click old" }
            << QStringList { "warm", "peak", "jazznight" };
        // Worked case: clicking Sets selects warm, peak and jazznight; Ctrl-clicking the closed
        // folder Old takes out its one playlist, which leaves warm and peak.
        QTest::newRow("Ctrl-click takes a closed folder's playlists out")
            << QStringList { "click sets", "ctrl-click old" } << QStringList { "warm", "peak" };
        QTest::newRow("Ctrl+Space takes a closed folder's playlists out") << QStringList { "click sets",
            "ctrl Down", "ctrl Down", "ctrl Down", "ctrl Space" } << QStringList { "warm", "peak" };
        QTest::newRow("Ctrl-click on a closed folder adds its playlists") << QStringList { "click jazz",
            "chevron sets", "ctrl-click old" } << QStringList { "jazz", "jazznight" };
        QTest::newRow("a click on a closed folder that shows selected picks it alone")
            << QStringList { "click sets", "ctrl-click jazz", "click old" } << QStringList { "jazznight" };
        // Closing Sets over its selected playlists leaves its row selected, standing for all
        // three.
        QTest::newRow("a folder closed over all its selected playlists stands for them")
            << QStringList { "click sets", "chevron sets" } << QStringList { "warm", "peak", "jazznight" };
        QTest::newRow("a folder closed over some holds them until it opens")
            << QStringList { "chevron sets", "click warm", "ctrl-click rock", "chevron sets", "chevron sets" }
            << QStringList { "warm", "rock" };
        QTest::newRow("a click while the folder is closed lets them go") << QStringList { "chevron sets",
            "click warm", "chevron sets", "click jazz", "chevron sets" } << QStringList { "jazz" };
        // Filtering to rock hides the selected jazz; clearing the filter shows jazz selected
        // again.
        QTest::newRow("a filter holds the rows it hides until it is cleared") << QStringList { "click jazz",
            "ctrl-click rock", "filter rock", "filter" } << QStringList { "jazz", "rock" };
        QTest::newRow("Ctrl-click under a filter adds to what it hides") << QStringList { "click jazz",
            "filter tempo", "ctrl-click tempo", "filter" } << QStringList { "jazz", "tempo" };
        QTest::newRow("a click under a filter replaces what it hides")
            << QStringList { "click jazz", "filter rock", "click rock", "filter" } << QStringList { "rock" };
        QTest::newRow("a folder picked under a filter selects what shows, the rest once it clears")
            << QStringList { "filter jazz", "click sets", "filter" }
            << QStringList { "warm", "peak", "jazznight" };
        QTest::newRow("a source prefix hides a whole section")
            << QStringList { "click jazz", "ctrl-click rock", "filter spotify:", "ctrl-click gym", "filter" }
            << QStringList { "jazz", "rock", "tempo" };
    }
    void theSelectionIsWhatTheRowsShow()
    {
        QFETCH(QStringList, gestures);
        QFETCH(QStringList, selection);
        SidebarFixture f;
        f.load(introAboveFolders());
        f.show();
        QSignalSpy reports(f.sidebar.get(), &SidebarView::selectionSettled);
        // The three views are compared after every gesture, not only at the end; the failure
        // message names the gesture that broke them.
        for (const QString& gesture : std::as_const(gestures)) {
            f.perform(gesture);
            QVERIFY2(f.shownSelection() == f.library().selection(), qPrintable(gesture));
            QVERIFY2(f.syncedIds() == f.library().selection(), qPrintable(gesture));
        }
        QCOMPARE(f.library().selection(), idSet(selection));
        // At least one selection report is expected, and the last one carries the final selection.
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last().first().value<QSet<QString>>(), idSet(selection));
    }

    // The store holds the one selection: after each step the rows show what it
    // holds and Sync sends that, whatever hid, reloaded or set it meanwhile;
    // what the rows hide is held by the store, never by the view.
    void theStoreHoldsTheOneSelection_data()
    {
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QStringList>("selection"); // at the end
        // What the store holds apart from the selection, because the filter hides it.
        QTest::addColumn<QStringList>("held");

        // Worked case: jazz and rock are selected, and filtering to rock hides jazz, so the
        // selection is rock and jazz is held.
        QTest::newRow("a filter hides a selected row: held, not sent")
            << QStringList { "click jazz", "ctrl-click rock", "filter rock" } << QStringList { "rock" }
            << QStringList { "jazz" };
        // The store keeps rock after a reload drops it, but the rows cannot show it and the
        // payload leaves it out, which is why the loop compares against selectedPlaylists.
        QTest::newRow("a reload takes a selected playlist away: still selected, not sent")
            << QStringList { "click jazz", "ctrl-click rock", "reload without rock" }
            << QStringList { "jazz", "rock" } << QStringList {};
        QTest::newRow("a reload brings it back: shown selected again")
            << QStringList { "click jazz", "ctrl-click rock", "reload without rock", "reload" }
            << QStringList { "jazz", "rock" } << QStringList {};
        // Jazz was held when a reload took it away, so it is gone for good; bringing it back and
        // clearing the filter leaves only rock.
        QTest::newRow("a reload takes a held playlist away: forgotten") << QStringList {
            "click jazz", "ctrl-click rock", "filter rock", "reload without jazz", "reload", "filter"
        } << QStringList { "rock" } << QStringList {};
        QTest::newRow("set in the store while filtered: what the filter hides is held")
            << QStringList { "filter rock", "store jazz rock" } << QStringList { "rock" }
            << QStringList { "jazz" };
        QTest::newRow("set in the store while filtered: shown once the filter clears")
            << QStringList { "filter rock", "store jazz rock", "filter" } << QStringList { "jazz", "rock" }
            << QStringList {};
        QTest::newRow("a folder set in the store while filtered: what shows of it, the rest held")
            << QStringList { "filter jazz", "store sets" } << QStringList { "jazznight" }
            << QStringList { "warm", "peak" };
        QTest::newRow("a folder set in the store while filtered: all of it once the filter clears")
            << QStringList { "filter jazz", "store sets", "filter" }
            << QStringList { "warm", "peak", "jazznight" } << QStringList {};
        QTest::newRow("Ctrl-click after the store's change while filtered keeps what the filter hides")
            << QStringList { "filter rock", "store jazz rock", "ctrl-click rock", "filter" }
            << QStringList { "jazz" } << QStringList {};
        QTest::newRow("a click on the one row selected while filtered lets what the filter hides go")
            << QStringList { "filter rock", "store jazz rock", "click rock", "filter" }
            << QStringList { "rock" } << QStringList {};
        // A plain arrow move replaces the whole selection, held rows included, whereas with Shift
        // the held rows survive, as in the next row.
        QTest::newRow("an arrow key while filtered lets what the filter hides go")
            << QStringList { "click jazz", "ctrl-click rock", "filter o", "key Down", "filter" }
            << QStringList { "tempo" } << QStringList {};
        QTest::newRow("Shift and an arrow key while filtered keep what the filter hides")
            << QStringList { "click jazz", "ctrl-click rock", "filter o", "shift Down", "filter" }
            << QStringList { "jazz", "rock", "tempo" } << QStringList {};
    }
    void theStoreHoldsTheOneSelection()
    {
        QFETCH(QStringList, gestures);
        QFETCH(QStringList, selection);
        QFETCH(QStringList, held);
        SidebarFixture f;
        f.load(introAboveFolders());
        f.show();
        for (const QString& gesture : std::as_const(gestures)) {
            f.perform(gesture);
            // The comparison uses selectedPlaylists, not the raw selection, because the selection
            // may still name playlists a reload removed.
            QVERIFY2(f.shownSelection() == f.selectedPlaylists(), qPrintable(gesture));
            QVERIFY2(f.syncedIds() == f.selectedPlaylists(), qPrintable(gesture));
            // The selection and the held set never share an id at any step.
            QVERIFY2(!f.library().selection().intersects(f.library().heldSelection()), qPrintable(gesture));
        }
        QCOMPARE(f.library().selection(), idSet(selection));
        QCOMPARE(f.library().heldSelection(), idSet(held));
    }

    void clicksSelectAndControlClickAdds()
    {
        SidebarFixture f;
        f.load(folderLibrary());
        f.sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.sidebar.get()));

        f.click(QStringLiteral("rock"));
        QCOMPARE(f.library().selection(), idSet({ "rock" }));
        f.click(QStringLiteral("sets"), Qt::ControlModifier);
        // Ctrl-clicking a folder adds all its playlists, the closed folder Old's jazznight among
        // them.
        QCOMPARE(f.library().selection(), idSet({ "rock", "warm", "peak", "jazznight" }));
        // "jazznight" is inside the closed folder "Old": a plain click replaces it too.
        f.click(QStringLiteral("jazz"));
        QCOMPARE(f.library().selection(), idSet({ "jazz" }));
    }

    void chevronOpensWithoutSelectingAndIsOffWhileFiltering()
    {
        SidebarFixture f;
        f.load(folderLibrary());
        f.sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.sidebar.get()));
        const auto chevron
            = [&f](const QString& id) { return SidebarDelegate::chevronRect(f.rowRect(id), 0).center(); };

        // The chevron opens Sets, so its playlists get rows, yet nothing is selected.
        QTest::mouseClick(f.sidebar->listView()->viewport(), Qt::LeftButton, {}, chevron("sets"));
        QVERIFY(f.sidebar->model().rowOf(QStringLiteral("warm")) >= 0);
        QVERIFY(f.library().selection().isEmpty());

        // The filter is typed in capitals, and the rows are checked for the folder Sets being
        // hidden.
        f.sidebar->filterField()->setText(QStringLiteral("ROCK"));
        QCOMPARE(f.sidebar->model().rowOf(QStringLiteral("sets")), -1);
        // A source prefix with a colon keeps only that source's section.
        f.sidebar->filterField()->setText(QStringLiteral("apple:"));
        QCOMPARE(f.sidebar->model().rowOf(QStringLiteral("rock")), -1); // no Spotify section
        f.sidebar->filterField()->setText(QStringLiteral("apple: jazz"));
        QVERIFY(f.sidebar->model().rowOf(QStringLiteral("jazznight")) >= 0); // open while filtering
        // Chevrons do nothing while filtering: Sets stays in the manual expansion set.
        QTest::mouseClick(f.sidebar->listView()->viewport(), Qt::LeftButton, {}, chevron("sets"));
        QVERIFY(f.sidebar->model().manualExpansion().contains(QStringLiteral("sets"))); // unchanged

        // Clearing the filter keeps the user's opening of Sets but closes Old, which only the
        // filter had opened.
        f.sidebar->filterField()->clear();
        QVERIFY(f.sidebar->model().rowOf(QStringLiteral("warm")) >= 0); // the user's opening is kept
        QCOMPARE(f.sidebar->model().rowOf(QStringLiteral("jazznight")), -1);
    }

    void keysStepOverSourceHeaders_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");

        QTest::newRow("Down onto the next section") << QString() << "two" << Qt::Key_Down << "three";
        QTest::newRow("Up onto the section before") << QString() << "three" << Qt::Key_Up << "two";
        QTest::newRow("Up from the first playlist stays") << QString() << "one" << Qt::Key_Up << "one";
        // With the filter "o", the last row is the second section's header, so Down from two finds
        // no playlist below it and stays.
        QTest::newRow("Down from the last playlist stays")
            << QStringLiteral("o") << "two" << Qt::Key_Down << "two";
        QTest::newRow("Home lands on the first playlist") << QString() << "five" << Qt::Key_Home << "one";
        QTest::newRow("Page Up lands on the first playlist")
            << QString() << "five" << Qt::Key_PageUp << "one";
        // The filter leaves the Spotify section's header as the last row.
        QTest::newRow("End lands on the last playlist")
            << QStringLiteral("o") << "one" << Qt::Key_End << "two";
        QTest::newRow("Page Down lands on the last playlist")
            << QStringLiteral("o") << "one" << Qt::Key_PageDown << "two";
    }
    void keysStepOverSourceHeaders()
    {
        QFETCH(QString, filter);
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        SidebarFixture f;
        f.load(twoSections());
        // An empty filter string leaves every row shown.
        f.sidebar->filterField()->setText(filter);
        f.show();
        // A click makes the row both current and the only selection, so the key's move can be
        // checked on both.
        f.click(from);
        QCOMPARE(f.library().selection(), idSet({ from }));

        f.key(key);
        QCOMPARE(f.current(), to);
        // Landing on a playlist by key selects it alone.
        QCOMPARE(f.library().selection(), idSet({ to }));
    }

    void leftAndRightOpenCloseAndMoveLikeATree_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("open"); // opened with their chevrons first
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("openAfter");

        QTest::newRow("Right opens a closed folder")
            << QString() << QStringList {} << "sets" << Qt::Key_Right << "sets" << QStringList { "sets" };
        QTest::newRow("Right on an open folder goes to its first row")
            << QString() << QStringList { "sets" } << "sets" << Qt::Key_Right << "warm"
            << QStringList { "sets" };
        QTest::newRow("Right on an empty folder opens it and stays")
            << QString() << QStringList {} << "empty" << Qt::Key_Right << "empty" << QStringList { "empty" };
        QTest::newRow("Right on an open empty folder stays")
            << QString() << QStringList { "empty" } << "empty" << Qt::Key_Right << "empty"
            << QStringList { "empty" };
        QTest::newRow("Right on a playlist stays")
            << QString() << QStringList {} << "jazz" << Qt::Key_Right << "jazz" << QStringList {};
        QTest::newRow("Left closes an open folder")
            << QString() << QStringList { "sets" } << "sets" << Qt::Key_Left << "sets" << QStringList {};
        QTest::newRow("Left on a playlist in a folder goes to the folder")
            << QString() << QStringList { "sets" } << "peak" << Qt::Key_Left << "sets"
            << QStringList { "sets" };
        QTest::newRow("Left on a closed folder inside one goes to the outer folder")
            << QString() << QStringList { "sets" } << "old" << Qt::Key_Left << "sets"
            << QStringList { "sets" };
        QTest::newRow("Left from two levels down goes up one")
            << QString() << QStringList { "sets", "old" } << "jazznight" << Qt::Key_Left << "old"
            << QStringList { "sets", "old" };
        QTest::newRow("Left on a top-level playlist stays")
            << QString() << QStringList {} << "jazz" << Qt::Key_Left << "jazz" << QStringList {};
        // Folders cannot close while filtering: Left goes out instead.
        QTest::newRow("Left on an open folder while filtering goes out")
            << "jazz" << QStringList {} << "old" << Qt::Key_Left << "sets" << QStringList { "sets" };
        QTest::newRow("Right on an open folder while filtering goes in")
            << "jazz" << QStringList {} << "old" << Qt::Key_Right << "jazznight" << QStringList {};
    }
    void leftAndRightOpenCloseAndMoveLikeATree()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, open);
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        QFETCH(QStringList, openAfter);
        SidebarFixture f;
        f.load(folderLibrary());
        f.show();
        // Folders are opened before the filter is set, because chevrons are off while filtering.
        for (const QString& folder : std::as_const(open))
            f.chevron(folder);
        f.sidebar->filterField()->setText(filter);
        // Starting from a current row with nothing selected lets the check below tell opening or
        // closing apart from a move.
        f.setCurrent(from);
        QCOMPARE(f.current(), from);

        f.key(key);
        QCOMPARE(f.current(), to);
        QCOMPARE(f.sidebar->model().manualExpansion(), idSet(openAfter));
        // Opening and closing select nothing; a move selects where it lands, as
        // Up and Down do (a folder: the playlists of it that show).
        const QSet<QString> selection = f.library().selection();
        QCOMPARE(f.shownSelection(), selection);
        // Nothing gets selected exactly when the key left the current row where it was.
        QCOMPARE(selection.isEmpty(), to == from);
        // A move selects where it lands; for a folder, that is only playlists inside it.
        QVERIFY(f.sidebar->model().tree().expandFolders({ to }).contains(selection));
    }

    // Home goes to the first playlist and to the very top, its section's header in view.
    void homeScrollsToTheFirstHeader()
    {
        QList<PlaylistDTO> playlists;
        // Sixty playlists in one section are more than the 600-pixel list can show, so End must
        // scroll.
        for (int n = 0; n < 60; ++n)
            playlists.append(test::playlist(
                QStringLiteral("mix%1").arg(n), PlaylistSourceId::apple, QStringLiteral("Mix %1").arg(n)));
        SidebarFixture f;
        f.load(playlists);
        f.show();
        QListView* list = f.sidebar->listView();
        f.setCurrent(QStringLiteral("mix0"));
        f.key(Qt::Key_End);
        QCOMPARE(f.current(), QStringLiteral("mix59"));
        QVERIFY(list->verticalScrollBar()->value() > 0);

        f.key(Qt::Key_Home);
        QCOMPARE(f.current(), QStringLiteral("mix0"));
        // Home scrolls right to the top, so row 0, the section's header above mix0, is in view
        // too.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QVERIFY(list->viewport()->rect().contains(list->visualRect(f.sidebar->model().index(0))));
    }

    // Escape empties the filter, Down goes on into the list, the desktop's Find key comes back to it.
    void theFilterFieldsKeys()
    {
        SidebarFixture f;
        f.load(folderLibrary());
        f.show();
        f.sidebar->activateWindow();
        // Keyboard focus moves are checked only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(f.sidebar.get()));
        QLineEdit* filter = f.sidebar->filterField();
        filter->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(filter, QStringLiteral("jazz"));
        QCOMPARE(f.sidebar->model().rowOf(QStringLiteral("rock")), -1);
        // Escape empties the field and every row comes back.
        QTest::keyClick(filter, Qt::Key_Escape);
        QCOMPARE(filter->text(), QString());
        QVERIFY(f.sidebar->model().rowOf(QStringLiteral("rock")) >= 0);

        QTest::keyClicks(filter, QStringLiteral("rock"));
        // Down hands the keyboard to the list, on the first row shown, and selects it.
        QTest::keyClick(filter, Qt::Key_Down);
        QVERIFY(f.sidebar->listView()->hasFocus());
        QCOMPARE(f.current(), QStringLiteral("rock"));
        QCOMPARE(f.library().selection(), idSet({ "rock" }));
        // The window is flagged with a keyboard focus change, the attribute Qt styles read to draw
        // focus indicators.
        QVERIFY(f.sidebar->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        // Space on the row already selected leaves the selection unchanged.
        f.key(Qt::Key_Space);
        QCOMPARE(f.library().selection(), idSet({ "rock" }));

        // The platform's Find shortcut returns focus to the field with its text selected, so
        // typing replaces it.
        QTest::keySequence(f.sidebar->listView(), QKeySequence::Find);
        QVERIFY(filter->hasFocus());
        QCOMPARE(filter->selectedText(), QStringLiteral("rock"));
    }

    // The field's clear button keeps its place while the field is empty, drawn
    // as nothing and out of use; a click and an assistive press each empty it.
    void theClearButtonEmptiesTheField_data()
    {
        QTest::addColumn<bool>("assistive");
        QTest::newRow("a click") << false;
        QTest::newRow("an assistive press") << true;
    }
    void theClearButtonEmptiesTheField()
    {
        QFETCH(bool, assistive);
        SidebarFixture f;
        f.load(folderLibrary());
        f.show();
        QLineEdit* field = f.sidebar->filterField();
        QToolButton* clear = nullptr;
        // The clear button is found among the field's tool buttons by its text.
        for (QToolButton* button : field->findChildren<QToolButton*>()) {
            if (button->text() == u"Clear")
                clear = button;
        }
        QVERIFY(clear);
        // While the field is empty, the button keeps its place but is disabled and has no icon.
        QVERIFY(clear->isVisible());
        QVERIFY(!clear->isEnabled());
        QVERIFY(clear->icon().isNull());

        field->setText(QStringLiteral("rock"));
        QVERIFY(clear->isEnabled());
        QVERIFY(!clear->icon().isNull());
        QCOMPARE(f.sidebar->model().rowOf(QStringLiteral("jazz")), -1);
        if (assistive) {
            // The press goes through the button's accessibility interface, which must report a
            // button named Clear.
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(clear);
            QVERIFY(button && button->actionInterface());
            QCOMPARE(button->role(), QAccessible::Button);
            QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Clear"));
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::mouseClick(clear, Qt::LeftButton);
        }
        // Either way, the field empties, the hidden rows return and the button goes back to its
        // empty state.
        QCOMPARE(field->text(), QString());
        QVERIFY(f.sidebar->model().rowOf(QStringLiteral("jazz")) >= 0);
        QVERIFY(!clear->isEnabled());
        QVERIFY(clear->icon().isNull());
    }

    // Down from the filter field goes to the first row shown and selects it, as
    // Down in the list does, whatever was selected or current before: Sync then
    // sends what the rows show selected, and a selection the filter hid does not
    // come back when the filter is cleared.
    void downFromTheFilterSelectsTheFirstRowShown_data()
    {
        QTest::addColumn<bool>("introFirst"); // a playlist "intro" above the folders
        // These gestures run before the filter field gets focus.
        QTest::addColumn<QStringList>("gestures"); // before the filter gets the keyboard
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QSet<QString>>("selection");

        // Worked case: jazz is selected, the filter "rock" shows rock alone, and Down selects
        // rock; jazz does not return when the filter clears.
        QTest::newRow("a playlist selected elsewhere, the filter shows another")
            << false << QStringList { "click jazz" } << "rock"
            << "rock" << idSet({ "rock" });
        QTest::newRow("several selected, the filter shows some of them")
            << false << QStringList { "click jazz", "ctrl-click rock" } << "mix"
            << "rock" << idSet({ "rock" });
        QTest::newRow("no filter: the top row, not the row the keyboard was on")
            << true << QStringList { "click jazz" } << ""
            << "intro" << idSet({ "intro" });
        // The top row is the closed folder Sets, so Down selects its three playlists, the one
        // inside Old included.
        QTest::newRow("the top row is a closed folder: the playlists inside it")
            << false << QStringList { "click rock" } << ""
            << "sets" << idSet({ "warm", "peak", "jazznight" });
    }
    void downFromTheFilterSelectsTheFirstRowShown()
    {
        QFETCH(bool, introFirst);
        QFETCH(QStringList, gestures);
        QFETCH(QString, filter);
        QFETCH(QString, current);
        QFETCH(QSet<QString>, selection);
        SidebarFixture f;
        f.load(introFirst ? introAboveFolders() : folderLibrary());
        f.show();
        f.sidebar->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.sidebar.get()));
        for (const QString& gesture : std::as_const(gestures))
            f.perform(gesture);
        // The gestures must leave something selected, so the test shows that Down replaces it.
        QVERIFY(!f.library().selection().isEmpty());
        QLineEdit* field = f.sidebar->filterField();
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, filter);
        QTest::keyClick(field, Qt::Key_Down);

        QVERIFY(f.sidebar->listView()->hasFocus());
        QCOMPARE(f.current(), current);
        QCOMPARE(f.library().selection(), selection);
        QCOMPARE(f.shownSelection(), selection);
        QCOMPARE(f.syncedIds(), selection);
        // Clearing the filter brings back no selection that the filter had hidden.
        field->clear();
        QCOMPARE(f.library().selection(), selection);
        QCOMPARE(f.syncedIds(), selection);
    }

    void aClickOnASourceHeaderChangesNothing()
    {
        SidebarFixture f;
        f.load(twoSections());
        f.show();
        f.click(QStringLiteral("two"));
        // The header row sits right above "three", the first playlist of the second section.
        const QModelIndex spotify
            = f.sidebar->model().index(f.sidebar->model().rowOf(QStringLiteral("three")) - 1);
        const QPoint onHeader = f.sidebar->listView()->visualRect(spotify).center();
        QTest::mouseClick(f.sidebar->listView()->viewport(), Qt::LeftButton, {}, onHeader);
        // A double click on the header changes nothing either.
        QTest::mouseDClick(f.sidebar->listView()->viewport(), Qt::LeftButton, {}, onHeader);
        QCOMPARE(f.current(), QStringLiteral("two"));
        QCOMPARE(f.library().selection(), idSet({ "two" }));
        // Typing a source's name does not land on its header either.
        QTest::keyClicks(f.sidebar->listView(), QStringLiteral("spo"));
        QCOMPARE(f.current(), QStringLiteral("two"));
    }

    void theKeyboardPositionOutlivesRowsComingAndGoing()
    {
        SidebarFixture f;
        f.load(folderLibrary());
        f.show();

        // Selecting a folder opens it below the folder's row, which stays current.
        f.click(QStringLiteral("sets"));
        QCOMPARE(f.library().selection(), idSet({ "warm", "peak", "jazznight" }));
        f.key(Qt::Key_Down);
        // Down from the folder goes into its first playlist and selects it alone.
        QCOMPARE(f.current(), QStringLiteral("warm"));
        QCOMPARE(f.library().selection(), idSet({ "warm" }));

        // A filter keystroke, a cleared filter and a refresh with one more playlist
        // keep the current row where it was.
        f.sidebar->filterField()->setText(QStringLiteral("a"));
        f.sidebar->filterField()->clear();
        QList<PlaylistDTO> more = folderLibrary();
        // Prepending a playlist moves every row down by one, yet the current row is still warm.
        more.prepend(test::playlist("new", PlaylistSourceId::apple, "New"));
        f.load(more);
        QCOMPARE(f.current(), QStringLiteral("warm"));
        f.key(Qt::Key_Down);
        QCOMPARE(f.current(), QStringLiteral("peak"));

        // A filter that hides the current row leaves it on a playlist, not a header.
        f.sidebar->filterField()->setText(QStringLiteral("rock"));
        QCOMPARE(f.current(), QStringLiteral("rock"));
    }

    void shiftClickAfterRowsChangedExtendsFromTheLastClick()
    {
        SidebarFixture f;
        f.load(folderLibrary());
        f.show();
        f.click(QStringLiteral("jazz"));
        // Opening "Sets" puts three rows above the clicked one.
        QTest::mouseClick(f.sidebar->listView()->viewport(), Qt::LeftButton, {},
            SidebarDelegate::chevronRect(f.rowRect(QStringLiteral("sets")), 0).center());
        QVERIFY(f.sidebar->model().rowOf(QStringLiteral("warm")) >= 0);

        // Jazz Standards, the empty folder Empty and, past the header, Rock Mix.
        f.click(QStringLiteral("rock"), Qt::ShiftModifier);
        QCOMPARE(f.library().selection(), idSet({ "jazz", "rock" }));
    }

    void aDragThatSelectsPassesOverHeaders()
    {
        SidebarFixture f;
        f.load(twoSections());
        f.show();
        QWidget* viewport = f.sidebar->listView()->viewport();
        const QPoint onHeader
            = f.sidebar->listView()
                  ->visualRect(f.sidebar->model().index(f.sidebar->model().rowOf("three") - 1))
                  .center();
        // Sends a move with the left button held, as a drag does, straight to the viewport.
        const auto move = [&](const QPoint& to) {
            QMouseEvent event(
                QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &event);
        };

        QTest::mousePress(viewport, Qt::LeftButton, {}, f.rowRect(QStringLiteral("two")).center());
        move(onHeader);
        // Over the header, the current row stays on two.
        QCOMPARE(f.current(), QStringLiteral("two"));
        move(f.rowRect(QStringLiteral("three")).center());
        QCOMPARE(f.current(), QStringLiteral("three"));
        move(onHeader);
        QCOMPARE(f.current(), QStringLiteral("three"));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onHeader);
        QCOMPARE(f.current(), QStringLiteral("three"));
        // The drag moves the current row but leaves the selection at the pressed row.
        QCOMPARE(f.library().selection(), idSet({ "two" }));

        // A drag that starts on a header selects nothing, wherever it goes.
        QTest::mousePress(viewport, Qt::LeftButton, {}, onHeader);
        move(f.rowRect(QStringLiteral("five")).center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.rowRect(QStringLiteral("five")).center());
        QCOMPARE(f.current(), QStringLiteral("three"));
        QCOMPARE(f.library().selection(), idSet({ "two" }));
    }

    void theScrollPositionOutlivesRowsChangingBelow()
    {
        // Sixty mixes, then a playlist no "mi" finds.
        QList<PlaylistDTO> playlists;
        for (int n = 0; n < 60; ++n)
            playlists.append(test::playlist(
                QStringLiteral("mix%1").arg(n), PlaylistSourceId::apple, QStringLiteral("Mix %1").arg(n)));
        // Zed sorts after the mixes, and "mi" does not find it, so the filters below remove rows
        // past the middle only.
        playlists.append(test::playlist("zed", PlaylistSourceId::apple, "Zed"));
        SidebarFixture f;
        f.load(playlists);
        f.show();
        QListView* list = f.sidebar->listView();
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Scrolls to the middle, so any rows that move above or below would show as a change of
        // the value.
        bar->setValue(bar->maximum() / 2);
        const int middle = bar->value();
        const auto shownInTheMiddle = [&] {
            // The id of the row at the centre of the viewport.
            return list->indexAt(list->viewport()->rect().center()).data(SidebarModel::IdRole).toString();
        };
        const QString inTheMiddle = shownInTheMiddle();
        QVERIFY(inTheMiddle.startsWith(u"mix"));
        // The click sets the row the keyboard goes on from later.
        f.click(inTheMiddle);

        // A refresh that renames the last playlist and adds one after it.
        playlists.last().name = QStringLiteral("Zed Two");
        playlists.append(test::playlist("zz", PlaylistSourceId::apple, "Zz"));
        f.load(playlists);
        QCOMPARE(shownInTheMiddle(), inTheMiddle);
        QCOMPARE(bar->value(), middle);

        // Filter keystrokes that take away rows below only.
        for (const QString& text : { QStringLiteral("m"), QStringLiteral("mi") }) {
            f.sidebar->filterField()->setText(text);
            QCOMPARE(shownInTheMiddle(), inTheMiddle);
            QCOMPARE(bar->value(), middle);
        }

        // The keyboard goes on from the clicked row, and the list stays where it is.
        f.key(Qt::Key_Down);
        QCOMPARE(bar->value(), middle);
        // mid(3) drops the "mix" prefix: a middle row of mix30 gives 30, so the keyboard is
        // expected on mix31.
        QCOMPARE(f.current(), QStringLiteral("mix%1").arg(inTheMiddle.mid(3).toInt() + 1));
    }

    void onlyRowsThatShowSomethingElseRepaint_data()
    {
        QTest::addColumn<QString>("filter"); // before the change
        QTest::addColumn<QString>("change");
        // Headers have no id, so they are listed by their title.
        QTest::addColumn<QStringList>("repainted"); // ids, or a header's title

        // Going from "j" to "ja" keeps every row showing the same thing, so no row repaints.
        QTest::newRow("a filter keystroke that keeps what rows show") << "j"
                                                                      << "filter ja" << QStringList {};
        QTest::newRow("the first letter of a filter opens and dims a folder")
            << ""
            << "filter j" << QStringList { "sets" };
        QTest::newRow("a refresh that renames a playlist") << ""
                                                           << "rename jazz" << QStringList { "jazz" };
        QTest::newRow("a refresh with a new track count") << ""
                                                          << "count jazz" << QStringList { "jazz" };
        // A new playlist changes the count its section's header shows, so the header repaints and
        // is recorded by title.
        QTest::newRow("a refresh with one more playlist: its header counts it")
            << ""
            << "add" << QStringList { "Apple Music" };
        QTest::newRow("a folder opened") << ""
                                         << "open sets" << QStringList { "sets" };
    }
    void onlyRowsThatShowSomethingElseRepaint()
    {
        QFETCH(QString, filter);
        QFETCH(QString, change);
        QFETCH(QStringList, repainted);
        SidebarFixture f;
        QList<PlaylistDTO> playlists = folderLibrary();
        f.load(playlists);
        f.sidebar->filterField()->setText(filter);
        SidebarModel& model = f.sidebar->model();
        QStringList seen;
        // Records each row in every dataChanged range, a header by its title since it has no id.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
            [&](const QModelIndex& top, const QModelIndex& bottom) {
                for (int row = top.row(); row <= bottom.row(); ++row) {
                    const QModelIndex index = model.index(row);
                    const QString id = index.data(SidebarModel::IdRole).toString();
                    seen.append(id.isEmpty() ? index.data(SidebarModel::TitleRole).toString() : id);
                }
            });
        const auto playlist = [&](const QString& id) -> PlaylistDTO& {
            return *std::find_if(
                playlists.begin(), playlists.end(), [&](const PlaylistDTO& p) { return p.id == id; });
        };

        const QString argument = change.section(u' ', 1);
        if (change.startsWith(u"filter")) {
            f.sidebar->filterField()->setText(argument);
        } else if (change.startsWith(u"open")) {
            // Opens the folder through the model directly rather than through a click.
            model.toggleExpansion(argument);
        } else {
            if (change.startsWith(u"rename"))
                playlist(argument).name = QStringLiteral("Jazz Classics");
            else if (change.startsWith(u"count"))
                playlist(argument).trackCount = 12;
            else if (change == u"add")
                playlists.append(test::playlist("new", PlaylistSourceId::apple, "New"));
            // Reloads the edited list; this does not replace the fixture's first list.
            f.load(playlists);
        }
        // The comparison is exact: an extra row, or one row reported twice, fails.
        QCOMPARE(seen, repainted);
    }

    void theCurrentRowShowsTheKeyboardFocus()
    {
        FramedSidebar f;
        QVERIFY(f.activate());
        QListView* list = f.sidebar->listView();
        f.click(QStringLiteral("two"));
        // A click shows no frame; coming in by Tab does, on the current row.
        QVERIFY(list->hasFocus());
        // Focus that came from a mouse click shows no frame on the clicked row.
        QVERIFY(!f.framesOn(QStringLiteral("two")));
        f.sidebar->filterField()->setFocus(Qt::MouseFocusReason);
        // Tab from the filter field is a keyboard focus change, so the current row gets its frame.
        QTest::keyClick(f.sidebar->filterField(), Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QVERIFY(f.framesOn(QStringLiteral("two")));
        f.key(Qt::Key_Down);
        QVERIFY(f.framesOn(QStringLiteral("three")));
        // Without focus, the frame goes away.
        list->clearFocus();
        QVERIFY(!f.framesOn(QStringLiteral("three")));
    }

    // After a click, the keyboard's moves show the current row's frame, also a
    // move with Ctrl that leaves the selection where it was.
    void arrowKeysShowTheCurrentRowsFrame()
    {
        FramedSidebar f;
        QVERIFY(f.activate());
        f.click(QStringLiteral("one"));
        // A click alone shows no frame; the first arrow key brings it.
        QVERIFY(!f.framesOn(QStringLiteral("one")));
        f.key(Qt::Key_Down);
        QVERIFY(f.framesOn(QStringLiteral("two")));
        f.key(Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(f.framesOn(QStringLiteral("three")));
        // Ctrl+Down moves the current row and its frame without changing the selection.
        QCOMPARE(f.library().selection(), idSet({ "two" }));
    }

    void rowTexts()
    {
        PlaylistDTO p = test::playlist("x", PlaylistSourceId::spotify, "Mix %1");
        // The "%1" in the name comes through as it is, and a playlist from test::playlist reads as
        // 0 tracks.
        QCOMPARE(SidebarModel::playlistAccessibleText(p), QStringLiteral("Mix %1, Spotify, 0 tracks"));
        // The folder's name appears inside curly double quotes.
        QCOMPARE(SidebarModel::folderToolTip(QStringLiteral("Sets")),
            QStringLiteral("Select all playlists in \u201CSets\u201D"));
    }
};

MIVO_TEST_WIDGETS(TestSidebarView)
#include "tst_sidebarview.moc"
