#include "Support/UserDefaults.h"
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/ReviewWindow.h"
#include "TestSupport/SettingsSession.h"
#include "TestSupport/TestMain.h"
#include "Views/Detail/LibraryDetailList.h"
#include "Views/Settings/SourceOrderModel.h"
#include "Views/Settings/SourcesSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QtTest>

// What assistive technology reads and does: its actions go the way a click
// goes, a pop-up tells its choice, a source row is a switch, and one object
// has the focus at a time.

using namespace mivo;
using test::AccessibleTree;
using Session = test::SettingsSession;

namespace {

// The objects that say they have the focus, a list that has it and its
// focused row counted once (as the row).
QList<QAccessibleInterface*> focusedObjects(const AccessibleTree& tree)
{
    QList<QAccessibleInterface*> focused;
    for (QAccessibleInterface* node : tree.all()) {
        if (!node->state().focused)
            continue;
        bool rowFocused = false;
        for (int i = 0; i < node->childCount() && !rowFocused; ++i)
            rowFocused = node->child(i) && node->child(i)->state().focused;
        if (!rowFocused)
            focused << node;
    }
    return focused;
}

QString describeAll(const QList<QAccessibleInterface*>& nodes)
{
    QStringList parts;
    for (QAccessibleInterface* node : nodes)
        parts << AccessibleTree::describe(node);
    return parts.join(QStringLiteral("; "));
}

// Fails unless exactly one object of the window says it has the focus, and it
// is the widget that has it or a row of that widget.
void verifyOneFocused(QWidget* window, const char* where)
{
    QVERIFY2(QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()),
        qPrintable(QStringLiteral("%1: the focus is not in the window").arg(QString::fromLatin1(where))));
    const QList<QAccessibleInterface*> focused = focusedObjects(AccessibleTree(window));
    QVERIFY2(focused.size() == 1,
        qPrintable(QStringLiteral("%1: %2 focused: %3")
                       .arg(QString::fromLatin1(where))
                       .arg(focused.size())
                       .arg(describeAll(focused))));
    QAccessibleInterface* node = focused.first();
    QObject* object = node->object() ? node->object() : node->parent()->object();
    QVERIFY2(object == QApplication::focusWidget(),
        qPrintable(QString::fromLatin1(where) + QStringLiteral(": ") + AccessibleTree::describe(node)
            + QStringLiteral(" is not where the focus is")));
}

QAccessibleInterface* childNamed(QAccessibleInterface* parent, const QString& name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i) && parent->child(i)->text(QAccessible::Name) == name)
            return parent->child(i);
    }
    return nullptr;
}

} // namespace

class AssistiveActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // First: a closed pop-up leaves the offscreen platform's focus in its list.
    void oneObjectHasTheFocusWhileTabWalksSettings();
    void aTabChosenByItsActionTakesTheFocus();
    void sourceRowIsACheckableSwitch();
    void popUpTellsItsChoice();
    void everyActionDoesWhatAClickDoes_data();
    void everyActionDoesWhatAClickDoes();
    void oneObjectHasTheFocusWhileTabWalksTheMainWindow();

private:
    QAccessibleInterface* control(Session::Pane pane, QAccessible::Role role, const QString& name);
    QString stored(const QString& where) const;
    void activateSettings();

    std::unique_ptr<Session> m_settings;
};

void AssistiveActionsTest::initTestCase()
{
    m_settings = std::make_unique<Session>();
    QVERIFY(m_settings->open(Session::general));
    QTRY_VERIFY(m_settings->session.model->settings() && m_settings->session.model->settings()->config());
    m_settings->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_settings->window.get()));
}

void AssistiveActionsTest::cleanupTestCase()
{
    m_settings.reset();
}

// The Settings window active again, as after a pop-up of it closed.
void AssistiveActionsTest::activateSettings()
{
    m_settings->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_settings->window.get()));
}

QAccessibleInterface* AssistiveActionsTest::control(
    Session::Pane pane, QAccessible::Role role, const QString& name)
{
    m_settings->window->setCurrentPane(pane);
    return AccessibleTree(m_settings->window.get()).find(role, name);
}

// What is stored where `where` says: a member of the helper's file (a JSON
// pointer) or a user default ("defaults:" and its name), as JSON text.
QString AssistiveActionsTest::stored(const QString& where) const
{
    if (where.startsWith(QLatin1String("defaults:"))) {
        const QVariant value = m_settings->session.defaults->property(qPrintable(where.mid(9)));
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return QString::number(value.toInt());
    }
    const QByteArray bytes = m_settings->session.storedBytes();
    const nlohmann::json config = nlohmann::json::parse(bytes.toStdString(), nullptr, false);
    const nlohmann::json::json_pointer pointer(where.toStdString());
    if (config.is_discarded() || !config.contains(pointer))
        return QStringLiteral("(none)");
    return QString::fromStdString(config.at(pointer).dump());
}

