#include "Base/WorkerPool.h"
#include "Styling/StatusPill.h"
#include "Styling/TextLabel.h"
#include "Styling/ThemeColor.h"
#include "Support/SubscriptionAddress.h"
#include "TestSupport/AccessibleTree.h"
#include "TestSupport/FocusRings.h"
#include "TestSupport/PaneModel.h"
#include "TestSupport/SettingsSession.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/ToolFolders.h"
#include "Views/Settings/AccountsSettings.h"
#include "Views/Settings/CLIToolSettings.h"
#include "Views/Settings/DiagnosticsSettings.h"
#include "Views/Settings/DoctorCheckDelegate.h"
#include "Views/Settings/DoctorCheckModel.h"
#include "Views/Settings/OutputSettings.h"
#include "Views/Settings/ProxySettings.h"
#include "Views/Settings/SettingsSection.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using namespace mivo;
using Session = test::SettingsSession;
using test::button;

namespace {

// Whether a label reading `text` shows in `pane`.
bool labelShown(QWidget* pane, const QString& text)
{
    for (const QLabel* label : pane->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(pane))
            return true;
    }
    return false;
}

bool pillShown(QWidget* pane, const QString& text)
{
    for (const StatusPill* pill : pane->findChildren<StatusPill*>()) {
        if (pill->text() == text && pill->isVisibleTo(pane))
            return true;
    }
    return false;
}

// Opens Settings on Diagnostics and runs the stand-in's seven checks: the pane
// once they are listed, or none.
DiagnosticsSettings* checksRun(Session& s)
{
    if (!s.open(Session::diagnostics))
        return nullptr;
    auto* pane = s.pane<DiagnosticsSettings>(Session::diagnostics);
    pane->runAllButton()->click();
    const bool listed = QTest::qWaitFor(
        [pane] { return pane->checksModel()->rowCount() == 7 && pane->list()->isVisible(); }, 20000);
    return listed ? pane : nullptr;
}

// What is drawn just before `text` on its line: its symbol, if it has one.
QWidget* drawnBefore(const QWidget* text)
{
    const QRect line = text->geometry();
    QWidget* nearest = nullptr;
    for (QWidget* sibling : text->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect place = sibling->geometry();
        if (sibling->isHidden() || place.right() >= line.left() || place.bottom() < line.top()
            || place.top() > line.bottom())
            continue;
        if (!nearest || place.right() > nearest->geometry().right())
            nearest = sibling;
    }
    return nearest;
}

// The colour of the most inked pixel of `widget`, drawn over its window colour.
QColor ink(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    const QColor paper = widget->palette().color(QPalette::Window);
    const auto distance = [&paper](const QColor& c) {
        return std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green())
            + std::abs(c.blue() - paper.blue());
    };
    QColor inked = paper;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (distance(pixel) > distance(inked))
                inked = pixel;
        }
    }
    return inked;
}

// How light the middle of a window is drawn, 0 to 255.
int lightness(QWidget* window)
{
    const QImage image = window->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2).lightness();
}

} // namespace

// The Settings window as the application opens it, over a configuration the
// stand-in helper already holds.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void accountsShowAStoredAppleMusicAccount();
    void vpnRefusesWhatIsNoAddress();
    void outputChoosesFromTheStoredFolder();
    void commandLineNeverRunsAForeignTool();
    void themeRepaintsTheOpenWindows();
    void symbolsFollowTheTheme_data();
    void symbolsFollowTheTheme();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();
    void diagnosticsShowEveryCheckOnceScrolled();
    void diagnosticsRowsSayTheirStatusAndFix();
    void diagnosticsFixIsAButtonOfItsRow();
    void escapeOnAnOpenPopupClosesOnlyThePopup();
};

