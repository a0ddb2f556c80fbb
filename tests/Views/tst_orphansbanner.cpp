/*
 * Tests the orphans banner, which shows the leftover files held in an OrphansStore. It offers
 * Show/Hide, Move to Trash, Keep and a reveal button on each listed row. BannerFixture builds an
 * AppModel over a ScriptedHelperClient, places the banner at the bottom of a shown window and
 * swaps its reveal action for a recorder. Each test feeds paths into the store with accumulate and
 * drives the banner by clicks. The client can hold its scripted replies and release them later, so
 * a trash request can be watched while it is still in flight.
 */
#include "App/AppModel.h"
#include "Styling/GlassEnvironment.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Views/Banners/OrphanFileDelegate.h"
#include "Views/Banners/OrphansBanner.h"
#include "Views/DisclosurePanel.h"
#include "Views/FittedListView.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace mivo;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

// Builds count numbered paths under /music/out; paths(2) gives "Track 1.flac" and "Track 2.flac",
// and zero gives an empty list. Equal counts give equal lists, which the tests compare against
// what the banner lists or sends.
QStringList paths(int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result.append(QStringLiteral("/music/out/Track %1.flac").arg(i));
    return result;
}

// The fixture owns the model and the top-level window. The banner is a child of window and is
// deleted with it. client points at the helper client now owned by model and is valid only while
// model lives.
struct BannerFixture {
    test::ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;
    QWidget window;
    OrphansBanner* banner = nullptr;
    QStringList revealed;
    bool revealWorks = true; // whether a file manager answers

    explicit BannerFixture(bool reduceMotion = false)
    {
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        // The raw pointer is taken before ownership moves into AppModel, so tests can still script
        // the client.
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned));
        GlassResolver glass;
        glass.reduceMotion = reduceMotion;
        // The glass settings, including reduceMotion, are attached to the window before the banner
        // is created as its child.
        GlassEnvironment::set(&window, glass);
        banner = new OrphansBanner(*model, &window);
        // Along the bottom edge, as the main window places it.
        auto* column = new QVBoxLayout(&window);
        column->addStretch(1);
        column->addWidget(banner);
        // Each reveal is recorded and answered with a ready task that holds revealWorks. The flag
        // is read when the reveal runs, not when the lambda is made, so a test can change it
        // between clicks.
        banner->setReveal([this](QString path) {
            revealed.append(path);
            return test::readyTask(revealWorks);
        });
        window.resize(700, 500);
        window.show();
    }

    OrphansStore& store() { return *model->orphans(); }
};

} // namespace

class TestOrphansBanner : public QObject {
    Q_OBJECT

private slots:
    // The first ten files are listed, the rest counted.
    void listIsCutAtTen_data()
    {
        // The rows trace the cut at ten. With 11 paths, 10 are listed and "1 more file" is left,
        // in the singular. With 25, 10 are listed and 15 remain. At ten or fewer the more text is
        // empty.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("more");
        QTest::newRow("one") << 1 << "1 leftover file no longer in your playlists" << 1 << "";
        QTest::newRow("exactly ten") << 10 << "10 leftover files no longer in your playlists" << 10 << "";
        QTest::newRow("eleven") << 11 << "11 leftover files no longer in your playlists" << 10
                                << "and 1 more file\u2026";
        QTest::newRow("twenty-five") << 25 << "25 leftover files no longer in your playlists" << 10
                                     << "and 15 more files\u2026";
    }
    void listIsCutAtTen()
    {
        QFETCH(int, count);
        QFETCH(QString, summary);
        QFETCH(int, listed);
        QFETCH(QString, more);

        BannerFixture f;
        // The card stays hidden while the store is empty and appears on the first accumulate. Its
        // list stays empty until Show is pressed.
        QVERIFY(f.banner->isHidden());
        f.store().accumulate(paths(count));
        QVERIFY(f.banner->isVisible());
        QCOMPARE(f.banner->summaryText(), summary);
        QVERIFY(f.banner->listedPaths().isEmpty());

        QTest::mouseClick(f.banner->showButton(), Qt::LeftButton);
        QCOMPARE(f.banner->showButton()->text(), QStringLiteral("Hide"));
        QCOMPARE(f.banner->listedPaths(), paths(count).mid(0, listed));
        QCOMPARE(f.banner->moreText(), more);
        QCOMPARE(f.banner->fileList()->model()->rowCount(), listed);

        QTest::mouseClick(f.banner->showButton(), Qt::LeftButton);
        QCOMPARE(f.banner->showButton()->text(), QStringLiteral("Show"));
        // The fold away may be animated, so the list is polled until it empties.
        QTRY_VERIFY(f.banner->listedPaths().isEmpty());
    }

