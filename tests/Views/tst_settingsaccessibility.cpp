/*
 * Tests what a screen reader hears from the Settings window. One SettingsSession is opened for the
 * whole class. Each row picks a pane and builds an AccessibleTree of the window. It then either
 * checks one control's role, name, value and states through verifyHeard, or checks that the tree
 * holds the shown pane alone. Every row sets its own pane before building the tree, so rows do not
 * depend on the pane the previous row left showing.
 */
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/SettingsSession.h"
#include "TestSupport/TestMain.h"

#include <QAbstractButton>
#include <QtTest>

using namespace mivo;
using test::AccessibleTree;
using test::HeardControl;
using Session = test::SettingsSession;

// Settings as a screen reader reads it, pane by pane, over a configuration
// whose every value differs from the helper's defaults.
class SettingsAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPaneIsHeardAsItShows_data();
    void everyPaneIsHeardAsItShows();
    void onlyTheShownPaneIsInTheTree_data();
    void onlyTheShownPaneIsInTheTree();

private:
    // Created once in initTestCase and reset in cleanupTestCase, so every row shares one window
    // and its loaded configuration.
    std::unique_ptr<Session> m_settings;
};

void SettingsAccessibilityTest::initTestCase()
{
    m_settings = std::make_unique<Session>();
    // If initTestCase fails, QtTest skips every test of the class.
    QVERIFY(m_settings->open(Session::general));
    // Polls, running the event loop for up to the default five seconds, until the model has both
    // settings and their config, so the panes show loaded values.
    QTRY_VERIFY(m_settings->session.model->settings() && m_settings->session.model->settings()->config());
}

void SettingsAccessibilityTest::cleanupTestCase()
{
    m_settings.reset();
}

void SettingsAccessibilityTest::everyPaneIsHeardAsItShows_data()
{
    QTest::addColumn<Session::Pane>("pane");
    QTest::addColumn<HeardControl>("control");
    using R = QAccessible::Role;
    // Wraps a single state word in a one-element list for the state fields of a row.
    const auto on = [](const char* word) { return QStringList { QString::fromLatin1(word) }; };
    // Rows give role, name, value, then two state lists. As the two tab rows show, the fourth list
    // holds states the control has and the fifth states it must lack: the current tab puts
    // selected in the fourth, another tab in the fifth.
    QTest::addRow("the window") << Session::general
                                << HeardControl { R::Window, QStringLiteral("Settings"), {}, {}, {} };
    QTest::addRow("the tab row") << Session::general
                                 << HeardControl { R::PageTabList, QString(), {}, {}, {} };
    // The current tab is heard as selected but neither checked nor checkable, even though it works
    // as a tab button.
    QTest::addRow("the current tab") << Session::general
                                     << HeardControl { R::PageTab, QStringLiteral("General"), {},
                                            on("selected"),
                                            { QStringLiteral("checked"), QStringLiteral("checkable") } };
    QTest::addRow("another tab") << Session::general
                                 << HeardControl { R::PageTab, QStringLiteral("Diagnostics"), {}, {},
                                        on("selected") };
    QTest::addRow("the Theme pop-up")
        << Session::general << HeardControl { R::ComboBox, QStringLiteral("Theme"), {}, on("collapsed"), {} };
    QTest::addRow("a switch") << Session::general
                              << HeardControl { R::CheckBox, QStringLiteral("Reduce glass effects"), {}, {},
                                     on("checked") };
    QTest::addRow("a button") << Session::general
                              << HeardControl { R::Button, QStringLiteral("Re-run Setup Wizard\u2026"), {},
                                     {}, {} };
    QTest::addRow("the version") << Session::general
                                 << HeardControl { R::StaticText, QStringLiteral("0.1.0"), {}, {}, {} };
    QTest::addRow("Accounts' tab, chosen")
        << Session::accounts
        << HeardControl { R::PageTab, QStringLiteral("Accounts"), {}, on("selected"), {} };
    QTest::addRow("the Spotify logo")
        << Session::accounts << HeardControl { R::Graphic, QStringLiteral("Spotify"), {}, {}, {} };
    QTest::addRow("Disconnect") << Session::accounts
                                << HeardControl { R::Button, QStringLiteral("Disconnect"), {}, {}, {} };
    QTest::addRow("the source list") << Session::sources
                                     << HeardControl { R::List, QStringLiteral("Download sources"), {}, {},
                                            {} };
    QTest::addRow("a source switched on")
        << Session::sources
        << HeardControl { R::CheckBox, QStringLiteral("Enable Soulseek"), {}, on("checked"), {} };
    // A switched-off source is still checkable, and must not be heard as checked.
    QTest::addRow("a source switched off")
        << Session::sources
        << HeardControl { R::CheckBox, QStringLiteral("Enable YouTube"), {}, on("checkable"), on("checked") };
    QTest::addRow("a stepper's button")
        << Session::sources
        << HeardControl { R::Button, QStringLiteral("Increase Parallel downloads"), {}, {}, {} };
    // The only row with a value: the pop-up's current choice from the loaded configuration.
    QTest::addRow("the floor pop-up") << Session::quality
                                      << HeardControl { R::ComboBox, QStringLiteral("Minimum quality floor"),
                                             QStringLiteral("FLAC (lossless)"), on("collapsed"), {} };
    QTest::addRow("a switch that is on")
        << Session::quality
        << HeardControl { R::CheckBox, QStringLiteral("Lossless only"), {}, on("checked"), {} };
    QTest::addRow("the key field") << Session::quality
                                   << HeardControl { R::EditableText, QStringLiteral("AcoustID API key"), {},
                                          {}, {} };
    QTest::addRow("Choose…") << Session::output
                             << HeardControl { R::Button, QStringLiteral("Choose\u2026"), {}, {}, {} };
    QTest::addRow("the subscription field")
        << Session::vpn << HeardControl { R::EditableText, QStringLiteral("Subscription URL"), {}, {}, {} };
    // With nothing typed into the subscription field, Save is heard as disabled.
    QTest::addRow("Save, nothing typed")
        << Session::vpn << HeardControl { R::Button, QStringLiteral("Save"), {}, on("disabled"), {} };
    QTest::addRow("Install") << Session::commandLine
                             << HeardControl { R::Button, QStringLiteral("Install"), {}, {}, {} };
    QTest::addRow("Run All") << Session::diagnostics
                             << HeardControl { R::Button, QStringLiteral("Run All"), {}, {}, {} };
}