// Connected beats what this system lacks: the account shows as connected and
// can be disconnected; only then does the row say sign-in is not offered here.
void SettingsWindowTest::accountsShowAStoredAppleMusicAccount()
{
    nlohmann::json config = test::StandInSession::storedConfig();
    config["appleMusicConnected"] = true;
    Session s({}, config);
    QVERIFY(s.open(Session::accounts));
    auto* pane = s.pane<AccountsSettings>(Session::accounts);
    QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);
    auto* apple = pane->findChild<SettingsSection*>();
    QVERIFY(pillShown(apple, QStringLiteral("Connected")));
    QVERIFY(!apple->footer()->isVisibleTo(pane));
    // The Music app's consent, as the platform layer reports it, has not been asked for.
    QVERIFY(pillShown(apple, QStringLiteral("Not enabled")));
    QVERIFY(button(apple, QStringLiteral("Grant Access…"))->isVisibleTo(pane));

    QPushButton* disconnect = button(apple, QStringLiteral("Disconnect"));
    QVERIFY(disconnect && disconnect->isEnabled());
    disconnect->click();
    QTRY_VERIFY_WITH_TIMEOUT(!s.session.model->settings()->appleMusicConnected(), 20000);
    QVERIFY(!pillShown(apple, QStringLiteral("Connected")));
    QCOMPARE(disconnect->text(), QStringLiteral("Connect"));
    QVERIFY(!disconnect->isEnabled());
    QCOMPARE(apple->footer()->text(), AccountsSettings::cloudUnavailableText());
    QVERIFY(!nlohmann::json::parse(s.session.storedBytes().toStdString()).value("appleMusicConnected", true));
}

// A subscription that is no address is refused under the field and never
// reaches the helper.
void SettingsWindowTest::vpnRefusesWhatIsNoAddress()
{
    Session s;
    const QByteArray before = s.session.storedBytes();
    QVERIFY(s.open(Session::vpn));
    auto* pane = s.pane<ProxySettings>(Session::vpn);
    QTRY_VERIFY_WITH_TIMEOUT(s.session.model->settings()->config(), 20000);

    QTest::keyClicks(pane->subscriptionField(), QStringLiteral("not a url"));
    QTest::keyClick(pane->subscriptionField(), Qt::Key_Return);
    QVERIFY(pane->refusalText()->isVisible());
    QCOMPARE(pane->refusalText()->text(), SubscriptionAddress::refusalText());
    pane->primaryButton()->click();
    QCOMPARE(pane->subscriptionField()->text(), QStringLiteral("not a url"));

    QVERIFY(s.session.helperCaughtUp());
    QVERIFY(!s.session.model->settings()->proxyConfigured());
    QCOMPARE(s.session.storedBytes(), before);
}

// "Choose…" opens at the stored folder ("~" being the session's home), the
// writable check runs again each time the pane is shown, and the folder
// chosen is written.
void SettingsWindowTest::outputChoosesFromTheStoredFolder()
{
    Session s;
    const QDir home(s.session.home());
    QVERIFY(home.mkpath(QStringLiteral("MyDJ")));
    QVERIFY(home.mkpath(QStringLiteral("Crates")));
    QVERIFY(s.open(Session::output));
    auto* pane = s.pane<OutputSettings>(Session::output);
    QTRY_VERIFY_WITH_TIMEOUT(pane->chooseButton()->isEnabled(), 20000);
    QCOMPARE(pane->pathText()->fullText(), QStringLiteral("~/MyDJ"));
    QCOMPARE(pane->section()->footer()->text(), QStringLiteral("Folder is writable."));

    QVERIFY(QDir(home.filePath(QStringLiteral("MyDJ"))).removeRecursively());
    s.window->setCurrentPane(Session::quality);
    s.window->setCurrentPane(Session::output);
    QCOMPARE(pane->section()->footer()->text(), QStringLiteral("Folder is not writable."));
    QVERIFY(home.mkpath(QStringLiteral("MyDJ")));

    // The chooser is modal: it is answered from inside its own event loop.
    QString openedAt;
    QTimer answer;
    answer.setInterval(0);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        openedAt = dialog->directory().absolutePath();
        dialog->selectFile(home.filePath(QStringLiteral("Crates")));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
    });
    answer.start();
    pane->chooseButton()->click();
    QCOMPARE(openedAt, home.filePath(QStringLiteral("MyDJ")));
    QTRY_COMPARE_WITH_TIMEOUT(s.session.model->settings()->config()->outputDir,
        std::optional(home.filePath(QStringLiteral("Crates"))), 20000);
    QCOMPARE(pane->pathText()->fullText(), QStringLiteral("~/Crates"));
    QCOMPARE(pane->section()->footer()->text(), QStringLiteral("Folder is writable."));
}

