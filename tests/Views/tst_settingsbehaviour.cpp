/*
 * Tests how the Settings panes behave, against a model loaded with sample or altered
 * configurations. It covers the quality pane's summary sentence, the General pane's writing of the
 * theme and glass choices to an INI defaults file, its report when that file cannot be read or
 * stored, and its two buttons. BehaviourFixture adds a defaults path inside the PaneModel's
 * directory. shownText and choose read and drive widgets the way a user would. The checks also
 * confirm that General sends the helper client nothing, and that the notes in the pane and in the
 * main window's banner clear once storing works again.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Support/SampleData.h"
#include "Support/UserDefaults.h"
#include "TestSupport/FixedAccessibility.h"
#include "TestSupport/NoUpdates.h"
#include "TestSupport/PaneModel.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/Banners/SyncBannerView.h"
#include "Views/MainWindow.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/QualitySettings.h"
#include "Views/Settings/SettingsWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace mivo;
using test::button;
using test::find;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

// Adds a defaults.ini path inside the fixture's own dir, so each test reads and writes its own
// file.
struct BehaviourFixture : test::PaneModel {
    QString defaultsPath() const { return dir.filePath(QStringLiteral("defaults.ini")); }
};

// The text a pane shows that begins with `start`.
QString shownText(QWidget* pane, const QString& start)
{
    // Returns the first label visible within the pane whose text starts with `start`. isVisibleTo
    // lets this work on a pane that is never shown. An empty string means no such note is showing.
    for (const QLabel* label : pane->findChildren<QLabel*>()) {
        if (label->text().startsWith(start) && label->isVisibleTo(pane))
            return label->text();
    }
    return {};
}

void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for text the box lacks, which fails the QVERIFY.
    const int index = box->findText(text);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so it is
    // emitted here by hand to act as that pick.
    emit box->activated(index);
}

} // namespace

class TestSettingsBehaviour : public QObject {
    Q_OBJECT

private slots:
    // The sentence under the quality controls, for every floor with and
    // without "best" and "upgrade"; "Lossless only" never changes it, and the
    // pane redraws it when the configuration changes.
    void qualitySummary_data()
    {
        QTest::addColumn<QualityFloor>("floor");
        QTest::addColumn<bool>("best");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<QString>("sentence");

        // Each row's name joins the floor's raw string with ", best" and ", upgrade" when those
        // are set.
        const auto row = [](QualityFloor floor, bool best, bool upgrade, const char* sentence) {
            QTest::addRow(
                "%s%s%s", qPrintable(rawString(floor)), best ? ", best" : "", upgrade ? ", upgrade" : "")
                << floor << best << upgrade << QString::fromUtf8(sentence);
        };
        row(QualityFloor::flac, false, false, "mivo will accept only lossless FLAC.");
        row(QualityFloor::flac, true, false,
            "mivo will accept only lossless FLAC, always preferring the highest available.");
        row(QualityFloor::flac, false, true,
            "mivo will accept only lossless FLAC, and re-download when a better copy appears.");
        row(QualityFloor::flac, true, true,
            "mivo will accept only lossless FLAC, always preferring the highest available, and re-download "
            "when a better copy appears.");
        row(QualityFloor::mp3_320, false, false, "mivo will accept 320 kbps MP3 or better.");
        row(QualityFloor::mp3_320, true, false,
            "mivo will accept 320 kbps MP3 or better, always preferring the highest available.");
        row(QualityFloor::mp3_320, false, true,
            "mivo will accept 320 kbps MP3 or better, and re-download when a better copy appears.");
        row(QualityFloor::mp3_320, true, true,
            "mivo will accept 320 kbps MP3 or better, always preferring the highest available, and "
            "re-download when a better copy appears.");
        row(QualityFloor::any, false, false, "mivo will accept any quality.");
        row(QualityFloor::any, true, false,
            "mivo will accept any quality, always preferring the highest available.");
        row(QualityFloor::any, false, true,
            "mivo will accept any quality, and re-download when a better copy appears.");
        row(QualityFloor::any, true, true,
            "mivo will accept any quality, always preferring the highest available, and re-download when a "
            "better copy appears.");
    }
    void qualitySummary()
    {
        QFETCH(QualityFloor, floor);
        QFETCH(bool, best);
        QFETCH(bool, upgrade);
        QFETCH(QString, sentence);

        BehaviourFixture f;
        SafeConfig config = SampleData::sampleConfig();
        // Start from the other end so the sentence must change.
        config.quality
            = { floor == QualityFloor::any ? QualityFloor::flac : QualityFloor::any, false, !best, !upgrade };
        QVERIFY(f.load(config));
        QualitySettings pane(*f.model);
        // Proves the starting sentence differs, so the matches below show that the pane redrew
        // itself.
        QVERIFY(shownText(&pane, "mivo will accept") != sentence);

        // Both values of lossless-only must give the same sentence.
        for (const bool losslessOnly : { false, true }) {
            config.quality = { floor, losslessOnly, best, upgrade };
            // Reloads into the same, still-living pane, so the sentence must follow the
            // configuration change rather than come from construction.
            QVERIFY(f.load(config));
            QCOMPARE(shownText(&pane, "mivo will accept"), sentence);
        }
    }

    // The General pane keeps its two choices in the user defaults as soon as
    // they change, shows them again in a pane opened later, and sends the
    // helper nothing.
    void generalPaneWrites_data()
    {
        QTest::addColumn<QString>("before"); // appAppearance stored before, "" for none
        QTest::addColumn<bool>("glassBefore");
        QTest::addColumn<QString>("theme"); // the theme chosen, "" for none
        QTest::addColumn<bool>("toggleGlass");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("glassStored");

        QTest::newRow("Light stores light") << "" << false << "Light" << false << "light" << false;
        QTest::newRow("Dark stores dark") << "light" << false << "Dark" << false << "dark" << false;
        QTest::newRow("System stores system") << "dark" << false << "System" << false << "system" << false;
        QTest::newRow("reduce glass on") << "" << false << "" << true << "" << true;
        // Turning glass off leaves the stored appearance as it was, dark.
        QTest::newRow("reduce glass off") << "dark" << true << "" << true << "dark" << false;
    }
    void generalPaneWrites()
    {
        QFETCH(QString, before);
        QFETCH(bool, glassBefore);
        QFETCH(QString, theme);
        QFETCH(bool, toggleGlass);
        QFETCH(QString, stored);
        QFETCH(bool, glassStored);

        BehaviourFixture f;
        {
            QSettings file(f.defaultsPath(), QSettings::IniFormat);
            if (!before.isEmpty())
                file.setValue(UserDefaults::kAppAppearance, before);
            if (glassBefore)
                file.setValue(UserDefaults::kReduceGlassEffects, true);
        }
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        QSettingsUserDefaults defaults(f.defaultsPath());
        {
            // The pane is destroyed at the end of this scope, so the reopened pane below can only
            // learn the choices from the file.
            GeneralSettings pane(*f.model, updater, defaults);
            auto* picker = pane.findChild<QComboBox*>();
            auto* glass = find<SwitchButton>(&pane, "Reduce glass effects");
            QVERIFY(picker && glass);
            // No stored appearance shows as System.
            const QString shownBefore = before == "light" ? "Light" : before == "dark" ? "Dark" : "System";
            QCOMPARE(picker->currentText(), shownBefore);
            QCOMPARE(glass->isChecked(), glassBefore);
            if (!theme.isEmpty())
                choose(picker, theme);
            if (toggleGlass)
                glass->click();
            // Written at once, where another reader of the file finds it.
            QSettings file(f.defaultsPath(), QSettings::IniFormat);
            QCOMPARE(file.value(UserDefaults::kAppAppearance).toString(), stored);
            // A missing key reads as false.
            QCOMPARE(file.value(UserDefaults::kReduceGlassEffects, false).toBool(), glassStored);
        }
        QSettingsUserDefaults reread(f.defaultsPath());
        GeneralSettings reopened(*f.model, updater, reread);
        const QString shown = stored == "light" ? "Light" : stored == "dark" ? "Dark" : "System";
        QCOMPARE(reopened.findChild<QComboBox*>()->currentText(), shown);
        QCOMPARE(find<SwitchButton>(&reopened, "Reduce glass effects")->isChecked(), glassStored);
        // Processes pending events so that any queued message to the helper would already be
        // recorded.
        QTest::qWait(0);
        QVERIFY(f.client->sent().isEmpty());
    }

    // The preferences cannot be stored: their folder is read-only, or a folder
    // stands in the file's place (which also keeps it from being read, so the
    // wizard's first-run flag reads false). A theme or glass choice still
    // applies, and General says beneath it why it is not kept, as does the main
    // window's banner; once the cause is gone, the next choice is stored and
    // both notes go.
    void generalPaneSaysWhyAChoiceIsNotStored_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("a read-only folder") << false;
        QTest::newRow("a folder in the file's place") << true;
    }
    void generalPaneSaysWhyAChoiceIsNotStored()
    {
        QFETCH(bool, folderInPlace);
        // The superuser ignores permission bits, so the read-only case cannot fail as planned
        // there. The folder case still runs.
        if (!folderInPlace && ::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config/mivo"));
        const QString file = folder + QStringLiteral("/mivo.conf");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray folderName = QFile::encodeName(folder);
        // Restores write permission on every exit, including a failed QVERIFY returning early, so
        // QTemporaryDir can delete the folder.
        const auto restore = qScopeGuard([&] { ::chmod(folderName.constData(), 0700); });
        QString reason;
        if (folderInPlace) {
            // Makes a directory at the configuration file's own path.
            QVERIFY(QDir().mkpath(file));
            reason = QStringLiteral("%1 is a folder, not a file").arg(file);
        } else {
            // Writes the file while the folder is still writable, so it exists and can be read.
            // Mode 0500 then leaves the owner read and search rights but no write right.
            QSettings(file, QSettings::IniFormat).setValue(UserDefaults::kDidOnboard, true);
            QCOMPARE(::chmod(folderName.constData(), 0500), 0);
            reason = QStringLiteral("the folder %1 is read-only").arg(folder);
        }

        QSettingsUserDefaults defaults(file);
        test::FixedAccessibility accessibility;
        AppModel::Options options;
        options.defaults = &defaults;
        // Points the command-line tool's paths into the temporary directory and gives it no
        // preferred target.
        options.cliTool.toolPaths = { dir.filePath(QStringLiteral("bin/mivo")) };
        options.cliTool.preferredTarget = [] { return std::optional<QString>(); };
        AppModel model(std::make_unique<test::ScriptedHelperClient>(), options);
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        MainWindow window(
            model, updater, MainWindow::Environment { &accessibility, &defaults, [](AppModel&) {} });
        window.show();
        SettingsWindow settings(model, updater, defaults);
        settings.show();
        auto* general = settings.findChild<GeneralSettings*>();
        QVERIFY(general);
        auto* picker = general->findChild<QComboBox*>();
        auto* glass = find<SwitchButton>(general, "Reduce glass effects");
        QVERIFY(picker && glass);
        // Empty when the banner is absent or hidden, so the text can be compared directly.
        const auto bannerText = [&window] {
            const auto* banner = window.findChild<SyncBannerView*>();
            return banner && banner->isVisible() ? banner->message() : QString();
        };
        // Unreadable from the start, and said so before any choice.
        QCOMPARE(shownText(general, "Preferences could not be read: ").contains(reason), folderInPlace);

        choose(picker, QStringLiteral("Light"));
        // The choice applies in memory even though the file cannot take it.
        QCOMPARE(defaults.appAppearance(), AppAppearance::light);
        QCOMPARE(picker->currentText(), QStringLiteral("Light"));
        const QString said = shownText(general, "Preferences could not be stored: ");
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("hold only until mivo quits")), qPrintable(said));
        // Polls because the banner may update through the event loop rather than at once.
        QTRY_COMPARE(bannerText(), said);

        ::chmod(folderName.constData(), 0700);
        if (folderInPlace)
            QVERIFY(QDir(file).removeRecursively());
        // This next choice stores the whole set, including the Light chosen while storing failed,
        // as the file check below shows.
        glass->click();
        QCOMPARE(defaults.storageProblem(), std::nullopt);
        QVERIFY(shownText(general, "Preferences could not").isEmpty());
        // Polls again, since the banner clears through the event loop as well.
        QTRY_VERIFY(bannerText().isEmpty());
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY2(text.contains("appAppearance=light") && text.contains("reduceGlassEffects=true"),
            text.constData());
    }

    // "Check for Updates…" asks the update framework, enabled whatever it can
    // do; "Re-run Setup Wizard…" opens the wizard in re-run mode.
    void generalPaneActions()
    {
        BehaviourFixture f;
        QVERIFY(f.load(SampleData::sampleConfig()));
        auto framework = std::make_unique<test::NoUpdates>();
        // Keeps a pointer to the framework before ownership moves into the UpdaterModel, so its
        // check count can be read.
        test::NoUpdates* updates = framework.get();
        UpdaterModel updater(std::move(framework), QStringLiteral("1.2.3"));
        QSettingsUserDefaults defaults(f.defaultsPath());
        GeneralSettings pane(*f.model, updater, defaults);
        QPushButton* check = button(&pane, QStringLiteral("Check for Updates…"));
        QVERIFY(check && check->isEnabled());
        check->click();
        // One click gives exactly one check.
        QCOMPARE(updates->checks, 1);
        // The version given to the UpdaterModel is shown in the pane.
        QVERIFY(shownText(&pane, "1.2.3") == QStringLiteral("1.2.3"));

        button(&pane, QStringLiteral("Re-run Setup Wizard…"))->click();
        // Polls because the wizard is presented through the event loop, not inside the click.
        QTRY_VERIFY(f.model->isOnboardingPresented());
        QVERIFY(f.model->setupCoordinator());
        QCOMPARE(f.model->setupCoordinator()->mode(), SetupCoordinator::Mode::reRun);
    }
};

MIVO_TEST_WIDGETS(TestSettingsBehaviour)
#include "tst_settingsbehaviour.moc"
