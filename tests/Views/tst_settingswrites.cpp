#include "State/SettingsStore.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Support/SampleData.h"
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/PaneModel.h"
#include "TestSupport/SettingsSession.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/WheelNotch.h"
#include "Transport/HelperClient.h"
#include "Transport/ResultRecords.h"
#include "Transport/Vocabulary.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Settings/AccountsSettings.h"
#include "Views/Settings/FormStepper.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/ProxySettings.h"
#include "Views/Settings/QualitySettings.h"
#include "Views/Settings/SettingsPane.h"
#include "Views/Settings/SettingsSection.h"
#include "Views/Settings/SourceOrderModel.h"
#include "Views/Settings/SourceRowDelegate.h"
#include "Views/Settings/SourcesSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

// Settings as the user changes it, through the real window over the stand-in
// helper and a stored configuration of non-default values.

using namespace mivo;
using mivo::test::wheelOver;
using test::button;
using test::find;
using Session = test::SettingsSession;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

// What the stand-in has written to its configuration file.
nlohmann::json storedConfig(const Session& s)
{
    const QByteArray bytes = s.session.storedBytes();
    return bytes.isEmpty() ? nlohmann::json() : nlohmann::json::parse(bytes.toStdString(), nullptr, false);
}

// The texts `root` shows.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root))
            texts << label->text();
    }
    return texts;
}

// The Spotify row's button: the Accounts pane's last one that connects or disconnects.
QPushButton* spotifyButton(QWidget* pane)
{
    QPushButton* found = nullptr;
    for (QPushButton* candidate : pane->findChildren<QPushButton*>()) {
        const QString text = candidate->text();
        if (text == u"Connect" || text == u"Disconnect" || text == u"Connecting…")
            found = candidate;
    }
    return found;
}

void clickSource(SourcesSettings* pane, SourceId source)
{
    const int row = int(pane->orderModel()->order().indexOf(source));
    const QRect rect = pane->list()->visualRect(pane->orderModel()->index(row));
    QTest::mouseClick(
        pane->list()->viewport(), Qt::LeftButton, {}, SourceRowDelegate::switchRect(rect).center());
}

enum class TwoChanges { twoSources, twoQualitySwitches, stepperTwice, floorThenSwitch };

// Makes two changes in quick succession, the second before the first is answered.
void makeTwoChanges(Session& s, TwoChanges change)
{
    switch (change) {
    case TwoChanges::twoSources: {
        auto* pane = s.pane<SourcesSettings>(Session::sources);
        clickSource(pane, SourceId::bandcamp);
        clickSource(pane, SourceId::soundcloud);
        break;
    }
    case TwoChanges::twoQualitySwitches: {
        auto* pane = s.pane<QualitySettings>(Session::quality);
        find<SwitchButton>(pane, "Prefer best available quality")->click();
        find<SwitchButton>(pane, "Upgrade existing files when better found")->click();
        break;
    }
    case TwoChanges::stepperTwice: {
        auto* pane = s.pane<SourcesSettings>(Session::sources);
        QToolButton* up = find<QToolButton>(pane, "Increase Parallel downloads");
        up->click();
        up->click();
        break;
    }
    case TwoChanges::floorThenSwitch: {
        auto* pane = s.pane<QualitySettings>(Session::quality);
        auto* floor = pane->findChild<QComboBox*>();
        const int index = floor->findText(QStringLiteral("Any"));
        floor->setCurrentIndex(index);
        emit floor->activated(index);
        find<SwitchButton>(pane, "Lossless only")->click();
        break;
    }
    }
}

Session::Pane paneOf(TwoChanges change)
{
    return change == TwoChanges::twoSources || change == TwoChanges::stepperTwice ? Session::sources
                                                                                  : Session::quality;
}

} // namespace

Q_DECLARE_METATYPE(TwoChanges)

namespace {

// One row a pane, with whether it shows the helper's configuration in the
// column `shows`; Diagnostics only when asked for.
void paneRows(const char* shows, bool withDiagnostics)
{
    QTest::addColumn<Session::Pane>("pane");
    QTest::addColumn<bool>(shows);
    const std::pair<const char*, Session::Pane> panes[] = { { "General", Session::general },
        { "Accounts", Session::accounts }, { "Sources", Session::sources }, { "Quality", Session::quality },
        { "Output", Session::output }, { "Corvane VPN", Session::vpn },
        { "Command Line", Session::commandLine }, { "Diagnostics", Session::diagnostics } };
    for (const auto& [name, pane] : panes) {
        if (pane == Session::diagnostics && !withDiagnostics)
            continue;
        const bool showsConfiguration = pane == Session::accounts || pane == Session::sources
            || pane == Session::quality || pane == Session::output || pane == Session::vpn;
        QTest::newRow(name) << pane << showsConfiguration;
    }
}

} // namespace

