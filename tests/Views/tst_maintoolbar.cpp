/*
 * Checks that the main tool bar mirrors the app model: which buttons show, whether they are
 * enabled, their tooltips, the review count text and the presence of the VPN control. It also
 * checks that clicks on the buttons reach the model. The fixture builds a model over a scripted
 * helper, an updater over the model's sync state, MainCommands, and the tool bar in a shown main
 * window driven by a manual clock. It then loads a library with one folder and one playlist. The
 * single test changes the selection, the config and the helper events in turn, checking the tool
 * bar after each change.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Support/SampleData.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/Records.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/MainCommands.h"
#include "Views/Toolbar/MainToolbar.h"
#include "Views/Toolbar/ToolbarButton.h"
#include "Views/Toolbar/VPNToolbarControl.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStyleHints>
#include <QToolBar>
#include <QtTest>

using namespace mivo;
using Outcome = test::ScriptedHelperClient::Outcome;

using test::server;

namespace {

PlaylistDTO toolbarPlaylist(const QString& id, bool isFolder)
{
    // Builds a Spotify playlist whose name is its id, marked as a folder or not.
    return test::playlist(id, PlaylistSourceId::spotify, id, isFolder);
}

// The tool bar of a window on a model with a scripted helper and a small library.
struct ToolbarFixture {
    // What the tool bar measures a burst of presses on.
    test::ManualClock clock;
    test::ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdaterModel> updater;
    std::unique_ptr<MainCommands> commands;
    QMainWindow window;
    QToolBar* bar = nullptr;
    MainToolbar* toolbar = nullptr;

    ToolbarFixture()
    {
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        client = owned.get();
        model = std::make_unique<AppModel>(std::move(owned));
        updater = std::make_unique<UpdaterModel>(&model->sync());
        commands = std::make_unique<MainCommands>(*model, *updater);
        bar = window.addToolBar(QStringLiteral("Main"));
        // The tool bar takes the manual clock, so the test decides how much time passes between
        // presses.
        toolbar = new MainToolbar(*model, *commands, bar, clock);
        // The library reply is queued before the refresh that consumes it.
        client->enqueue(Method::listPlaylists,
            Outcome::encoded(
                ListPlaylistsResult { { toolbarPlaylist("folder", true), toolbarPlaylist("mix", false) } }));
        QCoro::waitFor(model->library()->refresh(std::nullopt));
        window.resize(900, 300);
        // The window is shown because shows() tests visibility relative to it.
        window.show();
    }

    // Stores the sample config with the proxy's subscription flag set as given; the VPN control
    // follows that flag.
    void configure(bool subscription)
    {
        SafeConfig config = SampleData::sampleConfig();
        config.proxy = SafeConfig::Proxy { false, subscription };
        client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
        QCoro::waitFor(model->settings()->refresh());
    }

    void deliver(const QList<HelperEvent>& events)
    {
        for (const HelperEvent& event : events)
            client->events().yield(event);
        // Waits until the model has consumed every event, then runs one more pass of the event
        // loop so the tool bar can update.
        QVERIFY(QTest::qWaitFor([this] { return client->events().bufferedCount() == 0; }));
        QTest::qWait(0);
    }

    bool shows(QWidget* button) const { return button->isVisibleTo(&window); }
};

} // namespace

class TestMainToolbar : public QObject {
    Q_OBJECT

private slots:
    void followsTheModel()
    {
        ToolbarFixture f;
        const MainToolbar& t = *f.toolbar;
        // Sync shows from the start but stays disabled until a playlist is selected; Cancel Sync
        // and Review Matches stay hidden.
        QVERIFY(f.shows(t.syncButton()) && !t.syncButton()->isEnabled());
        QVERIFY(!f.shows(t.cancelButton()) && !f.shows(t.reviewButton()));
        QCOMPARE(t.vpnControl(), nullptr);
        QCOMPARE(t.syncButton()->toolTip(),
            QStringLiteral("Sync the selected playlists (%1)")
                .arg(QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText)));
        QCOMPARE(t.cancelButton()->toolTip(),
            QStringLiteral("Cancel the running sync (%1)")
                .arg(QKeySequence(Qt::CTRL | Qt::Key_Period).toString(QKeySequence::NativeText)));
        // The buttons carry no shortcut of their own; their tooltips only name the command's key.
        for (const ToolbarButton* button : { t.syncButton(), t.cancelButton(), t.reviewButton() })
            QVERIFY(button->shortcut().isEmpty());

        // Folders alone do not make a selection to sync.
        f.model->library()->setSelection({ QStringLiteral("folder"), QStringLiteral("gone") });
        // A folder plus an id not in the library leaves nothing to sync.
        QVERIFY(!t.syncButton()->isEnabled());
        f.model->library()->setSelection({ QStringLiteral("folder"), QStringLiteral("mix") });
        QVERIFY(t.syncButton()->isEnabled());

        // The VPN control only while a subscription is stored, made afresh each time.
        f.configure(true);
        // A QPointer clears itself when the control is deleted, which the check after the next
        // configure relies on.
        QPointer<VPNToolbarControl> first = t.vpnControl();
        QVERIFY(first);
        QTRY_VERIFY(f.shows(first));
        f.configure(false);
        QCOMPARE(t.vpnControl(), nullptr);
        // A retrying check, so the old control may be deleted later than the configure call.
        QTRY_VERIFY(!first);

        // A run with two tracks waiting.
        const QList<TrackDTO> tracks { TrackDTO { "pl#0", "A", "B", {}, 100, ArtworkRef::none() },
            TrackDTO { "pl#1", "C", "D", {}, 100, ArtworkRef::none() } };
        // Only "pl#0" needs review at first, so the button reads "1 review".
        f.deliver({ server(ServerEvent::SyncStarted { "c", "run-1", 1 }),
            server(ServerEvent::PlaylistStarted { "c", "pl", 0, "Playlist", tracks }),
            server(ServerEvent::NeedsReview { "c", "pl#0", "", std::nullopt, {} }) });
        QTRY_VERIFY(f.shows(t.cancelButton()) && t.cancelButton()->isEnabled() && !f.shows(t.syncButton()));
        QCOMPARE(t.reviewButton()->text(), QStringLiteral("1 review"));
        f.deliver({ server(ServerEvent::NeedsReview { "c", "pl#1", "", std::nullopt, {} }) });
        QCOMPARE(t.reviewButton()->text(), QStringLiteral("2 reviews"));
        QTRY_VERIFY(f.shows(t.reviewButton()));

        // Clicking the review button opens the inspector on the first waiting track.
        QTest::mouseClick(t.reviewButton(), Qt::LeftButton);
        QVERIFY(f.model->isInspectorPresented());
        QCOMPARE(f.model->focusedReviewTrackId(), QStringLiteral("pl#0"));

        // Well after Cancel Sync took the place of Sync.
        f.clock.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
        // The clock has moved on by a full double-click interval, so this press is not taken as
        // part of a burst with an earlier one. The run is cancelled, and Sync returns in place of
        // Cancel Sync.
        QTest::mouseClick(t.cancelButton(), Qt::LeftButton);
        QCOMPARE(f.model->sync().phase(), SyncPhase::cancelled);
        QTRY_VERIFY(f.shows(t.syncButton()) && t.syncButton()->isEnabled() && !f.shows(t.cancelButton()));
    }
};

MIVO_TEST_WIDGETS(TestMainToolbar)
#include "tst_maintoolbar.moc"
