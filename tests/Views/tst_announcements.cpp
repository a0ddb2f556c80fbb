#include "App/AppModel.h"
#include "State/ToolProvisioningStore.h"
#include "TestSupport/AccessibleEvents.h"
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/Records.h"
#include "TestSupport/SettingsSession.h"
#include "TestSupport/TestMain.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Settings/SourceOrderModel.h"
#include "Views/Settings/SourcesSettings.h"

#include <QApplication>
#include <QListView>
#include <QScopeGuard>
#include <QtTest>
#include <optional>

// What a screen reader hears as things change under the user: a source
// switched in Settings, and the wizard's tools screen from "Get Started" to
// ready or failed. Heard through Qt's own events, as the platform's bridge
// hears them.

using namespace mivo;
using Outcome = test::ScriptedHelperClient::Outcome;
using Session = test::SettingsSession;
using Heard = test::AccessibleEvents::Event;
using test::toolsResult;

namespace {

enum class Change { sourceOn, sourceOff, toolsScreenOpens, toolGoesOn, toolsReady, toolsFailed };

} // namespace

Q_DECLARE_METATYPE(Change)

class AnnouncementsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachChangeIsHeard_data();
    void eachChangeIsHeard();

private:
    // Switches SoundCloud with Space on its row of Settings › Sources; what
    // was heard meanwhile.
    void switchSource(bool on, QList<Heard>& heard);
    // Opens the wizard and takes it by keyboard to the tools screen, whose
    // helper holds its answer, then makes `change` happen; what was heard
    // from the last step on.
    void walkTheToolsScreen(Change change, QList<Heard>& heard);

    std::unique_ptr<Session> m_settings;
};

void AnnouncementsTest::initTestCase()
{
    m_settings = std::make_unique<Session>();
    QVERIFY(m_settings->open(Session::sources));
    QTRY_VERIFY(m_settings->session.model->settings() && m_settings->session.model->settings()->config());
    m_settings->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_settings->window.get()));
}

void AnnouncementsTest::cleanupTestCase()
{
    m_settings.reset();
}

void AnnouncementsTest::eachChangeIsHeard_data()
{
    QTest::addColumn<Change>("change");
    // The event that must be heard, about what, saying what (its description
    // holds this), and for a state change whether the object is now checked.
    QTest::addColumn<QAccessible::Event>("type");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::addColumn<std::optional<bool>>("checked");
    // Where the focus may be said to go meanwhile: nowhere else.
    QTest::addColumn<QStringList>("focusGoesTo");

    const QString soundcloud = QStringLiteral("Enable SoundCloud");
    QTest::newRow("a source switched on")
        << Change::sourceOn << QAccessible::StateChanged << QAccessible::CheckBox << soundcloud << QString()
        << std::optional<bool>(true) << QStringList { soundcloud };
    QTest::newRow("a source switched off")
        << Change::sourceOff << QAccessible::StateChanged << QAccessible::CheckBox << soundcloud << QString()
        << std::optional<bool>(false) << QStringList { soundcloud };
    // Not Back on the way, which the tools being installed turn off: the
    // wizard itself holds the keyboard while the screen comes.
    QTest::newRow("the tools screen opens")
        << Change::toolsScreenOpens << QAccessible::Focus << QAccessible::ListItem << QStringLiteral("yt-dlp")
        << QStringLiteral("Downloading") << std::optional<bool>()
        << QStringList { QStringLiteral("Set Up mivo"), QStringLiteral("Tools"), QStringLiteral("yt-dlp") };
    QTest::newRow("a tool goes a step on")
        << Change::toolGoesOn << QAccessible::DescriptionChanged << QAccessible::ListItem
        << QStringLiteral("yt-dlp") << QStringLiteral("Installing…") << std::optional<bool>()
        << QStringList {};
    QTest::newRow("the tools are ready")
        << Change::toolsReady << QAccessible::Focus << QAccessible::Button << QStringLiteral("Continue")
        << QStringLiteral("All components are ready.") << std::optional<bool>()
        << QStringList { QStringLiteral("Continue") };
    QTest::newRow("the tools failed") << Change::toolsFailed << QAccessible::Focus << QAccessible::Button
                                      << QStringLiteral("Try Again") << QStringLiteral("then try again.")
                                      << std::optional<bool>() << QStringList { QStringLiteral("Try Again") };
}