void SettingsAccessibilityTest::everyPaneIsHeardAsItShows()
{
    QFETCH(Session::Pane, pane);
    QFETCH(HeardControl, control);
    // The pane is set before the tree is built, because the tree is made from the window as it
    // stands at that moment.
    m_settings->window->setCurrentPane(pane);
    const AccessibleTree tree(m_settings->window.get());
    test::verifyHeard(tree, control);
}

void SettingsAccessibilityTest::onlyTheShownPaneIsInTheTree_data()
{
    QTest::addColumn<Session::Pane>("pane");
    // Loops over the Pane values from general to diagnostics as consecutive integers. Each row is
    // named by its number, for example "0".
    for (int pane = Session::general; pane <= Session::diagnostics; ++pane)
        QTest::addRow("%d", pane) << Session::Pane(pane);
}

// Whichever pane shows, the tree holds it and no other, nothing hidden and no
// control without a name; exactly one tab is selected, the shown pane's.
void SettingsAccessibilityTest::onlyTheShownPaneIsInTheTree()
{
    QFETCH(Session::Pane, pane);
    m_settings->window->setCurrentPane(pane);
    const AccessibleTree tree(m_settings->window.get());
    test::verifyEveryNodeShowsAndEveryControlIsNamed(tree);
    // Compares each pane index with the enum value, so Pane values are taken as indices into the
    // window's panes.
    for (int other = 0; other < m_settings->window->paneCount(); ++other)
        QCOMPARE(tree.contains(m_settings->window->pane(other)), other == pane);
    int selected = 0;
    for (QAccessibleInterface* node : tree.all()) {
        // No checkbox may carry the shown tab's name, so the tab is heard only as a tab and not a
        // second time as a checkbox.
        QVERIFY(node->role() != QAccessible::CheckBox
            || node->text(QAccessible::Name) != m_settings->window->tabButton(pane)->text());
        // Counts the selected tabs and requires each one's name to be the shown pane's tab text.
        // The check after the loop requires exactly one.
        if (node->role() == QAccessible::PageTab && node->state().selected) {
            ++selected;
            QCOMPARE(node->text(QAccessible::Name), m_settings->window->tabButton(pane)->text());
        }
    }
    QCOMPARE(selected, 1);
}

MIVO_TEST_WIDGETS(SettingsAccessibilityTest)
#include "tst_settingsaccessibility.moc"