    // Show and Hide fold the list open and shut, or at once under reduce
    // motion; either way the card ends as tall as its content, and a change of
    // mind midway ends where the last press asked.
    void showAndHideFold_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduce motion") << true;
    }
    void showAndHideFold()
    {
        QFETCH(bool, reduceMotion);
        BannerFixture f(reduceMotion);
        f.store().accumulate(paths(12));
        DisclosurePanel* panel = f.banner->listPanel();
        // Height of the card with the list folded, taken after the paths arrive. Both folds below
        // must return to it.
        const int collapsed = f.banner->sizeHint().height();

        QTest::mouseClick(f.banner->showButton(), Qt::LeftButton);
        // Right after the click the panel moves only when animated; under reduce motion it is
        // already at its end state.
        QCOMPARE(panel->isMoving(), !reduceMotion);
        QVERIFY(panel->isVisible());
        QTRY_VERIFY(!panel->isMoving());
        QCOMPARE(f.banner->listedPaths().size(), 10);
        QTRY_COMPARE(panel->height(), panel->content()->height());
        QVERIFY(panel->height() > 0);
        // The card must grow by more than half the open panel's height, not by an exact amount.
        QTRY_VERIFY(f.banner->sizeHint().height() > collapsed + panel->height() / 2);
        // Once the fold has finished, the content carries no graphics effect.
        QCOMPARE(panel->content()->graphicsEffect(), nullptr);

        QTest::mouseClick(f.banner->showButton(), Qt::LeftButton);
        QCOMPARE(panel->isMoving(), !reduceMotion);
        QTRY_VERIFY(panel->isHidden());
        QVERIFY(!panel->isMoving());
        QTRY_COMPARE(f.banner->sizeHint().height(), collapsed);

        // Hide pressed while the list still opens.
        QTest::mouseClick(f.banner->showButton(), Qt::LeftButton);
        // The second press comes before the animated opening can finish. The button text and the
        // final hidden panel must follow this last press.
        QTest::mouseClick(f.banner->showButton(), Qt::LeftButton);
        QCOMPARE(f.banner->showButton()->text(), QStringLiteral("Show"));
        QTRY_VERIFY(!panel->isMoving());
        QVERIFY(panel->isHidden());
        QTRY_COMPARE(f.banner->sizeHint().height(), collapsed);
    }

    // Move to Trash sends every path once: it is disabled while the request is
    // out. A failure shows the store's error and keeps the files listed.
    void trashInFlightAndFailure()
    {
        BannerFixture f;
        f.store().accumulate(paths(3));
        // Replies are held so the request stays in flight. The first trashOrphans reply is an
        // engine error and the second is Outcome::absent().
        f.client->setHoldReplies(true);
        f.client->enqueue(Method::trashOrphans,
            { Outcome::engineError("io_error", "The trash is full."), Outcome::absent() });
        QTest::mouseClick(f.banner->trashButton(), Qt::LeftButton);
        // While disabled, the second click below must add nothing; waiting() then counts exactly
        // one held request.
        QVERIFY(!f.banner->trashButton()->isEnabled());
        QTest::mouseClick(f.banner->trashButton(), Qt::LeftButton);
        QTRY_COMPARE(f.client->waiting(), 1);
        f.client->release();
        QTRY_VERIFY(f.banner->trashButton()->isEnabled());
        // Only one request was sent, and it carries all three paths in order.
        QCOMPARE(f.client->sentMethods(), QList<Method>({ Method::trashOrphans }));
        QCOMPARE(f.client->sent().first().request, Request::trashOrphans(paths(3)));
        QCOMPARE(f.banner->errorText(), QStringLiteral("The trash is full."));
        QVERIFY(f.banner->isVisible());
        QCOMPARE(f.banner->summaryText(), QStringLiteral("3 leftover files no longer in your playlists"));

        // With replies no longer held, this click takes the second scripted outcome. The card then
        // hides and the store empties.
        f.client->setHoldReplies(false);
        QTest::mouseClick(f.banner->trashButton(), Qt::LeftButton);
        QTRY_VERIFY(f.banner->isHidden());
        QVERIFY(f.store().paths().isEmpty());
    }

    // Keep hides the card for good, also when more files arrive.
    void keepHidesForGood()
    {
        BannerFixture f;
        f.store().accumulate(paths(2));
        QTest::mouseClick(f.banner->keepButton(), Qt::LeftButton);
        QVERIFY(f.banner->isHidden());
        // A later batch arrives after Keep; the card must stay hidden and no request reaches the
        // client.
        f.store().accumulate({ QStringLiteral("/music/out/late.mp3") });
        QVERIFY(f.banner->isHidden());
        QVERIFY(f.client->sent().isEmpty());
    }

    void revealButtonOfARow()
    {
        BannerFixture f;
        f.store().accumulate(paths(3));
        // Opens the list directly rather than through the Show button, so the rows exist for the
        // clicks below.
        f.banner->setExpanded(true);
        FittedListView* list = f.banner->fileList();
        QStyleOptionViewItem option;
        option.initFrom(list);
        const QModelIndex second = list->model()->index(1, 0);
        option.rect = list->visualRect(second);
        // The button rect is computed the same way the delegate computes it: from the second row's
        // style option and its path. The click therefore lands on the button.
        const QRect button = OrphanFileDelegate::revealRect(option, paths(3)[1]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(f.revealed, QStringList { paths(3)[1] });
        // A click on the name reveals nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, option.rect.topLeft() + QPoint(30, 4));
        QCOMPARE(f.revealed.size(), 1);
        // Assistive technology hears what the button does.
        QCOMPARE(
            second.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Reveal in File Manager"));
        // The successful reveal left the sync banner empty.
        QCOMPARE(f.model->sync().banner(), std::nullopt);

        // Without a file manager that could show it, the sync banner says so.
        f.revealWorks = false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(f.revealed.size(), 2);
        // The failed reveal's banner may appear after the click returns, so it is polled. The
        // message names only the file name, not the folder.
        QTRY_VERIFY(f.model->sync().banner().has_value());
        QCOMPARE(f.model->sync().banner()->message,
            QStringLiteral("No file manager could show \u201C%1\u201D.")
                .arg(QFileInfo(paths(3)[1]).fileName()));
        QCOMPARE(f.model->sync().banner()->kind, SyncBanner::Kind::error);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // A trailing slash yields the last folder's name. A bare name comes back unchanged. The
        // root path "/" comes back as itself rather than empty.
        QTest::newRow("file") << "/a/b/Song.flac"
                              << "Song.flac";
        QTest::newRow("trailing slash") << "/a/b/"
                                        << "b";
        QTest::newRow("no folder") << "Song.mp3"
                                   << "Song.mp3";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(OrphanFileDelegate::fileName(path), name);
    }
};

MIVO_TEST_WIDGETS(TestOrphansBanner)
#include "tst_orphansbanner.moc"