// Someone else's executable at the tool path is shown as such and never run:
// no version in Command Line nor in General, and no Uninstall.
void SettingsWindowTest::commandLineNeverRunsAForeignTool()
{
    Session s;
    const QString tool = QDir(s.session.home()).filePath(QStringLiteral("bin/mivo"));
    const QString ran = QDir(s.session.home()).filePath(QStringLiteral("foreign-ran"));
    test::ToolFolders::writeScript(tool, QStringLiteral("touch '%1'; echo 'mivo 0.1'").arg(ran).toUtf8());
    QVERIFY(s.open(Session::commandLine));
    auto* pane = s.pane<CLIToolSettings>(Session::commandLine);
    QVERIFY(pane);
    // A version question, had one been asked, has ended and been answered.
    WorkerPool::waitForDone();
    QCoreApplication::processEvents();

    QCOMPARE(s.session.model->cliTool().state(), CLIToolStore::State::foreignCopy(tool));
    QVERIFY(!QFile::exists(ran));
    QCOMPARE(s.session.model->cliTool().detectedVersion(), std::nullopt);
    QVERIFY(!labelShown(pane, QStringLiteral("Version")));
    QVERIFY(!pane->uninstallButton()->isEnabled());
    QVERIFY(pane->uninstallNote()->isVisibleTo(pane));
    QCOMPARE(pane->uninstallNote()->text(), CLIToolSettings::foreignCopyText(tool));
    s.window->setCurrentPane(Session::general);
    QVERIFY(!labelShown(s.window->pane(Session::general), QStringLiteral("CLI version")));
}

// A theme picked in General repaints the main window and the Settings window
// at once, in the other palette; "System" gives the desktop's palette back.
void SettingsWindowTest::themeRepaintsTheOpenWindows()
{
    Session s;
    QVERIFY(s.open(Session::general));
    QWidget* main = s.session.window.get();
    SettingsWindow* settings = s.window.get();
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    auto* picker = s.window->pane(Session::general)->findChild<QComboBox*>();
    QVERIFY(picker);
    const auto pick = [picker](const QString& theme) {
        const int index = picker->findText(theme);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    };

    pick(QStringLiteral("Dark"));
    QTRY_VERIFY(ThemeColor::isDark(main->palette()) && ThemeColor::isDark(settings->palette()));
    QVERIFY2(lightness(main) < 100, qPrintable(QString::number(lightness(main))));
    QVERIFY2(lightness(settings) < 100, qPrintable(QString::number(lightness(settings))));

    pick(QStringLiteral("Light"));
    QTRY_VERIFY(!ThemeColor::isDark(main->palette()) && !ThemeColor::isDark(settings->palette()));
    QVERIFY2(lightness(main) > 150, qPrintable(QString::number(lightness(main))));
    QVERIFY2(lightness(settings) > 150, qPrintable(QString::number(lightness(settings))));

    pick(QStringLiteral("System"));
    QTRY_COMPARE(main->palette().color(QPalette::Window), desktop);
    QCOMPARE(settings->palette().color(QPalette::Window), desktop);
}

void SettingsWindowTest::symbolsFollowTheTheme_data()
{
    QTest::addColumn<Session::Pane>("pane");
    QTest::addColumn<QByteArray>("failing"); // what the stand-in helper refuses
    QTest::addColumn<QString>("text"); // the text the symbol stands before
    QTest::addColumn<ThemeColor::Named>("color");
    QTest::newRow("Accounts, the Music app")
        << Session::accounts << QByteArray() << QStringLiteral("Music app on this computer")
        << ThemeColor::Named::secondary;
    QTest::newRow("Output, a writable folder")
        << Session::output << QByteArray() << QStringLiteral("Folder is writable.")
        << ThemeColor::Named::green;
    QTest::newRow("VPN, a passed test")
        << Session::vpn << QByteArray() << QStringLiteral("Connected") << ThemeColor::Named::green;
    QTest::newRow("Quality, a failed read")
        << Session::quality << QByteArray("getConfig=internal")
        << QStringLiteral("mivo could not read its settings from the helper.") << ThemeColor::Named::orange;
}

