/*
 * Qt Test cases that drive each settings pane against a scripted helper client and check which
 * requests reach it and what the panes then show. Most cases build a PaneModel fixture, load a
 * configuration into it, queue a canned outcome per helper method on the scripted client, act on a
 * pane's widgets, and compare the request that was sent or the pane's visible state. Each data
 * slot fills columns that the slot of the same name without "_data" fetches row by row. In
 * eachControlWritesOneField the rows also carry a callback that builds its own pane inside the
 * fixture. Outcomes are queued before the action that sends the request.
 */
#include "App/AppModel.h"
#include "Services/AutomationPermissionMonitor.h"
#include "Services/UpdaterModel.h"
#include "Styling/ButtonStyling.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/StatusPill.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Support/SampleData.h"
#include "Support/SubscriptionAddress.h"
#include "TestSupport/NoUpdates.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/PaneModel.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "TestSupport/UnstartedModel.h"
#include "Transport/ResultRecords.h"
#include "Views/MainCommands.h"
#include "Views/Settings/AccountsSettings.h"
#include "Views/Settings/DiagnosticsSettings.h"
#include "Views/Settings/DoctorCheckDelegate.h"
#include "Views/Settings/DoctorCheckModel.h"
#include "Views/Settings/FormStepper.h"
#include "Views/Settings/OutputSettings.h"
#include "Views/Settings/ProxySettings.h"
#include "Views/Settings/QualitySettings.h"
#include "Views/Settings/SettingsSection.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Settings/SourceOrderModel.h"
#include "Views/Settings/SourceRowDelegate.h"
#include "Views/Settings/SourcesSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace mivo;
using test::button;
using test::find;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

using PanesFixture = test::PaneModel;

// Builds on SampleData's configuration, then overrides every field the rows below depend on, so
// their expected patches can be worked out from these literals.
SafeConfig sampleConfig()
{
    SafeConfig config = SampleData::sampleConfig();
    // YouTube is left out on purpose. The rows that switch a source on, and the order tests, need
    // one known source that starts disabled.
    config.sources = { SourceId::soulseek, SourceId::bandcamp, SourceId::soundcloud };
    // Lossless-only starts off and best quality starts on, so each switch row below flips exactly
    // one of them.
    config.quality = SafeConfig::Quality { QualityFloor::flac, false, true, false };
    // The step rows read their numbers from this record: a search timeout of 7 stepped down by 5
    // gives 2, which is clamped up to 5; stepped up it gives 12; a cool-off of 24 stepped down
    // gives 23.
    config.run = SafeConfig::Run { 20, 4, 2.5, 7, 24 };
    // Verification is on and strict is off, so either identity switch changes only its own flag.
    config.identity = SafeConfig::Identity { true, false };
    config.outputDir = QStringLiteral("~/Music/DjayImport");
    // No subscription is configured here, so the proxy pane offers Save rather than Test for typed
    // text.
    config.proxy = SafeConfig::Proxy { false, false };
    return config;
}

// The sample configuration once a VPN subscription is stored.
SafeConfig withStoredSubscription()
{
    SafeConfig config = sampleConfig();
    // Only the configured flag changes. The proxy pane then shows Test and Forget when its field
    // is empty.
    config.proxy.configured = true;
    return config;
}

// Clicks the enable switch of a source in the Sources pane's list.
void clickSourceSwitch(SourcesSettings& pane, SourceId source)
{
    QListView* list = pane.list();
    // The row is the source's position in the order model, so the source must appear in that
    // order.
    const int row = int(pane.orderModel()->order().indexOf(source));
    const QRect rect = list->visualRect(pane.orderModel()->index(row));
    // The delegate's switchRect gives the part of the row rectangle that holds the switch.
    // visualRect is in viewport coordinates, so the click goes to the viewport at that point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, SourceRowDelegate::switchRect(rect).center());
}

using PaneAction = std::function<void(PanesFixture&)>;

} // namespace

