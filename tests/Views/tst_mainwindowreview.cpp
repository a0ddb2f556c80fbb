/*
 * Runs the whole main window through one sync as a user would. initTestCase points the home, data,
 * config and helper variables at a temporary directory; QtTest runs it before syncReviewAndTrash,
 * so they are set before the model starts. The test waits for the library, selects every playlist
 * and clicks Sync. It answers each review the run pauses on through the inspector until the phase
 * reaches done. It then checks the banners and trashes the leftover files.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "Views/Banners/OrphansBanner.h"
#include "Views/Banners/SyncBannerView.h"
#include "Views/MainWindow.h"
#include "Views/Review/ReviewInspector.h"
#include "Views/Toolbar/ToolbarButton.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;

namespace {

// Upper bound in milliseconds (30 s) for each wait below. The QTRY_ and qWaitFor waits return as
// soon as their condition holds, so only a stuck run uses the whole time.
constexpr int kReviewTimeoutMs = 30000;

} // namespace

// The window against the stand-in helper, as a user drives it: select, Sync,
// answer the reviews from the inspector, see the banners, trash the leftovers.
class TestMainWindowReview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every variable below points into this directory, so the case stops here if it could not
        // be created.
        QVERIFY(m_home.isValid());
        // Nothing of the user's is read or written: configuration, data and trash
        // live in a temporary home.
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QString>> {
                 { "HOME", m_home.path() },
                 { "XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")) },
                 { "XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")) },
                 { "MIVO_HELPER_PATH", test::standInHelperPath() },
                 { "MIVO_STANDIN_CONFIG", m_home.filePath(QStringLiteral("helper.json")) },
                 { "MIVO_STANDIN_LIBRARY", QStringLiteral("2x12") },
                 { "MIVO_STANDIN_EVENT_RATE", QStringLiteral("0") } })
            qputenv(name, value.toLocal8Bit());
    }

    void syncReviewAndTrash()
    {
        AppModel::Options options;
        options.cliTool.toolPaths = { m_home.filePath(QStringLiteral("bin/mivo")) };
        options.cliTool.preferredTarget = [] { return std::optional<QString>(); };
        AppModel model(options);
        // Set up before: the first-launch wizard stays closed.
        model.defaults().setDidOnboard(true);
        // The updater is built on the model's sync object and the window on both. Members are
        // destroyed in reverse order, so window goes first, then updater, then model.
        UpdaterModel updater(&model.sync());
        MainWindow window(model, updater);
        window.show();
        // library() can be null before the helper answers, so the pointer is checked before its
        // load state.
        QTRY_VERIFY_WITH_TIMEOUT(model.library() && model.library()->loadState() == LibraryStore::LoadState::loaded(),
            kReviewTimeoutMs);

        QSet<QString> ids;
        for (const PlaylistDTO& playlist : model.library()->playlists())
            ids.insert(playlist.id);
        // The ids go into a set, so duplicates collapse. selectionChanged is called after
        // setSelection so the rest of the window sees the new selection.
        model.library()->setSelection(ids);
        model.selectionChanged();

        auto* sync = window.findChild<ToolbarButton*>(QStringLiteral("syncButton"));
        auto* review = window.findChild<ToolbarButton*>(QStringLiteral("reviewButton"));
        auto* inspector = window.findChild<ReviewInspector*>();
        auto* banner = window.findChild<SyncBannerView*>();
        auto* orphans = window.findChild<OrphansBanner*>();
        // findChild gives null for a missing or mistyped widget; this stops the case before any of
        // them is used.
        QVERIFY(sync && review && inspector && banner && orphans);
        QTRY_VERIFY(sync->isEnabled());
        QTest::mouseClick(sync, Qt::LeftButton);

        // The helper reports an expired Spotify sign-in early in the run.
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), kReviewTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(banner->reconnectButton()->isVisible(), kReviewTimeoutMs);

        // The run stops at every track it cannot match until the inspector answers.
        int answered = 0;
        const auto waiting = [&model](const QString& id) {
            for (const auto& track : model.sync().reviewQueue()) {
                if (track->id() == id)
                    return true;
            }
            return false;
        };
        // Each pass answers one review. It waits for a queued review with its button shown, or for
        // the end of the run. It opens the inspector and accepts the best candidate. Then it waits
        // until that track has left the queue, so the next pass cannot answer it again.
        while (true) {
            // The button follows the queue a moment later; wait for both.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return (review->isVisible() && !model.sync().reviewQueue().isEmpty())
                        || model.sync().phase() == SyncPhase::done;
                },
                kReviewTimeoutMs));
            if (model.sync().phase() == SyncPhase::done)
                break;
            QTest::mouseClick(review, Qt::LeftButton);
            QVERIFY(window.inspectorPane()->isVisible());
            QVERIFY(inspector->showsTrack());
            // Read before the click, because accepting moves the focus on to another track.
            const QString decided = model.focusedReviewTrackId().value_or(QString());
            QTest::mouseClick(inspector->acceptBestButton(), Qt::LeftButton);
            ++answered;
            QTRY_VERIFY_WITH_TIMEOUT(!waiting(decided), kReviewTimeoutMs);
        }
        QVERIFY(answered >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(model.sync().phase(), SyncPhase::done, kReviewTimeoutMs);
        QCOMPARE(model.sync().reviewCount(), 0);
        // summary is checked before it is dereferenced; failed below overallTotal shows that some
        // tracks went through.
        QVERIFY(model.sync().summary() && model.sync().summary()->failed < model.sync().overallTotal());

        QTRY_VERIFY_WITH_TIMEOUT(orphans->isVisible(), kReviewTimeoutMs);
        QVERIFY(orphans->summaryText().endsWith(QLatin1String("leftover files no longer in your playlists")));
        QTest::mouseClick(orphans->trashButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!orphans->isVisible(), kReviewTimeoutMs);
        QVERIFY(model.orphans()->paths().isEmpty());
        QCOMPARE(model.orphans()->lastError(), std::nullopt);
    }

private:
    QTemporaryDir m_home;
};

MIVO_TEST_WIDGETS(TestMainWindowReview)
#include "tst_mainwindowreview.moc"