// A symbol of a pane is drawn in its colour of the palette the window has now,
// also after a theme picked while Settings is open, not in the one it had
// when the symbol was made.
void SettingsWindowTest::symbolsFollowTheTheme()
{
    QFETCH(Session::Pane, pane);
    QFETCH(QByteArray, failing);
    QFETCH(QString, text);
    QFETCH(ThemeColor::Named, color);
    nlohmann::json config = test::StandInSession::storedConfig();
    config["proxy"] = { { "enabled", false }, { "configured", true } };
    Session s({ { "MIVO_STANDIN_FAIL", failing } }, config);
    QVERIFY(QDir(s.session.home()).mkpath(QStringLiteral("MyDJ"))); // the stored output folder
    s.session.defaults->setAppAppearance(AppAppearance::light);
    QVERIFY(s.open(pane));
    QWidget* shown = s.window->pane(pane);
    if (auto* vpn = s.pane<ProxySettings>(pane)) {
        QTRY_COMPARE_WITH_TIMEOUT(vpn->primaryButton()->text(), QStringLiteral("Test"), 20000);
        vpn->primaryButton()->click();
    }
    const auto label = [shown, &text]() -> QLabel* {
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisibleTo(shown))
                return label;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(label(), 20000);
    QWidget* symbol = drawnBefore(label());
    QVERIFY(symbol);

    for (const AppAppearance appearance : { AppAppearance::light, AppAppearance::dark }) {
        s.session.defaults->setAppAppearance(appearance);
        QTRY_COMPARE(ThemeColor::isDark(symbol->palette()), appearance == AppAppearance::dark);
        const QColor expected = ThemeColor::composite(
            ThemeColor::named(color).resolve(symbol->palette()), symbol->palette().color(QPalette::Window));
        const QColor drawn = ink(symbol);
        const int off = std::max({ std::abs(drawn.red() - expected.red()),
            std::abs(drawn.green() - expected.green()), std::abs(drawn.blue() - expected.blue()) });
        QVERIFY2(off <= 8,
            qPrintable(QStringLiteral("%1: drawn in %2, not %3")
                           .arg(appearance == AppAppearance::dark ? "dark" : "light", drawn.name(),
                               expected.name())));
    }
}

void SettingsWindowTest::closesFromTheKeyboard_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("close") << QKeySequence(QKeySequence::Close);
    QTest::newRow("escape") << QKeySequence(Qt::Key_Escape);
}

// The window's Close keys and Escape close it, from wherever the focus is in
// it, a text field included; the main window stays.
void SettingsWindowTest::closesFromTheKeyboard()
{
    QFETCH(QKeySequence, keys);
    Session s;
    QVERIFY(s.open(Session::vpn));
    auto* pane = s.pane<ProxySettings>(Session::vpn);
    QTRY_VERIFY_WITH_TIMEOUT(pane->subscriptionField()->isEnabled(), 20000);
    s.window->activateWindow();
    pane->subscriptionField()->setFocus();
    QTRY_VERIFY(pane->subscriptionField()->hasFocus());

    QTest::keySequence(QApplication::focusWidget(), keys);
    QTRY_VERIFY(!s.window->isVisible());
    QVERIFY(s.session.window->isVisible());
}