// Each private slot is one test case for Qt Test. A slot ending in _data supplies the rows for its
// namesake.
class TestSettingsPanes : public QObject {
    Q_OBJECT

private slots:
    // Each control of a pane writes exactly one field, the whole record it
    // belongs to, built from what the pane showed.
    void eachControlWritesOneField_data()
    {
        QTest::addColumn<SafeConfig>("config");
        QTest::addColumn<PaneAction>("action");
        // The patch is the exact setConfig payload expected. Fields left unset in it must stay
        // unset in the request.
        QTest::addColumn<ConfigPatch>("patch");

        // The run and quality helpers below capture this copy by reference, so their records start
        // from what the pane shows.
        const SafeConfig config = sampleConfig();
        // Builds a patch that carries only the sources list.
        auto sources = [](QList<SourceId> list) {
            ConfigPatch patch;
            patch.sources = list;
            return patch;
        };
        // A Run write sends the whole record. The helper copies the shown record and applies one
        // change, so the expected patch differs from the configuration in just that field.
        auto run = [&config](auto change) {
            ConfigPatch patch;
            patch.run = config.run;
            change(*patch.run);
            return patch;
        };
        // The same pattern as run, for the Quality record.
        auto quality = [&config](auto change) {
            ConfigPatch patch;
            patch.quality = config.quality;
            change(*patch.quality);
            return patch;
        };

        // Switching SoundCloud off leaves the other two enabled sources, in their existing order,
        // as the whole list sent.
        QTest::newRow("source switched off") << config << PaneAction([](PanesFixture& f) {
            SourcesSettings pane(*f.model);
            // The pane is sized and shown so that visualRect returns real geometry for the click
            // in clickSourceSwitch.
            pane.resize(520, 600);
            pane.show();
            clickSourceSwitch(pane, SourceId::soundcloud);
            QVERIFY(f.sentCount(1));
        }) << sources({ SourceId::soulseek, SourceId::bandcamp });
        SafeConfig none = config;
        none.sources = {};
        // With nothing enabled, switching YouTube on sends a list holding only YouTube.
        QTest::newRow("source switched on with none enabled") << none << PaneAction([](PanesFixture& f) {
            SourcesSettings pane(*f.model);
            pane.resize(520, 600);
            pane.show();
            clickSourceSwitch(pane, SourceId::youtube);
            QVERIFY(f.sentCount(1));
        }) << sources({ SourceId::youtube });
        SafeConfig two = config;
        two.sources = { SourceId::soulseek, SourceId::youtube };
        // The shown order puts the enabled sources first, in their configured order, followed by
        // the disabled ones.
        QTest::newRow("source moved to the top") << two << PaneAction([](PanesFixture& f) {
            SourcesSettings pane(*f.model);
            SourceOrderModel* order = pane.orderModel();
            QCOMPARE(order->order(),
                (QList { SourceId::soulseek, SourceId::youtube, SourceId::bandcamp, SourceId::soundcloud }));
            // Each row is read as its switch.
            QCOMPARE(
                order->index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Enable Soulseek"));
            // Moves row 1 (YouTube) to position 0 through the model itself, with no view or drag.
            // The expected patch shows that the write lists only the enabled sources, in the new
            // order.
            QVERIFY(order->moveRows({}, 1, 1, {}, 0));
            QVERIFY(f.sentCount(1));
        }) << sources({ SourceId::youtube, SourceId::soulseek });
        // The expected record carries 20 results per source. A click on Increase at that value
        // still sends one write, with the clamped number.
        QTest::newRow("results per source clamped at 20") << config << PaneAction([](PanesFixture& f) {
            SourcesSettings pane(*f.model);
            find<QToolButton>(&pane, "Increase Results per source")->click();
            QVERIFY(f.sentCount(1));
        }) << run([](SafeConfig::Run& r) { r.searchCount = 20; });
        // The starting timeout is 7 seconds. 7 − 5 = 2 lies below the minimum, so 5 is written.
        QTest::newRow("search timeout stepped down, clamped at 5")
            << config << PaneAction([](PanesFixture& f) {
                   SourcesSettings pane(*f.model);
                   find<QToolButton>(&pane, "Decrease Search timeout")->click();
                   QVERIFY(f.sentCount(1));
               })
            << run([](SafeConfig::Run& r) { r.searchTimeoutSec = 5; });
        // 7 + 5 = 12 seconds, within range, so the step is written unchanged.
        QTest::newRow("search timeout stepped up by 5") << config << PaneAction([](PanesFixture& f) {
            SourcesSettings pane(*f.model);
            find<QToolButton>(&pane, "Increase Search timeout")->click();
            QVERIFY(f.sentCount(1));
        }) << run([](SafeConfig::Run& r) { r.searchTimeoutSec = 12; });
        // The cool-off steps by one hour here: 24 becomes 23.
        QTest::newRow("cool-off stepped down") << config << PaneAction([](PanesFixture& f) {
            SourcesSettings pane(*f.model);
            find<QToolButton>(&pane, "Decrease Cool-off after a failure")->click();
            QVERIFY(f.sentCount(1));
        }) << run([](SafeConfig::Run& r) { r.cooloffHours = 23; });
        QTest::newRow("quality floor") << config << PaneAction([](PanesFixture& f) {
            QualitySettings pane(*f.model);
            auto* floor = pane.findChild<QComboBox*>();
            // setCurrentIndex alone does not emit activated, which Qt reserves for user choices.
            // The test emits it by hand so the pane writes as if the user had picked index 1,
            // expected as mp3_320.
            floor->setCurrentIndex(1);
            emit floor->activated(1);
            QVERIFY(f.sentCount(1));
        }) << quality([](SafeConfig::Quality& q) { q.floor = QualityFloor::mp3_320; });
        QTest::newRow("lossless only") << config << PaneAction([](PanesFixture& f) {
            QualitySettings pane(*f.model);
            find<SwitchButton>(&pane, "Lossless only")->click();
            QVERIFY(f.sentCount(1));
        }) << quality([](SafeConfig::Quality& q) { q.losslessOnly = true; });
        QTest::newRow("best quality off") << config << PaneAction([](PanesFixture& f) {
            QualitySettings pane(*f.model);
            find<SwitchButton>(&pane, "Prefer best available quality")->click();
            QVERIFY(f.sentCount(1));
        }) << quality([](SafeConfig::Quality& q) { q.bestQuality = false; });
        ConfigPatch verifyOff;
        verifyOff.identity = SafeConfig::Identity { false, false };
        // An identity write carries both flags. Turning verification off sends false for both,
        // with strict kept at its stored false.
        QTest::newRow("verification off keeps strict") << config << PaneAction([](PanesFixture& f) {
            QualitySettings pane(*f.model);
            find<SwitchButton>(&pane, "Verify matches with MusicBrainz + AcoustID")->click();
            QVERIFY(f.sentCount(1));
        }) << verifyOff;
        ConfigPatch strictOn;
        strictOn.identity = SafeConfig::Identity { true, true };
        // Turning strict on sends true for both, so verification stays on in the written record.
        QTest::newRow("strict on keeps verification") << config << PaneAction([](PanesFixture& f) {
            QualitySettings pane(*f.model);
            find<SwitchButton>(&pane, "Strict — reject mismatched recordings")->click();
            QVERIFY(f.sentCount(1));
        }) << strictOn;
        ConfigPatch folder;
        // The expected folder has no trailing slash, although the chooser below returns one. The
        // pane drops it before writing.
        folder.outputDir = QStringLiteral("/srv/music/Crates");
        QTest::newRow("output folder chosen") << config << PaneAction([](PanesFixture& f) {
            // OutputSettings takes a folder chooser, given a parent and a start path, in place of
            // a real dialog. This one ignores both and returns a fixed path.
            OutputSettings pane(
                *f.model, [](QWidget*, const QString&) { return QStringLiteral("/srv/music/Crates/"); });
            pane.chooseButton()->click();
            QVERIFY(f.sentCount(1));
        }) << folder;
    }
    void eachControlWritesOneField()
    {
        QFETCH(SafeConfig, config);
        QFETCH(PaneAction, action);
        QFETCH(ConfigPatch, patch);
        // Each row gets a fresh fixture, so sent() holds only what this row's action caused.
        PanesFixture f;
        QVERIFY(f.load(config));
        // The write itself returns no result. The getConfig outcome answers the reread that
        // follows a write, with the same configuration.
        f.client->enqueue(Method::setConfig, Outcome::absent());
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));