// A pop-up gives its choice as its text (what a screen reader reads of it);
// open, its list's current row is the selected one and has the focus, and
// the focus follows the arrow keys; closed, no row of it has the focus.
void AssistiveActionsTest::popUpTellsItsChoice()
{
    QAccessibleInterface* popUp
        = control(Session::quality, QAccessible::ComboBox, QStringLiteral("Minimum quality floor"));
    QVERIFY(popUp);
    QAccessibleTextInterface* text = popUp->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("FLAC (lossless)"));
    QCOMPARE(popUp->text(QAccessible::Value), QStringLiteral("FLAC (lossless)"));

    auto* box = qobject_cast<QComboBox*>(popUp->object());
    QVERIFY(box);
    popUp->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(box->view()->isVisible());
    QTRY_VERIFY(box->view()->hasFocus());
    QAccessibleInterface* list = popUp->child(0);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    const QStringList rows { QStringLiteral("FLAC (lossless)"), QStringLiteral("320 kbps MP3"),
        QStringLiteral("Any") };
    QCOMPARE(list->childCount(), rows.size());
    const auto verifyCurrent = [&](int current) {
        for (int row = 0; row < rows.size(); ++row) {
            QAccessibleInterface* item = childNamed(list, rows[row]);
            QVERIFY2(item, qPrintable(rows[row]));
            QCOMPARE(bool(item->state().selected), row == current);
            QCOMPARE(bool(item->state().focused), row == current);
        }
    };
    verifyCurrent(0);
    QTest::keyClick(box->view(), Qt::Key_Down);
    verifyCurrent(1);

    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    for (const QString& name : rows)
        QVERIFY2(!childNamed(list, name)->state().focused, qPrintable(name));
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("FLAC (lossless)"));
}

void AssistiveActionsTest::everyActionDoesWhatAClickDoes_data()
{
    QTest::addColumn<Session::Pane>("pane");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    // An action's name, or "choose:" and a row of the pop-up's list.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    using R = QAccessible::Role;
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString press = QAccessibleActionInterface::pressAction();
    QTest::addRow("a quality switch")
        << Session::quality << R::CheckBox << QStringLiteral("Lossless only") << toggle
        << QStringLiteral("/quality/losslessOnly") << QStringLiteral("false");
    QTest::addRow("a quality switch that is off")
        << Session::quality << R::CheckBox << QStringLiteral("Upgrade existing files when better found")
        << toggle << QStringLiteral("/quality/upgradeEnabled") << QStringLiteral("true");
    QTest::addRow("a matching switch")
        << Session::quality << R::CheckBox << QStringLiteral("Strict \u2014 reject mismatched recordings")
        << toggle << QStringLiteral("/identity/strict") << QStringLiteral("false");
    QTest::addRow("the floor pop-up")
        << Session::quality << R::ComboBox << QStringLiteral("Minimum quality floor")
        << QStringLiteral("choose:Any") << QStringLiteral("/quality/floor") << QStringLiteral("\"any\"");
    QTest::addRow("a source row") << Session::sources << R::CheckBox << QStringLiteral("Enable Bandcamp")
                                  << toggle << QStringLiteral("/sources")
                                  << QStringLiteral("[\"soulseek\",\"bandcamp\"]");
    QTest::addRow("a stepper's button")
        << Session::sources << R::Button << QStringLiteral("Increase Parallel downloads") << press
        << QStringLiteral("/run/concurrency") << QStringLiteral("3");
    QTest::addRow("the glass switch")
        << Session::general << R::CheckBox << QStringLiteral("Reduce glass effects") << toggle
        << QStringLiteral("defaults:reduceGlassEffects") << QStringLiteral("true");
    QTest::addRow("the Theme pop-up")
        << Session::general << R::ComboBox << QStringLiteral("Theme") << QStringLiteral("choose:Dark")
        << QStringLiteral("defaults:appAppearance") << QString::number(int(AppAppearance::dark));
}