// After "Run All" the stand-in's seven checks lie in the list as tall as they
// are drawn at the list's width: the list never scrolls inside its card, the
// pane scrolls as a whole, and scrolled to any check it shows the whole row
// with its Fix button. (The list once kept the height it had before it was
// laid out, cutting the last check in half behind a wheel-only scroll.)
void SettingsWindowTest::diagnosticsShowEveryCheckOnceScrolled()
{
    // At a larger text size, where seven checks are more than the pane shows.
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 1.25);
    QApplication::setFont(larger);
    Session s;
    DiagnosticsSettings* pane = checksRun(s);
    QVERIFY(pane);
    QListView* list = pane->list();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(pane->verticalScrollBar()->maximum() > 0, "seven checks are more than the pane shows at once");
    auto* delegate = qobject_cast<DoctorCheckDelegate*>(list->itemDelegate());
    QVERIFY(delegate);

    int fixable = 0;
    int previousBottom = -1;
    for (int row = 0; row < pane->checksModel()->rowCount(); ++row) {
        const QModelIndex index = pane->checksModel()->index(row);
        const QString title = index.data(DoctorCheckModel::TitleRole).toString();
        const QRect rect = list->visualRect(index);
        // In the list as it is, below the row before, as tall as it is drawn.
        QVERIFY2(list->viewport()->rect().contains(rect), qPrintable(title));
        QVERIFY2(rect.top() > previousBottom, qPrintable(title));
        previousBottom = rect.bottom();
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = rect;
        option.widget = list;
        QCOMPARE(delegate->sizeHint(option, index).height(), rect.height());

        const QPoint inForm = list->viewport()->mapTo(pane->widget(), rect.center());
        pane->ensureVisible(inForm.x(), inForm.y(), 0, rect.height() / 2 + 1);
        const QRect shown(list->viewport()->mapTo(pane->viewport(), rect.topLeft()), rect.size());
        QVERIFY2(pane->viewport()->rect().contains(shown), qPrintable(title));
        if (index.data(DoctorCheckModel::FixableRole).toBool()) {
            ++fixable;
            QVERIFY2(rect.contains(delegate->fixButtonRect(option)), qPrintable(title));
        }
    }
    QVERIFY(fixable > 0);
    QCOMPARE(list->verticalScrollBar()->maximum(), 0);

    // The wheel over the list passes on to the pane, which scrolls; the rows
    // stay where they are in the list.
    const QPoint over = list->viewport()->rect().center();
    QWheelEvent wheel(over, list->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

// Escape on an open pop-up list closes the list, and Settings stays open with
// the keyboard on the pop-up button; the next Escape closes Settings.
void SettingsWindowTest::escapeOnAnOpenPopupClosesOnlyThePopup()
{
    Session s;
    QVERIFY(s.open(Session::general));
    QComboBox* theme = s.window->pane(Session::general)->findChild<QComboBox*>();
    QVERIFY(theme);
    s.window->activateWindow();
    theme->setFocus();
    QTRY_VERIFY(theme->hasFocus());
    theme->showPopup();
    QWidget* popup = theme->view()->window();
    QTRY_VERIFY(popup->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(s.window->isVisible());

    // (This platform leaves the list's window active; a desktop's gives the
    // window back.)
    QApplication::setActiveWindow(s.window.get());
    theme->setFocus();
    QTRY_VERIFY(theme->hasFocus());
    QTest::keyClick(theme, Qt::Key_Escape);
    QTRY_VERIFY(!s.window->isVisible());
}

// Each check is read with the status its symbol shows, a fixable one offers
// Fix as an action of its row, and that action fixes the check as the button
// does and leaves the keyboard on the check's row when the list comes again.
void SettingsWindowTest::diagnosticsRowsSayTheirStatusAndFix()
{
    Session s;
    DiagnosticsSettings* pane = checksRun(s);
    QVERIFY(pane);
    QListView* list = pane->list();
    const test::AccessibleTree tree(s.window.get());
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(rows->role(), QAccessible::List);
    QCOMPARE(rows->childCount(), 7);
    const QHash<QString, QString> said { { "ok", "OK" }, { "warn", "Warning" }, { "fail", "Failed" } };
    int ffmpeg = -1;
    for (int row = 0; row < rows->childCount(); ++row) {
        const DoctorCheck& check = pane->checksModel()->checks()[row];
        QAccessibleInterface* item = rows->child(row);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name),
            QStringLiteral("%1, %2").arg(check.title.value_or(check.id), said.value(check.status)));
        QCOMPARE(item->text(QAccessible::Description), check.detail.value_or(QString()));
        QVERIFY(item->actionInterface());
        QCOMPARE(item->actionInterface()->actionNames().contains(QStringLiteral("Fix")),
            check.fixable.value_or(false));
        QVERIFY(!item->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        if (check.id == u"ffmpeg")
            ffmpeg = row;
    }
    QVERIFY(ffmpeg >= 0);
    QCOMPARE(rows->child(ffmpeg)->text(QAccessible::Name), QStringLiteral("ffmpeg, Warning"));

    rows->child(ffmpeg)->actionInterface()->doAction(QStringLiteral("Fix"));
    QTRY_COMPARE_WITH_TIMEOUT(
        rows->child(ffmpeg)->text(QAccessible::Name), QStringLiteral("ffmpeg, OK"), 20000);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().data(DoctorCheckModel::IdRole).toString(), QStringLiteral("ffmpeg"));
    QAccessibleInterface* focused = rows->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("ffmpeg, OK"));
    QCOMPARE(pane->errorText(), std::nullopt);
}