        // A failing QVERIFY or QCOMPARE inside the callback returns from the callback only, not
        // from this slot.
        action(f);
        // Stopping here keeps the comparison below from reading the first element of a sent list
        // that may be empty.
        if (QTest::currentTestFailed())
            return;

        // Only the first request is compared. The reread's getConfig comes after it.
        QCOMPARE(f.client->sent().first().request, Request::setConfig(patch));
    }

    // Every pane is usable before the helper link is attached and fills in
    // once the stores arrive.
    void panesBeforeAndAfterAttach()
    {
        // The model exists without its helper link started, so no configuration is loaded yet.
        test::UnstartedModel unstarted;
        AppModel& model = unstarted.model;
        // SettingsWindow needs an updater. NoUpdates keeps it from finding anything.
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        SettingsWindow window(model, updater);
        window.show();
        auto* accounts = window.findChild<AccountsSettings*>();
        auto* sources = window.findChild<SourcesSettings*>();
        auto* quality = window.findChild<QualitySettings*>();
        auto* output = window.findChild<OutputSettings*>();
        QCOMPARE(window.paneCount(), 8);
        // With no configuration the Accounts pane offers Connect and no Disconnect.
        QVERIFY(button(accounts, "Connect") && !button(accounts, "Disconnect"));
        // Before any configuration, the order model lists all four sources in a default order,
        // with none enabled.
        QCOMPARE(sources->orderModel()->order(),
            (QList { SourceId::soulseek, SourceId::bandcamp, SourceId::soundcloud, SourceId::youtube }));
        for (const SourceId source : sources->orderModel()->order())
            QVERIFY(!sources->orderModel()->isEnabled(source));
        // The Increase button is kept so the same widget can be checked again once the
        // configuration arrives.
        QToolButton* more = find<QToolButton>(sources, "Increase Results per source");
        QVERIFY(!more->isVisibleTo(sources));
        QVERIFY(!find<SwitchButton>(quality, "Lossless only")->isVisibleTo(quality));
        // fullText is read because the visible text may be shortened. "Not set" stands for an
        // unknown folder.
        QCOMPARE(output->pathText()->fullText(), QStringLiteral("Not set"));

        // start() returns a task, and TaskProbe reports when it finishes. The QTRY forms keep
        // processing events until their condition holds or they time out.
        test::TaskProbe<void> started(model.start());
        QTRY_VERIFY(started.isDone());
        QTRY_VERIFY(model.settings() && model.settings()->config());
        QTRY_VERIFY(more->isVisibleTo(sources));
        QVERIFY(find<SwitchButton>(quality, "Lossless only")->isVisibleTo(quality));
        // Once loaded, the configured sources lead the order, in their configured order.
        QCOMPARE(sources->orderModel()->order().mid(0, model.settings()->config()->sources.size()),
            model.settings()->config()->sources);
        QVERIFY(output->pathText()->fullText() != QStringLiteral("Not set"));
    }

    // Blank secrets are never sent (they would erase a stored one); others
    // are sent trimmed, and a refused one says why in the pane.
    void secretsAreTrimmedAndBlankOnesKept_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("typed");
        // An empty optional in sent means nothing may be sent for the row. In error, it means the
        // pane must show no error.
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::addColumn<std::optional<QString>>("error");

        const std::optional<QString> nothing;
        // The same four cases run against the token field of the Sources pane and the key field of
        // the Quality pane.
        for (const QString pane : { "sources", "quality" }) {
            QTest::addRow("%s, empty", qPrintable(pane)) << pane << "" << nothing << nothing;
            // Spaces and a tab count as blank, the same as an empty text.
            QTest::addRow("%s, blanks", qPrintable(pane)) << pane << " \t " << nothing << nothing;
            QTest::addRow("%s, padded", qPrintable(pane))
                << pane << "  key-123 " << std::optional<QString>("key-123") << nothing;
            // The refused row still sends the text. The failure comes back from the helper as an
            // engine error.
            QTest::addRow("%s, refused", qPrintable(pane))
                << pane << "bad" << std::optional<QString>("bad")
                << std::optional<QString>("That key is not valid.");
        }
    }
    void secretsAreTrimmedAndBlankOnesKept()
    {
        QFETCH(QString, pane);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, sent);
        QFETCH(std::optional<QString>, error);
        PanesFixture f;
        QVERIFY(f.load(sampleConfig()));
        // The reply depends on the row: an invalid_params engine error carrying the row's message,
        // or an absent result meaning success.
        f.client->enqueue(Method::storeAccountToken,
            error ? Outcome::engineError("invalid_params", *error) : Outcome::absent());

        // Holding either pane as a SettingsPane lets the same errorText check serve both.
        std::unique_ptr<SettingsPane> view;
        QString field;
        AccountService service;
        if (pane == "sources") {
            view = std::make_unique<SourcesSettings>(*f.model);
            field = "SoundCloud OAuth token";
            service = AccountService::soundcloud;
        } else {
            view = std::make_unique<QualitySettings>(*f.model);
            field = "AcoustID API key";
            service = AccountService::acoustid;
        }
        auto* edit = find<QLineEdit>(view.get(), field);
        QVERIFY(edit);
        edit->setText(typed);
        // Emitting returnPressed submits the field without keyboard events or a shown window.
        emit edit->returnPressed();

        if (!sent) {
            // A zero wait lets queued events run, so a send scheduled for later would appear
            // before the check that nothing was sent.
            QTest::qWait(0);
            QVERIFY(f.client->sent().isEmpty());
            return;
        }
        QVERIFY(f.sentCount(1));
        // The third argument is left empty for both panes' secrets.
        QCOMPARE(f.client->sent().first().request, Request::storeAccountToken(service, *sent, std::nullopt));
        // The wait covers the reply's arrival. For a successful row the error stays empty.
        QTRY_COMPARE(view->errorText(), error);
    }

    // A failed write says why in the pane that made it, in a line of its own
    // that moves none of the controls; the next successful write clears it.
    void failedWriteShowsInThePane()
    {
        PanesFixture f;
        QVERIFY(f.load(sampleConfig()));
        QualitySettings pane(*f.model);
        pane.resize(560, 400);
        pane.show();
        // The layout and the positions compared below are only meaningful once the window has been
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // The write fails, and the helper's message is what the pane must show.
        f.client->enqueue(
            Method::setConfig, Outcome::engineError("internal", "The configuration is read-only."));

        SwitchButton* lossless = find<SwitchButton>(&pane, "Lossless only");
        // Records the switch's position within the pane before the error line appears.
        const QPoint before = lossless->mapTo(&pane, QPoint());
        lossless->click();
        QTRY_COMPARE(pane.errorText(), QStringLiteral("The configuration is read-only."));
        // After the refused write the switch shows the stored value, which is unchecked.
        QVERIFY(!lossless->isChecked()); // still what the helper has
        // Lets the layout settle after the error line is shown, before the position is read again.
        QCoreApplication::processEvents();
        QCOMPARE(lossless->mapTo(&pane, QPoint()).y(), before.y());
        // The error line is looked up among the pane's direct children only. Labels inside the
        // pane's content are nested deeper and so are skipped.
        const auto* line = pane.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(line && line->isVisible() && line->text() == pane.errorText());
        // The line lies outside the viewport that holds the controls, so it covers none of them.
        QVERIFY(!line->geometry().intersects(pane.viewport()->geometry()));

        // A successful write on another switch, followed by the reread, must clear the error left
        // by the failed one.
        f.client->enqueue(Method::setConfig, Outcome::absent());
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { sampleConfig() }));
        find<SwitchButton>(&pane, "Upgrade existing files when better found")->click();
        QTRY_COMPARE(pane.errorText(), std::nullopt);
    }

    // The VPN text is cleared only once the helper took it.
    void vpnSaveClearsTheFieldOnlyOnSuccess()
    {
        PanesFixture f;
        QVERIFY(f.load(sampleConfig()));
        ProxySettings pane(*f.model);
        QLineEdit* field = pane.subscriptionField();
        // Surrounding spaces and a tab check that what is sent is trimmed while the field keeps
        // the text as typed.
        field->setText(QStringLiteral("  https://vpn.example/sub/1\t"));
        QCOMPARE(pane.primaryButton()->text(), QStringLiteral("Save"));
        QVERIFY(pane.primaryButton()->isEnabled());

        // The first save is refused by the helper.
        f.client->enqueue(
            Method::storeAccountToken, Outcome::engineError("invalid_params", "Not a subscription."));
        pane.primaryButton()->click();
        QTRY_COMPARE(pane.errorText(), QStringLiteral("Not a subscription."));
        // After the refusal the field still holds the untrimmed text, so the user can mend it.
        QCOMPARE(field->text(), QStringLiteral("  https://vpn.example/sub/1\t"));
        // The request went out trimmed, under the proxy service.
        QCOMPARE(f.client->sent().first().request,
            Request::storeAccountToken(
                AccountService::proxy, QStringLiteral("https://vpn.example/sub/1"), std::nullopt));

        f.client->enqueue(Method::storeAccountToken, Outcome::absent());
        // After success the reread reports a stored subscription. The pane then switches to its
        // stored state.
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { withStoredSubscription() }));
        pane.primaryButton()->click();
        QTRY_COMPARE(field->text(), QString());
        QCOMPARE(pane.errorText(), std::nullopt);
        // With the field empty and a subscription stored, the primary button becomes Test.
        QCOMPARE(pane.primaryButton()->text(), QStringLiteral("Test"));
        QVERIFY(!pane.forgetButton()->isHidden());
        QVERIFY(pane.findChild<SettingsSection*>()->footer()->text().startsWith(
            QStringLiteral("A subscription URL is stored by the mivo helper.")));
    }

    // A text that is no absolute http or https address is refused under the
    // field, kept there to be mended, and never sent.
    void vpnRefusesWhatIsNoAddress_data()
    {
        QTest::addColumn<QString>("typed");
        // Each row fails the absolute http/https check in a different way: no scheme, another
        // scheme, an empty host, and a host with no scheme.
        QTest::newRow("words") << "not a url";
        QTest::newRow("other scheme") << "vpn://sub/1";
        QTest::newRow("no host") << "https://";
        QTest::newRow("bare host") << "vpn.example/sub";
    }
    void vpnRefusesWhatIsNoAddress()
    {
        QFETCH(QString, typed);
        PanesFixture f;
        QVERIFY(f.load(sampleConfig()));
        ProxySettings pane(*f.model);
        // Shown so that isVisible below reports the refusal line's real state.
        pane.show();
        QLineEdit* field = pane.subscriptionField();
        QTest::keyClicks(field, typed);
        // Typing alone does not show the refusal. It appears only when the text is submitted.
        QVERIFY(!pane.refusalText()->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(pane.refusalText()->isVisible());
        QCOMPARE(pane.refusalText()->text(), SubscriptionAddress::refusalText());
        // Clicking the primary button with the refused text sends nothing and leaves the text in
        // the field.
        pane.primaryButton()->click();
        QCOMPARE(field->text(), typed);
        QTest::qWait(0);
        QVERIFY(f.client->sent().isEmpty());

        // Any edit hides the refusal until the next submit.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!pane.refusalText()->isVisible());
    }

    // The refusal shows below the buttons: they stay where they were, it
    // covers none of them, and no room waits for it under the field.
    void vpnRefusalMovesNoButton()
    {
        PanesFixture f;
        QVERIFY(f.load(withStoredSubscription()));
        ProxySettings pane(*f.model);
        pane.resize(560, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QPushButton* primary = pane.primaryButton();
        // Measures a widget's top edge in pane coordinates, so positions from different parents
        // can be compared.
        const auto top = [&pane](QWidget* widget) { return widget->mapTo(&pane, QPoint()).y(); };
        QCOMPARE(primary->text(), QStringLiteral("Test"));
        QVERIFY(pane.forgetButton()->isVisible());
        const int primaryTop = top(primary);
        const int forgetTop = top(pane.forgetButton());
        const int fieldBottom = top(pane.subscriptionField()) + pane.subscriptionField()->height();
        // The buttons sit at most one large spacing below the field. No space is held open there
        // for a refusal.
        QVERIFY2(primaryTop - fieldBottom <= Tokens::Space::lg,
            qPrintable(
                QStringLiteral("%1 px between the field and the buttons").arg(primaryTop - fieldBottom)));

        // Typing over a stored subscription switches the primary button from Test to Save.
        QTest::keyClicks(pane.subscriptionField(), QStringLiteral("not a url"));
        QCOMPARE(primary->text(), QStringLiteral("Save"));
        primary->click();
        QCoreApplication::processEvents();
        QVERIFY(pane.refusalText()->isVisible());
        QCOMPARE(top(primary), primaryTop);
        QCOMPARE(top(pane.forgetButton()), forgetTop);
        // The refusal appears below both buttons, not between the field and them.
        QVERIFY(top(pane.refusalText()) >= primaryTop + primary->height());
        QVERIFY(top(pane.refusalText()) >= forgetTop + pane.forgetButton()->height());
    }

    // Blank input never saves; a test's result shows until something is typed.
    void vpnTestShowsItsResult()
    {
        PanesFixture f;
        QVERIFY(f.load(withStoredSubscription()));
        ProxySettings pane(*f.model);
        // Blank text is treated as empty. The button stays Test, so blank input cannot be saved.
        pane.subscriptionField()->setText(QStringLiteral("   "));
        QCOMPARE(pane.primaryButton()->text(), QStringLiteral("Test"));

        // The test reply reports failure with a detail. The pane shows "Failed" and the detail
        // separately.
        f.client->enqueue(
            Method::testProxy, Outcome::result(R"({"ok": false, "detail": "Handshake timed out"})"));
        pane.primaryButton()->click();
        QTRY_COMPARE(pane.resultText()->text(), QStringLiteral("Failed"));
        QVERIFY(!pane.resultText()->isHidden());
        QCOMPARE(pane.detailText()->text(), QStringLiteral("Handshake timed out"));

        // Typing hides the last result and switches the button to Save.
        pane.subscriptionField()->setText(QStringLiteral("x"));
        QVERIFY(pane.resultText()->isHidden());
        QCOMPARE(pane.primaryButton()->text(), QStringLiteral("Save"));
        // Only the test request was sent. The Save state was never clicked.
        QCOMPARE(f.client->sentMethods(), QList { Method::testProxy });
    }

    // The order is taken from the configuration held when the pane appears;
    // a later configuration moves rows only when it stores another order than
    // the one shown (written elsewhere, or a move the helper refused).
    void sourceOrderFollowsTheConfiguration()
    {
        PanesFixture f;
        // The pane is built before any configuration is loaded and shows the default order.
        SourcesSettings pane(*f.model);
        const QList<SourceId> initial { SourceId::soulseek, SourceId::bandcamp, SourceId::soundcloud,
            SourceId::youtube };
        QCOMPARE(pane.orderModel()->order(), initial);

        SafeConfig config = sampleConfig();
        config.sources = { SourceId::bandcamp, SourceId::soulseek };
        // Loading while the pane exists reorders it: the enabled sources come first in configured
        // order, then the rest in their previous order.
        QVERIFY(f.load(config));
        const QList<SourceId> taken { SourceId::bandcamp, SourceId::soulseek, SourceId::soundcloud,
            SourceId::youtube };
        QCOMPARE(pane.orderModel()->order(), taken);
        QVERIFY(pane.orderModel()->isEnabled(SourceId::bandcamp));
        QVERIFY(!pane.orderModel()->isEnabled(SourceId::youtube));

        // The shown order already holds Bandcamp before YouTube, which matches the new list. The
        // rows stay put and only YouTube's switch turns on.
        config.sources = { SourceId::bandcamp, SourceId::youtube };
        QVERIFY(f.load(config));
        QCOMPARE(pane.orderModel()->order(), taken);
        QVERIFY(pane.orderModel()->isEnabled(SourceId::youtube));

        // YouTube before Bandcamp differs from the shown order, so the rows move. The remaining
        // sources keep their relative order.
        config.sources = { SourceId::youtube, SourceId::bandcamp };
        QVERIFY(f.load(config));
        QCOMPARE(pane.orderModel()->order(),
            (QList { SourceId::youtube, SourceId::bandcamp, SourceId::soulseek, SourceId::soundcloud }));

        pane.show();
        QCOMPARE(pane.orderModel()->order(),
            (QList { SourceId::youtube, SourceId::bandcamp, SourceId::soulseek, SourceId::soundcloud }));
        pane.hide();
        // An empty list stores no order, so nothing differs from the shown one and the rows stay
        // as they were.
        config.sources = {};
        QVERIFY(f.load(config));
        pane.show();
        QCOMPARE(pane.orderModel()->order(),
            (QList { SourceId::youtube, SourceId::bandcamp, SourceId::soulseek, SourceId::soundcloud }));
    }

    // A sign-in under way shows in the pane and cannot be started twice.
    void spotifySignInShowsWhileUnderWay()
    {
        PanesFixture f;
        SafeConfig signedOut = sampleConfig();
        signedOut.spotifyConnected = false;
        QVERIFY(f.load(signedOut));
        AccountsSettings pane(*f.model);
        QPushButton* connect = button(&pane, "Connect");
        QVERIFY(connect && connect->isEnabled());

        // Held replies keep the sign-in under way until release is called.
        f.client->setHoldReplies(true);
        f.client->enqueue(Method::connectSpotify, Outcome::absent());
        // Started through the model, not the pane, so the pane must pick up a sign-in it did not
        // start.
        f.model->connectSpotify(); // started elsewhere, by the setup wizard say
        QCOMPARE(connect->text(), QStringLiteral("Connecting…"));
        QVERIFY(!connect->isEnabled());
        // Clicking the disabled button sends no second connectSpotify.
        connect->click();
        QCOMPARE(f.client->sentMethods(), QList { Method::connectSpotify });

        SafeConfig signedIn = sampleConfig();
        signedIn.spotifyConnected = true;
        // The replies that follow sign-in: a reread showing Spotify connected, then an empty
        // playlist list.
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { signedIn }));
        f.client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult {}));
        f.client->setHoldReplies(false);
        // Releasing delivers the held replies in queue order.
        f.client->release();
        QTRY_COMPARE(connect->text(), QStringLiteral("Disconnect"));
        QVERIFY(connect->isEnabled());
    }

    // Apple Music's cloud sign-in is not offered on this system: its button
    // does nothing and the row says why.
    void appleMusicIsNotOffered()
    {
        PanesFixture f;
        SafeConfig disconnected = sampleConfig();
        disconnected.appleMusicConnected = false;
        disconnected.spotifyConnected = false;
        QVERIFY(f.load(disconnected));
        AccountsSettings pane(*f.model);
        // The lambda is called at once and collects every button whose text is exactly Connect.
        const QList<QPushButton*> connects = [&] {
            QList<QPushButton*> found;
            for (QPushButton* candidate : pane.findChildren<QPushButton*>())
                if (candidate->text() == "Connect")
                    found.append(candidate);
            return found;
        }();
        // Both accounts are disconnected, so there are two Connect buttons. The first found, in
        // child order, is the disabled one.
        QCOMPARE(connects.size(), 2);
        QVERIFY(!connects.first()->isEnabled());
        QVERIFY(pane.findChild<SettingsSection*>()->footer()->text()
            == AccountsSettings::appleMusicUnavailableText());
    }

    // An Apple Music account the helper reports connected shows as connected
    // even where this system offers no sign-in; only what is missing says so.
    void appleMusicConnectedBeatsUnavailable()
    {
        PanesFixture f;
        SafeConfig connected = sampleConfig();
        connected.appleMusicConnected = true;
        QVERIFY(f.load(connected));
        AccountsSettings pane(*f.model);
        pane.show();
        const auto* section = pane.findChild<SettingsSection*>();
        // With Apple Music connected, the footer speaks of the missing Music app, not of the cloud
        // sign-in.
        QCOMPARE(section->footer()->text(), AccountsSettings::musicAppUnavailableText());
        QPushButton* disconnect = button(&pane, "Disconnect");
        QVERIFY(disconnect && disconnect->isEnabled());
        bool pillShown = false;
        const QList<StatusPill*> pills = section->findChildren<StatusPill*>();
        // Any visible pill reading Connected passes the check, whichever row it belongs to.
        for (const StatusPill* pill : pills)
            pillShown = pillShown || (pill->isVisible() && pill->text() == u"Connected");
        QVERIFY(pillShown);
    }

    // The Music-app row follows the automation consent where there is a Music
    // app: what it says, and the one action that can change it.
    void musicAppRowFollowsTheConsent_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<AppleMusicLocalAccess::Status>("status");
        QTest::addColumn<QString>("pill");
        // The status type must be usable as a QVariant for addColumn to accept it.
        QTest::addColumn<QString>("action"); // the button shown after the pill, "" for none

        using Status = AppleMusicLocalAccess::Status;
        // Where there is no Music app, the row says so whatever the consent status, and no action
        // is offered.
        QTest::newRow("no Music app here") << false << Status::authorized << "Not available"
                                           << "";
        QTest::newRow("authorized") << true << Status::authorized << "Enabled"
                                    << "";
        QTest::newRow("denied") << true << Status::denied << "Denied"
                                << "Open Settings…";
        QTest::newRow("undetermined") << true << Status::undetermined << "Not enabled"
                                      << "Grant Access…";
    }
    void musicAppRowFollowsTheConsent()
    {
        QFETCH(bool, supported);
        QFETCH(AppleMusicLocalAccess::Status, status);
        QFETCH(QString, pill);
        QFETCH(QString, action);
        // The harness gets the consent status and whether a Music app is supported. The model is
        // built from these.
        test::OnboardingHarness harness(true, status, supported);
        harness.loadConfig(sampleConfig());
        AccountsSettings pane(*harness.model);
        pane.show();

        // Only visible pills are gathered, since a row may keep hidden ones.
        QStringList pills;
        for (const StatusPill* shown : pane.findChildren<StatusPill*>())
            if (shown->isVisible())
                pills.append(shown->text());
        // On failure the message lists the pills that were shown.
        QVERIFY2(pills.contains(pill), qPrintable(pills.join(u'|')));
        // Both action buttons always exist. Only the one named for the row may be visible.
        for (const QString button : { "Open Settings…", "Grant Access…" }) {
            QPushButton* found = test::button(&pane, button);
            QVERIFY(found);
            QCOMPARE(found->isVisible(), button == action);
        }
    }

    // Consent granted from the pane lists the Music app's playlists at once.
    void grantingAccessListsTheMusicAppsPlaylists()
    {
        // Answers "permitted" once the user is asked, "not decided" before.
        struct GrantingProbe : AutomationProbe {
            std::optional<qint32> determinePermission(const QString&, bool ask) override
            {
                // The answer depends only on ask, so the first real request turns the status to
                // authorized.
                return ask ? kPermitted : kWouldRequireConsent;
            }
        };
        // The monitor wraps the probe. The model is pointed at it through its options.
        AutomationPermissionMonitor automation(AppleMusicLocalAccess(std::make_shared<GrantingProbe>()));
        AppModel::Options options;
        options.automationPermission = &automation;
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        test::ScriptedHelperClient* client = owned.get();
        // The model takes ownership of the client. The raw pointer kept above stays valid while
        // the model lives.
        AppModel model(std::move(owned), options);
        AccountsSettings pane(model);
        pane.show();
        // Queued before the click, so the playlist listing that follows consent has a reply.
        client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult {}));

        button(&pane, "Grant Access…")->click();
        QTRY_COMPARE(automation.status(), AppleMusicLocalAccess::Status::authorized);
        QTRY_COMPARE(client->sent().size(), 1);
        // The listing asks for the Apple source's playlists.
        QCOMPARE(client->sent().first().request, Request::listPlaylists(PlaylistSourceId::apple));
        QVERIFY(!button(&pane, "Grant Access…")->isVisible());
    }

    // "Choose…" opens at the download folder, or at home when that is gone;
    // the writable check runs each time the pane is shown and after a choice.
    void outputFolderIsCheckedAgain()
    {
        PanesFixture f;
        // QTemporaryDir removes its directory when the test ends.
        QTemporaryDir place;
        const QString folder = place.filePath(QStringLiteral("Crates"));
        QVERIFY(QDir().mkpath(folder));
        SafeConfig config = sampleConfig();
        config.outputDir = folder;
        QVERIFY(f.load(config));
        QStringList startedIn;
        // The chooser records the start path it was given and always returns the same folder.
        OutputSettings pane(*f.model, [&](QWidget*, const QString& start) {
            startedIn.append(start);
            return folder;
        });
        pane.show();
        // The check runs when the pane is shown, against a folder that exists.
        QCOMPARE(pane.section()->footer()->text(), QStringLiteral("Folder is writable."));

        pane.hide();
        // The folder is removed while the pane is hidden. Showing the pane again must check again.
        QVERIFY(QDir(folder).removeRecursively());
        pane.show();
        QCOMPARE(pane.section()->footer()->text(), QStringLiteral("Folder is not writable."));

        QVERIFY(QDir().mkpath(folder));
        // A choice reruns the check: the folder exists again, so it is writable.
        pane.chooseButton()->click();
        QCOMPARE(pane.section()->footer()->text(), QStringLiteral("Folder is writable."));
        QVERIFY(QDir(folder).removeRecursively());
        // This time the folder is gone, both as the start and as the choice.
        pane.chooseButton()->click();
        QCOMPARE(pane.section()->footer()->text(), QStringLiteral("Folder is not writable."));
        // The first choice started at the existing folder. The second started at home, since the
        // folder had been removed.
        QCOMPARE(startedIn, (QStringList { folder, QDir::homePath() }));
    }

    // The configuration is read once each time the window is shown.
    void windowRereadsTheConfigurationPerShowing()
    {
        PanesFixture f;
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        // One getConfig reply is queued for each of the two showings.
        for (int i = 0; i < 2; ++i)
            f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { sampleConfig() }));
        SettingsWindow window(*f.model, updater);
        QCOMPARE(window.paneCount(), 8);
        QCOMPARE(window.size(), SettingsWindow::kSize);
        // Building the window reads nothing. The read happens on show.
        QVERIFY(f.client->sent().isEmpty());

        window.show();
        QVERIFY(f.sentCount(1));
        // Switching panes neither resizes the window nor reads again.
        window.setCurrentPane(3);
        QCOMPARE(window.size(), SettingsWindow::kSize);
        // The short wait gives any late read time to appear before the count is checked.
        QTest::qWait(50);
        QCOMPARE(f.client->sent().size(), 1);

        window.hide();
        window.show();
        QVERIFY(f.sentCount(2));
        QCOMPARE(f.client->sentMethods(), (QList { Method::getConfig, Method::getConfig }));
    }

    // "Settings…" opens one window and raises it again; the window is a top-level
    // window of its own, which closing the main window leaves open.
    void settingsCommandOpensOneTopLevelWindow()
    {
        PanesFixture f;
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        MainCommands commands(*f.model, updater);
        QAction* settings = commands.settingsAction();
        QCOMPARE(settings->text(), QStringLiteral("Settings…"));
        // Qt::CTRL maps to Command on macOS, so this is the usual settings shortcut there.
        QCOMPARE(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        // An application shortcut fires from any window of the app, not only the focused one.
        QCOMPARE(settings->shortcutContext(), Qt::ApplicationShortcut);
        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { sampleConfig() }));

        QMainWindow main;
        main.show();
        settings->trigger();
        // A second trigger must raise the existing window rather than make another.
        settings->trigger();
        // Looks for SettingsWindow instances among all top-level widgets.
        const auto windows = [] {
            QList<SettingsWindow*> found;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<SettingsWindow*>(widget))
                    found.append(window);
            return found;
        };
        QCOMPARE(windows().size(), 1);
        SettingsWindow* window = windows().first();
        QVERIFY(window->isVisible() && !window->parentWidget());
        // Two triggers but one showing, so one read.
        QVERIFY(f.sentCount(1)); // shown once, read once

        // A dialog, which window managers keep above the window it belongs to,
        // that counts for the last-window rule, not a tool window.
        QCOMPARE(window->windowType(), Qt::Dialog);
        // WA_QuitOnClose makes the window count when Qt decides whether the last window has
        // closed.
        QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
        main.close();
        QVERIFY(window->isVisible());
        // QPointer becomes null once the window is deleted.
        const QPointer<SettingsWindow> closing(window);
        window->close();
        // Closing deletes the window, so the next trigger builds a new one.
        QTRY_VERIFY(!closing); // made afresh for the next opening
    }

    // Diagnostics: a failing check with its fix, and a failed fix that says why.
    void diagnosticsRunAndFix()
    {
        PanesFixture f;
        DiagnosticsSettings pane(*f.model);
        // Before any run the placeholder shows in place of the list.
        QVERIFY(pane.placeholder()->isVisibleTo(&pane));
        // The second check has no title, no fixable key, and a status written as "OK" in capitals.
        f.client->enqueue(Method::runDoctor, Outcome::result(R"({"checks": [
            {"id": "ffmpeg", "title": "ffmpeg", "status": "fail", "detail": "Not found.", "fixable": true},
            {"id": "cache", "status": "OK"}]})"));
        pane.runAllButton()->click();
        QTRY_COMPARE(pane.checksModel()->rowCount(), 2);
        QVERIFY(!pane.placeholder()->isVisibleTo(&pane));
        const QModelIndex untitled = pane.checksModel()->index(1);
        // With no title, the check's id is shown.
        QCOMPARE(untitled.data(DoctorCheckModel::TitleRole).toString(), QStringLiteral("cache"));
        // The capitalized "OK" status maps to the minus.circle symbol.
        QCOMPARE(untitled.data(DoctorCheckModel::SymbolRole).toString(), QStringLiteral("minus.circle"));
        QVERIFY(!untitled.data(DoctorCheckModel::FixableRole).toBool());

        f.client->enqueue(Method::doctorFix, Outcome::engineError("internal", "No network."));
        pane.resize(520, 400);
        pane.show();
        QListView* list = pane.list();
        // The option is built the way the view would build it, so the delegate reports where it
        // draws the Fix button in this row.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(pane.checksModel()->index(0));
        option.widget = list;
        auto* delegate = static_cast<QAbstractItemDelegate*>(list->itemDelegate());
        const QRect fix = static_cast<DoctorCheckDelegate*>(delegate)->fixButtonRect(option);
        // Clicking the center of that button in viewport coordinates asks to fix the first check.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fix.center());
        QTRY_COMPARE(pane.errorText(), QStringLiteral("No network."));
        // The fix request carries the check's id.
        QCOMPARE(f.client->sent().last().request, Request::doctorFix(QStringLiteral("ffmpeg")));
    }

    // A check's Fix button is the design system's small bordered button, drawn
    // by its button painting in the state the mouse puts it in (not the
    // toolkit's stock push button).
    void diagnosticsFixIsTheDesignSystemsButton_data()
    {
        QTest::addColumn<int>("state");
        // States are stored as ints, since QStyle::State is a flag type the test combines with
        // bitwise operators.
        QTest::newRow("at rest") << int(QStyle::State_None);
        QTest::newRow("hovered") << int(QStyle::State_MouseOver);
        QTest::newRow("pressed") << int(QStyle::State_MouseOver | QStyle::State_Sunken);
    }
    void diagnosticsFixIsTheDesignSystemsButton()
    {
        QFETCH(int, state);
        PanesFixture f;
        DiagnosticsSettings pane(*f.model);
        f.client->enqueue(Method::runDoctor, Outcome::result(R"({"checks": [
            {"id": "ffmpeg", "title": "ffmpeg", "status": "fail", "detail": "Not found.", "fixable": true}]})"));
        pane.runAllButton()->click();
        QTRY_COMPARE(pane.checksModel()->rowCount(), 1);
        pane.resize(520, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QListView* list = pane.list();
        // qobject_cast fails unless the list's delegate is a DoctorCheckDelegate.
        auto* delegate = qobject_cast<DoctorCheckDelegate*>(list->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex index = pane.checksModel()->index(0);
        QStyleOptionViewItem option;
        // Initialized from the viewport, which the view paints on.
        option.initFrom(list->viewport());
        option.rect = list->visualRect(index);
        option.widget = list;
        const QRect fix = delegate->fixButtonRect(option);
        // Hovering needs the mouse over the button. For the state at rest it is parked at (2, 2),
        // away from it.
        QTest::mouseMove(list->viewport(), state ? fix.center() : QPoint(2, 2));
        // Pressing adds the sunken state on top of the hover.
        if (state & QStyle::State_Sunken)
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, fix.center());

        // Both images start from the same card colour, so only the button's own pixels can differ.
        const QColor card(QStringLiteral("#f4f4f4"));
        const auto canvas = [&] {
            // The canvas is the size of the row. Both paintings are translated so row coordinates
            // land inside it.
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(card);
            return image;
        };
        ButtonStyling::Spec spec;
        spec.style = ButtonStyle::bordered;
        spec.text = QStringLiteral("Fix");
        spec.controlSize = ControlSize::small;
        // Paints the design system's small bordered "Fix" button directly, at the delegate's
        // button rectangle, in the given state.
        const auto designed = [&](int buttonState) {
            QImage image = canvas();
            QPainter painter(&image);
            painter.translate(-option.rect.topLeft());
            QStyleOption button;
            button.initFrom(list);
            button.rect = fix;
            button.state = QStyle::State_Enabled | QStyle::State(buttonState);
            ButtonStyling::paint(painter, button, spec, GlassEnvironment::of(list), list->font());
            // Crops to the button rectangle, shifted into canvas coordinates.
            return image.copy(fix.translated(-option.rect.topLeft()));
        };
        QImage row = canvas();
        {
            QPainter painter(&row);
            painter.translate(-option.rect.topLeft());
            // The delegate paints the whole row into a matching canvas. The block ends the painter
            // before the image is copied.
            delegate->paint(&painter, option, index);
        }
        const QImage drawn = row.copy(fix.translated(-option.rect.topLeft()));
        // The row's button pixels must equal the design system's button in the same state.
        QCOMPARE(drawn, designed(state));
        // Each state looks unlike the button at rest.
        QCOMPARE(drawn == designed(QStyle::State_None), state == QStyle::State_None);
        // Releasing away from the button leaves the mouse up at the end of the row.
        if (state & QStyle::State_Sunken)
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    }
};

MIVO_TEST_WIDGETS(TestSettingsPanes)
#include "tst_settingspanes.moc"