class TestSettingsWrites : public QObject {
    Q_OBJECT

private slots:
    // Two changes made while the helper holds back its answer to the first
    // both end up stored, each over the other's field untouched.
    void quickChangesAreAllStored_data()
    {
        QTest::addColumn<TwoChanges>("change");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected"); // the stored value under `key`, as JSON

        QTest::newRow("two source switches")
            << TwoChanges::twoSources << "sources" << QByteArray(R"(["soulseek","bandcamp","soundcloud"])");
        QTest::newRow("two quality switches") << TwoChanges::twoQualitySwitches << "quality"
                                              << QByteArray(R"({"bestQuality":true,"floor":"flac",)"
                                                            R"("losslessOnly":true,"upgradeEnabled":true})");
        QTest::newRow("a stepper pressed twice") << TwoChanges::stepperTwice << "run"
                                                 << QByteArray(R"({"concurrency":4,"cooloffHours":12.0,)"
                                                               R"("searchCount":9,"searchTimeoutSec":45.0,)"
                                                               R"("toleranceSec":3.0})");
        QTest::newRow("the floor, then a switch")
            << TwoChanges::floorThenSwitch << "quality"
            << QByteArray(R"({"bestQuality":false,"floor":"any",)"
                          R"("losslessOnly":false,"upgradeEnabled":false})");
    }
    void quickChangesAreAllStored()
    {
        QFETCH(TwoChanges, change);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);
        Session s({ { "MIVO_STANDIN_DELAY", "setConfig=1500" } });
        const nlohmann::json before = storedConfig(s);
        QVERIFY(s.open(paneOf(change)));
        QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);

        makeTwoChanges(s, change);

        const nlohmann::json want = nlohmann::json::parse(expected.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(storedConfig(s)[key.toStdString()] == want, 20000);
        QVERIFY(s.session.helperCaughtUp());
        nlohmann::json after = storedConfig(s);
        QCOMPARE(after[key.toStdString()], want);
        // Nothing else was written over.
        for (const char* other : { "sources", "quality", "run", "outputDir", "identity" }) {
            if (key != QLatin1String(other))
                QCOMPARE(after[other], before[other]);
        }
        QCOMPARE(s.pane<SettingsPane>(paneOf(change))->errorText(), std::nullopt);
    }

    // A change the helper refuses puts the control back and says why.
    void aRefusedChangeIsPutBack_data()
    {
        QTest::addColumn<Session::Pane>("pane");
        QTest::addColumn<QString>("control");

        QTest::newRow("a source switch") << Session::sources << "Bandcamp";
        QTest::newRow("a quality switch") << Session::quality << "Prefer best available quality";
        QTest::newRow("the matching switch")
            << Session::quality << "Verify matches with MusicBrainz + AcoustID";
    }
    void aRefusedChangeIsPutBack()
    {
        QFETCH(Session::Pane, pane);
        QFETCH(QString, control);
        Session s({ { "MIVO_STANDIN_FAIL", "setConfig=internal" } });
        const QByteArray before = s.session.storedBytes();
        QVERIFY(s.open(pane));
        QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);
        const SafeConfig held = *s.session.model->settings()->config();
        auto* shown = s.pane<SettingsPane>(pane);

        std::function<bool()> isOn;
        if (pane == Session::sources) {
            auto* sources = s.pane<SourcesSettings>(pane);
            clickSource(sources, SourceId::bandcamp);
            isOn = [sources] { return sources->orderModel()->isEnabled(SourceId::bandcamp); };
        } else {
            auto* button = find<SwitchButton>(shown, control);
            const bool was = button->isChecked();
            button->click();
            isOn = [button, was] { return button->isChecked() != was; };
        }
        QVERIFY(isOn()); // shown at once

        QTRY_COMPARE_WITH_TIMEOUT(
            shown->errorText(), QStringLiteral("Simulated failure of setConfig"), 20000);
        QVERIFY(!isOn());
        QCOMPARE(s.session.model->settings()->config(), held);
        QVERIFY(visibleTexts(shown).contains(QStringLiteral("Simulated failure of setConfig")));
        QCOMPARE(s.session.storedBytes(), before);
    }

    // Scrolling the pane over a pop-up that does not have focus changes
    // nothing; once focused by a click or Tab, it takes the wheel.
    void theWheelChangesOnlyAFocusedPopUp_data()
    {
        QTest::addColumn<Session::Pane>("pane");
        QTest::addColumn<bool>("focused");

        QTest::newRow("quality floor") << Session::quality << false;
        QTest::newRow("theme") << Session::general << false;
        QTest::newRow("quality floor, focused") << Session::quality << true;
    }
    void theWheelChangesOnlyAFocusedPopUp()
    {
        QFETCH(Session::Pane, pane);
        QFETCH(bool, focused);
        Session s;
        const QByteArray before = s.session.storedBytes();
        QVERIFY(s.open(pane));
        QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);
        auto* shown = s.pane<SettingsPane>(pane);
        auto* popUp = shown->findChild<QComboBox*>();
        QVERIFY(popUp && popUp->isVisible());
        QCOMPARE(popUp->focusPolicy(), Qt::StrongFocus);
        const int index = popUp->currentIndex();
        const AppAppearance appearance = s.session.defaults->appAppearance();
        if (focused) {
            s.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
            // Tabbed to from the tab bar, as the user does.
            for (int presses = 0; presses < 20 && !popUp->hasFocus(); ++presses)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(popUp->hasFocus());
        }
        QScrollBar* bar = shown->verticalScrollBar();
        const int scrolled = bar->value();

        wheelOver(popUp);

        QCOMPARE(popUp->currentIndex() != index, focused);
        QCOMPARE(bar->value() != scrolled, !focused && bar->maximum() > 0); // the pane scrolled instead
        QVERIFY(s.session.helperCaughtUp());
        QCOMPARE(s.session.storedBytes() != before, focused && pane == Session::quality);
        QCOMPARE(s.session.defaults->appAppearance(), appearance);
    }

    // The user clicks into a field of one pane and then another pane's tab:
    // the keyboard stays on the tab bar, and the new pane's pop-up, which the
    // toolkit would have handed the focus, does not take the wheel.
    void aPaneSwitchHandsNoPopUpTheWheel_data()
    {
        QTest::addColumn<Session::Pane>("from");
        QTest::addColumn<QString>("field"); // the accessible name of the field clicked into
        QTest::addColumn<Session::Pane>("to");

        QTest::newRow("SoundCloud token, then General")
            << Session::sources << "SoundCloud OAuth token" << Session::general;
        QTest::newRow("SoundCloud token, then Quality")
            << Session::sources << "SoundCloud OAuth token" << Session::quality;
        QTest::newRow("VPN subscription, then Quality")
            << Session::vpn << "Subscription URL" << Session::quality;
        QTest::newRow("AcoustID key, then General")
            << Session::quality << "AcoustID API key" << Session::general;
    }
    void aPaneSwitchHandsNoPopUpTheWheel()
    {
        QFETCH(Session::Pane, from);
        QFETCH(QString, field);
        QFETCH(Session::Pane, to);
        Session s;
        const QByteArray before = s.session.storedBytes();
        QVERIFY(s.open(from));
        QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        auto* edit = find<QLineEdit>(s.window->pane(from), field);
        QVERIFY(edit && edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        const AppAppearance appearance = s.session.defaults->appAppearance();

        QTest::mouseClick(s.window->tabButton(to), Qt::LeftButton);
        QCOMPARE(s.window->currentPane(), int(to));
        QCOMPARE(QApplication::focusWidget(), s.window->tabButton(to));
        auto* popUp = s.window->pane(to)->findChild<QComboBox*>();
        QVERIFY(popUp && popUp->isVisible());
        const int index = popUp->currentIndex();
        wheelOver(popUp);

        QCOMPARE(popUp->currentIndex(), index);
        QVERIFY(s.session.helperCaughtUp());
        QCOMPARE(s.session.storedBytes(), before);
        QCOMPARE(s.session.defaults->appAppearance(), appearance);
    }

    // A source switched on whose answer is lost: the helper is killed while
    // it holds the answer back, or answers after the time-out (on the model's
    // clock, which the test moves on once the helper took the change). The
    // switch stays on while nothing is known, and the pane ends showing what
    // the (restarted) helper holds; only a change it does not hold is
    // reported, with the reason its answer was lost. The answer that comes
    // after the time-out changes nothing.
    void aWriteWhoseAnswerWasLostEndsAsTheHelperHoldsIt_data()
    {
        QTest::addColumn<QByteArray>("switchName");
        QTest::addColumn<QByteArray>("switchValue");
        QTest::addColumn<bool>("kill"); // the helper, once it took the change
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("reason");

        QTest::newRow("killed while the answer is held")
            << QByteArray("MIVO_STANDIN_DELAY") << QByteArray("setConfig=8000") << true << true << QString();
        QTest::newRow("answered after the time-out")
            << QByteArray("MIVO_STANDIN_DELAY") << QByteArray("setConfig=4000") << false << true << QString();
        QTest::newRow("crashed before taking it")
            << QByteArray("MIVO_STANDIN_CRASH_ON") << QByteArray("setConfig,signal:9") << false << false
            << QStringLiteral("The mivo helper stopped unexpectedly.");
    }
    void aWriteWhoseAnswerWasLostEndsAsTheHelperHoldsIt()
    {
        QFETCH(QByteArray, switchName);
        QFETCH(QByteArray, switchValue);
        QFETCH(bool, kill);
        QFETCH(bool, held);
        QFETCH(QString, reason);
        const bool timesOut = !kill && held;
        test::ManualClock clock;
        Session s({ { switchName.constData(), switchValue } }, test::StandInSession::storedConfig(),
            timesOut ? &clock : nullptr);
        QVERIFY(s.open(Session::sources));
        SettingsStore* settings = s.session.model->settings();
        QTRY_VERIFY_WITH_TIMEOUT(settings->config(), 20000);
        auto* pane = s.pane<SourcesSettings>(Session::sources);
        const auto youtubeShown = [pane] { return pane->orderModel()->isEnabled(SourceId::youtube); };
        // Until the outcome is known, the switch stays as the user set it.
        bool putBackEarly = false;
        connect(settings, &SettingsStore::configChanged, this, [&] {
            if (settings->hasUnansweredWrites() || !settings->fieldsInFlight().isEmpty())
                putBackEarly = putBackEarly || !youtubeShown();
        });

        test::LogCapture log;
        clickSource(pane, SourceId::youtube);
        QVERIFY(youtubeShown());
        if (kill || timesOut) {
            QTRY_VERIFY_WITH_TIMEOUT(
                storedConfig(s)["sources"].dump().find("youtube") != std::string::npos, 20000);
            if (kill)
                static_cast<HelperClient*>(s.session.model->client())->process().kill();
            else
                clock.advance(HelperClienting::kDefaultTimeout + std::chrono::seconds(1));
        }

        QTRY_VERIFY_WITH_TIMEOUT(settings->fieldsInFlight().isEmpty(), 40000);
        QVERIFY(!putBackEarly);
        QVERIFY(s.session.helperCaughtUp());
        const bool stored = storedConfig(s)["sources"].dump().find("youtube") != std::string::npos;
        QCOMPARE(stored, held);
        QCOMPARE(youtubeShown(), held);
        QCOMPARE(settings->config()->sources.contains(SourceId::youtube), held);
        QTRY_COMPARE(pane->errorText(), held ? std::nullopt : std::optional(reason));
        if (timesOut) {
            // The answer came after the time-out (an answer within it would not be dropped).
            const auto droppedLate = [&log] {
                const QStringList warnings = log.texts(QStringLiteral(".client"), QtWarningMsg);
                return std::any_of(warnings.begin(), warnings.end(),
                    [](const QString& text) { return text.startsWith(u"dropping late reply to "); });
            };
            QTRY_VERIFY_WITH_TIMEOUT(droppedLate(), 20000);
            QVERIFY(s.session.helperCaughtUp());
            QVERIFY(youtubeShown());
            QVERIFY(settings->fieldsInFlight().isEmpty());
            QCOMPARE(pane->errorText(), std::nullopt);
        }
    }

    // An account action whose answer is lost: the helper is killed while it
    // holds the answer back, or answers after the time-out (on the model's
    // clock, which the test moves on). The helper took each one; once it can
    // be read again, the pane shows what it holds, without a word of failure.
    void anAccountActionWhoseAnswerWasLostEndsAsTheHelperHoldsIt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("kill"); // else answered after the time-out

        for (const char* action : { "Disconnect Spotify", "Connect Spotify", "Forget VPN", "Save VPN" }) {
            QTest::addRow("%s, killed while the answer is held", action) << QString(action) << true;
            QTest::addRow("%s, answered after the time-out", action) << QString(action) << false;
        }
    }
    void anAccountActionWhoseAnswerWasLostEndsAsTheHelperHoldsIt()
    {
        QFETCH(QString, action);
        QFETCH(bool, kill);
        const bool spotify = action.contains(u"Spotify");
        // What the action leaves the helper holding.
        const bool connects = action.startsWith(u"Connect") || action.startsWith(u"Save");
        const QByteArray method = action.startsWith(u"Connect") ? "connectSpotify"
            : action.startsWith(u"Save")                        ? "storeAccountToken"
                                                                : "disconnectAccount";
        nlohmann::json config = test::StandInSession::storedConfig();
        config["spotifyConnected"] = spotify ? !connects : true;
        config["proxy"] = { { "enabled", false }, { "configured", !spotify && !connects } };
        test::ManualClock clock;
        Session s({ { "MIVO_STANDIN_DELAY", method + (kill ? "=8000" : "=6000") } }, config,
            kill ? nullptr : &clock);
        QVERIFY(s.open(spotify ? Session::accounts : Session::vpn));
        SettingsStore* settings = s.session.model->settings();
        QTRY_VERIFY_WITH_TIMEOUT(settings->config(), 20000);
        QWidget* pane = s.window->pane(spotify ? Session::accounts : Session::vpn);
        const auto held = [&s, spotify]() -> std::optional<bool> {
            const nlohmann::json stored = storedConfig(s);
            if (!stored.is_object())
                return std::nullopt;
            return spotify ? stored.value("spotifyConnected", false)
                           : stored["proxy"].value("configured", false);
        };

        if (spotify) {
            spotifyButton(pane)->click();
        } else if (connects) {
            test::find<QLineEdit>(pane, QStringLiteral("Subscription URL"))
                ->setText(QStringLiteral("https://vpn.example/subscription/abc"));
            test::button(pane, QStringLiteral("Save"))->click();
        } else {
            test::button(pane, QStringLiteral("Forget"))->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(held() == connects, 20000);
        if (kill) {
            static_cast<HelperClient*>(s.session.model->client())->process().kill();
        } else {
            const auto timeout = spotify && connects
                ? AppModel::kConnectSpotifyTimeout
                : std::chrono::duration_cast<std::chrono::seconds>(HelperClienting::kDefaultTimeout);
            clock.advance(timeout + std::chrono::seconds(1));
        }

        if (spotify) {
            QPushButton* button = spotifyButton(pane);
            QTRY_COMPARE_WITH_TIMEOUT(
                button->text(), connects ? QStringLiteral("Disconnect") : QStringLiteral("Connect"), 40000);
            QCOMPARE(settings->spotifyConnected(), connects);
            // A sign-in ends once the playlists were read again too.
            QTRY_VERIFY(!s.session.model->isSigningIn(AccountService::spotify));
            QCOMPARE(s.session.model->sync().banner(), std::nullopt);
        } else {
            auto* section = pane->findChild<SettingsSection*>();
            QTRY_COMPARE_WITH_TIMEOUT(section->footer()->text(), ProxySettings::footerText(connects), 40000);
            QCOMPARE(settings->proxyConfigured(), connects);
            QCOMPARE(test::button(pane, QStringLiteral("Forget"))->isVisibleTo(pane), connects);
            // Taken, so not kept to be sent again.
            QTRY_VERIFY(test::find<QLineEdit>(pane, QStringLiteral("Subscription URL"))->text().isEmpty());
        }
        QTRY_COMPARE(static_cast<SettingsPane*>(pane)->errorText(), std::nullopt);
        QVERIFY(s.session.helperCaughtUp());
        QCOMPARE(held(), connects);
    }

    // A change whose answer is lost when the helper then goes for good (every
    // relaunch crashes until the application gives up): nothing says the
    // helper does not hold it, so the switch stays as the user set it and the
    // pane says it is not confirmed, and why. The helper did take it.
    void aLostWriteIsNotConfirmedWhenTheHelperIsGoneForGood()
    {
        Session s({ { "MIVO_STANDIN_DELAY", "setConfig=8000" } });
        QVERIFY(s.open(Session::sources));
        SettingsStore* settings = s.session.model->settings();
        QTRY_VERIFY_WITH_TIMEOUT(settings->config(), 20000);
        auto* pane = s.pane<SourcesSettings>(Session::sources);
        clickSource(pane, SourceId::youtube);
        QTRY_VERIFY_WITH_TIMEOUT(
            storedConfig(s)["sources"].dump().find("youtube") != std::string::npos, 20000);

        test::ScopedEnvironment relaunches { { "MIVO_STANDIN_CRASH_AT_START", "signal:9" } };
        static_cast<HelperClient*>(s.session.model->client())->process().kill();

        QTRY_VERIFY_WITH_TIMEOUT(s.session.model->startupError(), 40000);
        QTRY_COMPARE(pane->errorText(),
            SettingsPane::notConfirmedText(QStringLiteral("The mivo helper stopped unexpectedly.")));
        QVERIFY(pane->orderModel()->isEnabled(SourceId::youtube));
        QCOMPARE(settings->fieldsInFlight(), QStringList { QStringLiteral("sources") });
    }

    // Quitting while a change waits for its answer: the helper's input stays
    // open for the quit's grace, and a change answered within it is saved
    // without a word; one that is not is logged with its field.
    void aQuitWaitsForAWriteWithinTheGrace_data()
    {
        QTest::addColumn<QByteArray>("delay");
        QTest::addColumn<bool>("answered");

        QTest::newRow("answered within the grace") << QByteArray("setConfig=1000") << true;
        QTest::newRow("not answered within it") << QByteArray("setConfig=30000") << false;
    }
    void aQuitWaitsForAWriteWithinTheGrace()
    {
        QFETCH(QByteArray, delay);
        QFETCH(bool, answered);
        Session s({ { "MIVO_STANDIN_DELAY", delay } });
        QVERIFY(s.open(Session::sources));
        SettingsStore* settings = s.session.model->settings();
        QTRY_VERIFY_WITH_TIMEOUT(settings->config(), 20000);
        auto* pane = s.pane<SourcesSettings>(Session::sources);
        clickSource(pane, SourceId::soundcloud);
        QVERIFY(settings->hasUnansweredWrites());
        test::LogCapture log;

        s.window.reset();
        s.session.window->hide();
        const auto stop = s.session.model->stopHelper();

        QVERIFY(stop);
        QCOMPARE(settings->hasUnansweredWrites(), !answered);
        const QStringList warnings = log.texts(QStringLiteral(".app"), QtWarningMsg);
        const bool logged = warnings.contains(
            QStringLiteral("quitting with settings changes not known to be saved: sources"));
        QVERIFY2(logged == !answered, qPrintable(warnings.join(u'|')));
        QVERIFY(storedConfig(s)["sources"].dump().find("soundcloud") != std::string::npos);
    }

    // While the configuration is on its way, every pane that shows it says it
    // is reading, and shows no control that would stand for a made-up value.
    void aPaneWaitingForTheConfigurationSaysItIsReading_data() { paneRows("reads", true); }
    void aPaneWaitingForTheConfigurationSaysItIsReading()
    {
        QFETCH(Session::Pane, pane);
        QFETCH(bool, reads);
        Session s({ { "MIVO_STANDIN_DELAY", "getConfig=1500" } });
        QVERIFY(s.open(pane));
        SettingsStore* settings = s.session.model->settings();
        QVERIFY(!settings->config());
        auto* shown = s.pane<SettingsPane>(pane);
        const auto controlsShown = [shown] {
            int count = 0;
            for (QWidget* control : shown->findChildren<QWidget*>()) {
                const bool isControl = qobject_cast<QAbstractButton*>(control)
                    || qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control)
                    || qobject_cast<QListView*>(control);
                count += isControl && control->isVisibleTo(shown);
            }
            return count;
        };

        QCOMPARE(shown->showsReading(), reads);
        QCOMPARE(visibleTexts(shown).contains(QStringLiteral("Reading settings\u2026")), reads);
        if (!reads)
            return;
        QCOMPARE(controlsShown(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(settings->config(), 20000);
        QVERIFY(!shown->showsReading());
        QVERIFY(!shown->showsReadFailure());
        QVERIFY(controlsShown() > 0);
    }

    // A configuration that cannot be read is said in every pane that shows it,
    // with the helper's words, instead of made-up values or an endless bar.
    void aFailedReadIsSaid_data() { paneRows("says", false); }
    void aFailedReadIsSaid()
    {
        QFETCH(Session::Pane, pane);
        QFETCH(bool, says);
        Session s({ { "MIVO_STANDIN_FAIL", "getConfig=internal" } });
        QVERIFY(s.open(pane));
        SettingsStore* settings = s.session.model->settings();
        QTRY_COMPARE_WITH_TIMEOUT(settings->readState(), SettingsStore::ReadState::failed, 20000);
        QCOMPARE(settings->readError(), QStringLiteral("Simulated failure of getConfig"));
        auto* shown = s.pane<SettingsPane>(pane);

        QCOMPARE(shown->showsReadFailure(), says);
        QPushButton* retry = button(shown, QStringLiteral("Try Again"));
        if (!says) {
            QVERIFY(!retry || !retry->isVisibleTo(shown));
            return;
        }
        QVERIFY(retry && retry->isVisibleTo(shown));
        QVERIFY(!shown->showsReading());
        const QStringList texts = visibleTexts(shown);
        QVERIFY2(texts.contains(QStringLiteral("mivo could not read its settings from the helper.")),
            qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("Simulated failure of getConfig")));
        QVERIFY(!texts.contains(QStringLiteral("Not set"))); // no made-up values

        // Try Again reads again: the stand-in refuses once more, and says so again.
        QSignalSpy states(settings, &SettingsStore::readStateChanged);
        retry->click();
        QCOMPARE(settings->readState(), SettingsStore::ReadState::reading);
        QVERIFY(!shown->showsReadFailure());
        QTRY_COMPARE_WITH_TIMEOUT(settings->readState(), SettingsStore::ReadState::failed, 20000);
        QCOMPARE(states.size(), 2);
        QVERIFY(shown->showsReadFailure());
    }

    // Try Again after a failed read brings the pane back once a read succeeds;
    // a re-read that fails over a held configuration keeps the controls and says so.
    void tryAgainBringsThePaneBack()
    {
        test::PaneModel f;
        QualitySettings pane(*f.model);
        f.client->enqueue(Method::getConfig, { Outcome::timeout(), Outcome::timeout() });
        QCoro::waitFor(f.model->settings()->refresh());
        QVERIFY(pane.showsReadFailure());
        QVERIFY(!pane.showsReading());
        QVERIFY(!pane.findChild<QComboBox*>()->isVisibleTo(&pane));

        f.client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
        button(&pane, QStringLiteral("Try Again"))->click();
        QVERIFY(pane.showsReading());
        QTRY_VERIFY(f.model->settings()->config());
        QVERIFY(!pane.showsReadFailure());
        QVERIFY(pane.findChild<QComboBox*>()->isVisibleTo(&pane));
        QCOMPARE(
            f.client->sentMethods(), (QList { Method::getConfig, Method::getConfig, Method::getConfig }));

        f.client->enqueue(Method::getConfig, { Outcome::timeout(), Outcome::timeout() });
        QCoro::waitFor(f.model->settings()->refresh());
        QVERIFY(pane.showsReadFailure());
        QVERIFY(pane.findChild<QComboBox*>()->isVisibleTo(&pane));
    }

    // A row of the source list moves one place at a time by Alt with an arrow
    // key or by its Move Up and Move Down actions, as a drag moves it: the
    // helper stores the enabled sources in the new order, and the moved row
    // stays the current one, so the next key moves it on.
    void thePriorityMovesByKeyAndByAction_data()
    {
        QTest::addColumn<QString>("start"); // the source whose row is current
        QTest::addColumn<QStringList>("steps"); // "up", "down" (Alt+arrow), or an action's name
        QTest::addColumn<QByteArray>("stored"); // the sources stored after, as JSON
        QTest::addColumn<QString>("current"); // the current row's source after

        // Shown: soulseek, bandcamp, youtube (enabled, in that order), soundcloud.
        QTest::newRow("Alt+Down") << "soulseek" << QStringList { "down" }
                                  << QByteArray(R"(["bandcamp","soulseek","youtube"])") << "soulseek";
        QTest::newRow("Alt+Down twice, one place each")
            << "soulseek" << QStringList { "down", "down" }
            << QByteArray(R"(["bandcamp","youtube","soulseek"])") << "soulseek";
        QTest::newRow("Alt+Up") << "youtube" << QStringList { "up" }
                                << QByteArray(R"(["soulseek","youtube","bandcamp"])") << "youtube";
        QTest::newRow("Move Up action") << "youtube" << QStringList { "Move Up" }
                                        << QByteArray(R"(["soulseek","youtube","bandcamp"])") << "youtube";
        QTest::newRow("Move Down action") << "bandcamp" << QStringList { "Move Down" }
                                          << QByteArray(R"(["soulseek","youtube","bandcamp"])") << "bandcamp";
        QTest::newRow("a disabled row passed by an enabled one")
            << "youtube" << QStringList { "down" } << QByteArray(R"(["soulseek","bandcamp","youtube"])")
            << "youtube";
        QTest::newRow("Alt+Up on the first row stays")
            << "soulseek" << QStringList { "up" } << QByteArray(R"(["soulseek","bandcamp","youtube"])")
            << "soulseek";
    }
    void thePriorityMovesByKeyAndByAction()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, stored);
        QFETCH(QString, current);
        nlohmann::json config = test::StandInSession::storedConfig();
        config["sources"] = { "soulseek", "bandcamp", "youtube" };
        Session s({}, config);
        QVERIFY(s.open(Session::sources));
        QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);
        auto* pane = s.pane<SourcesSettings>(Session::sources);
        QListView* list = pane->list();
        const auto rowOf = [&](const QString& source) {
            return int(pane->orderModel()->order().indexOf(*fromRawString<SourceId>(source)));
        };
        const test::AccessibleTree tree(s.window.get());
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(pane->orderModel()->index(rowOf(start)));

        for (const QString& step : steps) {
            if (step == u"up" || step == u"down") {
                QTest::keyClick(list, step == u"up" ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
                continue;
            }
            QAccessibleInterface* row
                = QAccessible::queryAccessibleInterface(list)->child(list->currentIndex().row());
            QVERIFY(row && row->actionInterface());
            QVERIFY2(row->actionInterface()->actionNames().contains(step),
                qPrintable(row->actionInterface()->actionNames().join(u',')));
            row->actionInterface()->doAction(step);
        }

        const nlohmann::json want = nlohmann::json::parse(stored.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(storedConfig(s)["sources"] == want, 20000);
        QVERIFY(s.session.helperCaughtUp());
        QCOMPARE(storedConfig(s)["sources"], want);
        QCOMPARE(list->currentIndex().row(), rowOf(current));
        QCOMPARE(s.session.model->settings()->config()->sources.size(), qsizetype(want.size()));
        QCOMPARE(pane->errorText(), std::nullopt);
    }

    // A switch changes just its source in the list the store holds now: an
    // order stored elsewhere while the pane is shown is what the rows show
    // and what the write keeps.
    void aSourceSwitchKeepsTheStoredOrder()
    {
        test::PaneModel f;
        SafeConfig config = SampleData::sampleConfig();
        config.sources = { SourceId::youtube, SourceId::soulseek };
        QVERIFY(f.load(config));
        SourcesSettings pane(*f.model);
        pane.resize(520, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        config.sources = { SourceId::soulseek, SourceId::youtube }; // the wizard reordered them, say
        QVERIFY(f.load(config));
        QCOMPARE(pane.orderModel()->order().first(), SourceId::soulseek);

        f.client->enqueue(Method::setConfig, Outcome::absent());
        clickSource(&pane, SourceId::bandcamp);
        ConfigPatch expected;
        expected.sources = QList { SourceId::soulseek, SourceId::youtube, SourceId::bandcamp };
        QVERIFY(!f.client->sent().isEmpty());
        QCOMPARE(f.client->sent().first().request, Request::setConfig(expected));
    }

    // Settings opened on the first launch while the start-up read is held
    // back reads again, superseding it: the first-run wizard still waits for
    // a read that brings the configuration, and opens on what the helper holds.
    void settingsDuringTheStartUpReadKeepsTheWizardWaiting()
    {
        test::StandInSession session({ { "MIVO_STANDIN_DELAY", "getConfig=1000" } });
        bool configHeldWhenOpened = false;
        connect(session.model.get(), &AppModel::isOnboardingPresentedChanged, this, [&] {
            if (session.model->isOnboardingPresented())
                configHeldWhenOpened = session.model->settings() && session.model->settings()->config();
        });
        QVERIFY(session.showAndWaitForTheHelper());
        QVERIFY(!session.model->settings()->config());
        SettingsWindow window(*session.model, *session.updater, *session.defaults);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTRY_VERIFY_WITH_TIMEOUT(session.model->setupCoordinator(), 20000);
        QVERIFY(configHeldWhenOpened);
        SetupCoordinator* coordinator = session.model->setupCoordinator();
        QCOMPARE(coordinator->mode(), SetupCoordinator::Mode::firstRun);
        QCOMPARE(coordinator->selectedSources(), QList<SourceId> { SourceId::soulseek });
        QCOMPARE(coordinator->outputDir(), QStringLiteral("~/MyDJ"));
    }
};

MIVO_TEST_WIDGETS(TestSettingsWrites)
#include "tst_settingswrites.moc"