void AnnouncementsTest::eachChangeIsHeard()
{
    QFETCH(Change, change);
    QFETCH(QAccessible::Event, type);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, says);
    QFETCH(std::optional<bool>, checked);
    QFETCH(QStringList, focusGoesTo);

    QList<Heard> heard;
    if (change == Change::sourceOn || change == Change::sourceOff)
        switchSource(change == Change::sourceOn, heard);
    else
        walkTheToolsScreen(change, heard);
    if (QTest::currentTestFailed())
        return;
    const QString transcript = test::AccessibleEvents::transcript(heard);

    const QList<Heard> told = test::AccessibleEvents::about(heard, type, role, name);
    QVERIFY2(!told.isEmpty(), qPrintable(transcript));
    QVERIFY2(told.last().description.contains(says), qPrintable(told.last().description));
    if (checked) {
        QVERIFY(told.last().changed.checked);
        QCOMPARE(bool(told.last().state.checked), *checked);
    }
    for (const Heard& event : heard) {
        if (event.type == QAccessible::Focus)
            QVERIFY2(focusGoesTo.contains(event.name),
                qPrintable(QStringLiteral("the focus is said to go to '%1'").arg(event.name)));
    }
}

void AnnouncementsTest::switchSource(bool on, QList<Heard>& heard)
{
    std::optional<test::AccessibleEvents> listening;
    const auto keep = qScopeGuard([&] {
        if (listening)
            heard = listening->events();
    });
    auto* pane = m_settings->pane<SourcesSettings>(Session::sources);
    m_settings->window->setCurrentPane(Session::sources);
    QListView* list = pane->list();
    const int row = int(pane->orderModel()->order().indexOf(SourceId::soundcloud));
    const auto isOn
        = [&] { return pane->orderModel()->index(row).data(Qt::CheckStateRole).toInt() == Qt::Checked; };
    list->setCurrentIndex(pane->orderModel()->index(row));
    list->setFocus(Qt::TabFocusReason);
    // Each row starts from the other state, whichever rows ran before it.
    if (isOn() == on) {
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(isOn(), !on);
        QVERIFY(m_settings->session.helperCaughtUp());
    }
    QCOMPARE(isOn(), !on);
    // The screen reader has the row before the change.
    QVERIFY(test::AccessibleTree(m_settings->window.get())
                .find(QAccessible::CheckBox, QStringLiteral("Enable SoundCloud")));
    listening.emplace();
    QTest::keyClick(list, Qt::Key_Space);
    QTRY_COMPARE(isOn(), on);
    QVERIFY(m_settings->session.helperCaughtUp());
}

void AnnouncementsTest::walkTheToolsScreen(Change change, QList<Heard>& heard)
{
    std::optional<test::AccessibleEvents> listening;
    test::OnboardingHarness harness;
    harness.client->setHoldReplies(true);
    harness.client->enqueue(
        Method::provisionTools, Outcome::encoded(toolsResult(change != Change::toolsFailed)));
    SetupCoordinator coordinator(SetupCoordinator::Mode::firstRun, harness.model.get());
    SetupScaffold wizard(coordinator, *harness.model);
    // What was heard, before the wizard goes.
    const auto keep = qScopeGuard([&] {
        if (listening)
            heard = listening->events();
    });
    wizard.show();
    wizard.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    QCOMPARE(QApplication::focusWidget(), wizard.findChild<QWidget*>(QStringLiteral("primary")));

    if (change == Change::toolsScreenOpens)
        listening.emplace();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ToolProvisioningStore* store = harness.model->toolProvisioning();
    QTRY_COMPARE(store->phase(), ToolProvisioningStore::Phase::running);
    auto* tools = wizard.findChild<QListView*>(QStringLiteral("toolList"));
    QTRY_COMPARE(QApplication::focusWidget(), tools);
    // Read as a screen reader reads it on coming there.
    QVERIFY(test::AccessibleTree(&wizard).find(QAccessible::ListItem, QStringLiteral("yt-dlp")));
    if (listening)
        return;

    listening.emplace();
    if (change == Change::toolGoesOn) {
        harness.client->events().yield(test::server(ServerEvent::ToolProgress {
            QStringLiteral("yt-dlp"), ToolPhase::install, std::nullopt, std::nullopt }));
        QTRY_COMPARE(store->tools().first().phase, ToolPhase::install);
        return;
    }
    harness.client->release();
    QTRY_VERIFY(store->phase() != ToolProvisioningStore::Phase::running);
    QTRY_VERIFY(QApplication::focusWidget() != tools);
}

MIVO_TEST_WIDGETS(AnnouncementsTest)
#include "tst_announcements.moc"