// A fixable check's Fix is a push button of its own, inside its row, where it
// is drawn: pressing it fixes as a click does, while the row keeps saying its
// status. With the keyboard on the row, the row shows its frame and the
// button its ring.
void SettingsWindowTest::diagnosticsFixIsAButtonOfItsRow()
{
    Session s;
    DiagnosticsSettings* pane = checksRun(s);
    QVERIFY(pane);
    QListView* list = pane->list();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    int ffmpeg = -1;
    for (int row = 0; row < rows->childCount(); ++row) {
        const DoctorCheck& check = pane->checksModel()->checks()[row];
        const QString title = check.title.value_or(check.id);
        QAccessibleInterface* item = rows->child(row);
        QCOMPARE(item->childCount(), check.fixable.value_or(false) ? 1 : 0);
        if (item->childCount() == 0)
            continue;
        QAccessibleInterface* fix = item->child(0);
        QVERIFY(fix && fix->isValid());
        QCOMPARE(fix->role(), QAccessible::Button);
        QCOMPARE(fix->text(QAccessible::Name), QStringLiteral("Fix"));
        QCOMPARE(fix->text(QAccessible::Description), title);
        QCOMPARE(fix->parent(), item);
        QCOMPARE(item->indexOfChild(fix), 0);
        QVERIFY2(item->rect().contains(fix->rect()) && fix->rect().width() < item->rect().width() / 2,
            qPrintable(title));
        QCOMPARE(item->childAt(fix->rect().center().x(), fix->rect().center().y()), fix);
        QVERIFY(fix->actionInterface());
        QCOMPARE(
            fix->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        if (check.id == u"ffmpeg")
            ffmpeg = row;
    }
    QVERIFY(ffmpeg >= 0);

    // Tab's way onto the row: the button's ring shows where the tree says the
    // button is.
    list->setCurrentIndex(pane->checksModel()->index(ffmpeg));
    FocusRing::giveFocus(list, Qt::TabFocusReason);
    QAccessibleInterface* fix = rows->child(ffmpeg)->child(0);
    const QRect drawn(list->viewport()->mapFromGlobal(fix->rect().topLeft()), fix->rect().size());
    const QImage ringed = list->viewport()->grab(drawn).toImage();
    QCOMPARE(rows->focusChild(), rows->child(ffmpeg));
    QVERIFY(!fix->state().focused);
    list->clearFocus();
    // The ring runs along the button's edges: at least as many pixels as it is wide.
    const int ringPixels = test::pixelsTheFocusChanges(list->viewport()->grab(drawn).toImage(), ringed);
    QVERIFY2(ringPixels >= drawn.width(), qPrintable(QString::number(ringPixels)));

    // Pressed, it fixes: the check says so, has no more to fix, and keeps the keyboard.
    fix->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE_WITH_TIMEOUT(
        rows->child(ffmpeg)->text(QAccessible::Name), QStringLiteral("ffmpeg, OK"), 20000);
    QCOMPARE(rows->child(ffmpeg)->childCount(), 0);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().data(DoctorCheckModel::IdRole).toString(), QStringLiteral("ffmpeg"));
    QCOMPARE(pane->errorText(), std::nullopt);
}

MIVO_TEST_WIDGETS(SettingsWindowTest)
#include "tst_settingswindow.moc"