// Each control changed through its accessible action, as a switch-access or
// voice-control user changes it: the change is stored, and the control shows
// it.
void AssistiveActionsTest::everyActionDoesWhatAClickDoes()
{
    QFETCH(Session::Pane, pane);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, action);
    QFETCH(QString, where);
    QFETCH(QString, expected);

    QAccessibleInterface* node = control(pane, role, name);
    QVERIFY2(node, qPrintable(name));
    QVERIFY(stored(where) != expected);
    if (action.startsWith(QLatin1String("choose:"))) {
        node->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        auto* box = qobject_cast<QComboBox*>(node->object());
        QTRY_VERIFY(box->view()->isVisible());
        QAccessibleInterface* row = childNamed(node->child(0), action.mid(7));
        QVERIFY(row);
        QVERIFY(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), action.mid(7));
    } else {
        QVERIFY2(node->actionInterface()->actionNames().contains(action),
            qPrintable(node->actionInterface()->actionNames().join(u',')));
        const bool wasChecked = node->state().checked;
        node->actionInterface()->doAction(action);
        if (action == QAccessibleActionInterface::toggleAction())
            QTRY_COMPARE(bool(control(pane, role, name)->state().checked), !wasChecked);
    }
    QTRY_COMPARE(stored(where), expected);
    // And it holds once the store has answered.
    QVERIFY(m_settings->session.helperCaughtUp());
    QCOMPARE(stored(where), expected);
}

// A source row that is off is a checkable row that is not checked; Space
// switches it on and off again, and the row says so each time.
void AssistiveActionsTest::sourceRowIsACheckableSwitch()
{
    auto* pane = m_settings->pane<SourcesSettings>(Session::sources);
    m_settings->window->setCurrentPane(Session::sources);
    const QString name = QStringLiteral("Enable SoundCloud");
    QAccessibleInterface* row = control(Session::sources, QAccessible::CheckBox, name);
    QVERIFY(row);
    QVERIFY(row->state().checkable);
    QVERIFY(!row->state().checked);
    QCOMPARE(row->actionInterface()->actionNames().first(), QAccessibleActionInterface::toggleAction());

    pane->list()->setFocus(Qt::TabFocusReason);
    pane->list()->setCurrentIndex(
        pane->orderModel()->index(int(pane->orderModel()->order().indexOf(SourceId::soundcloud))));
    QTest::keyClick(pane->list(), Qt::Key_Space);
    QTRY_VERIFY(control(Session::sources, QAccessible::CheckBox, name)->state().checked);
    QVERIFY(m_settings->session.helperCaughtUp());
    QTest::keyClick(pane->list(), Qt::Key_Space);
    QTRY_VERIFY(!control(Session::sources, QAccessible::CheckBox, name)->state().checked);
    QVERIFY(control(Session::sources, QAccessible::CheckBox, name)->state().checkable);
    QVERIFY(m_settings->session.helperCaughtUp());
}

// Tab walks each pane of Settings: one object has the focus at each step,
// the control the keyboard is on (a row of a list, not a row it left).
void AssistiveActionsTest::oneObjectHasTheFocusWhileTabWalksSettings()
{
    activateSettings();
    for (int pane = Session::general; pane <= Session::diagnostics; ++pane) {
        m_settings->window->setCurrentPane(pane);
        m_settings->window->tabButton(pane)->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 12; ++step) {
            verifyOneFocused(
                m_settings->window.get(), qPrintable(QStringLiteral("pane %1, step %2").arg(pane).arg(step)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
}

// A tab chosen through its action while another tab has the keyboard: the
// chosen tab has it now, and the one left does not keep it.
void AssistiveActionsTest::aTabChosenByItsActionTakesTheFocus()
{
    activateSettings();
    m_settings->window->setCurrentPane(Session::general);
    QAbstractButton* general = m_settings->window->tabButton(Session::general);
    general->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* quality
        = AccessibleTree(m_settings->window.get()).find(QAccessible::PageTab, QStringLiteral("Quality"));
    QVERIFY(quality);
    quality->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(m_settings->window->currentPane(), int(Session::quality));
    QVERIFY(!general->hasFocus());
    QCOMPARE(QApplication::focusWidget(), m_settings->window->tabButton(Session::quality));
    verifyOneFocused(m_settings->window.get(), "after the action");
}

// The main window over a run with tracks to review, the inspector open: Tab
// goes round it and one object has the focus at each step; the track list's
// rows (its first group header among them) have it only while the list has it.
void AssistiveActionsTest::oneObjectHasTheFocusWhileTabWalksTheMainWindow()
{
    test::ReviewWindow f(3, { { QStringLiteral("pl#1"), {} } });
    auto* tracks = f.window->findChild<LibraryDetailList*>();
    QVERIFY(tracks && tracks->isVisible());
    tracks->setFocus(Qt::TabFocusReason);
    QVERIFY(tracks->currentIndex().isValid());
    for (int step = 0; step < 16; ++step) {
        verifyOneFocused(f.window.get(), qPrintable(QStringLiteral("step %1").arg(step)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

MIVO_TEST_WIDGETS(AssistiveActionsTest)
#include "tst_assistiveactions.moc"
