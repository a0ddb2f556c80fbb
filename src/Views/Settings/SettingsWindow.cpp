/*
 * Builds the Settings window: a row of checkable tool buttons across the top, a plain line, and a
 * stacked widget of panes below. Each button's id in the group is its pane's index in the stack,
 * so a click's id goes straight to setCurrentPane. setCurrentPane keeps the checked tab, the tabs'
 * focus policies, the keyboard focus and the visible pane in step, and the event filter on each
 * tab turns Home, End and the arrow keys into setCurrentPane calls. present reuses the window it
 * made for as long as that window lives, and every showing that is not a return from being
 * minimised focuses the current tab and asks the settings store to read again.
 */
#include "Views/Settings/SettingsWindow.h"

#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "Styling/FocusRing.h"
#include "Styling/Symbols.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Support/UserDefaults.h"
#include "Views/Settings/AccountsSettings.h"
#include "Views/Settings/CLIToolSettings.h"
#include "Views/Settings/DiagnosticsSettings.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/OutputSettings.h"
#include "Views/Settings/ProxySettings.h"
#include "Views/Settings/QualitySettings.h"
#include "Views/Settings/SourcesSettings.h"
#include "Views/ViewAccessibility.h"
#include "Views/WheelGuard.h"
#include "Views/WindowPlacement.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace mivo {

// Uses the standard user defaults and hands everything else to the full constructor.
SettingsWindow::SettingsWindow(AppModel& model, UpdaterModel& updater, QWidget* parent)
    : SettingsWindow(model, updater, UserDefaults::standard(), parent)
{
}

SettingsWindow::SettingsWindow(
    AppModel& model, UpdaterModel& updater, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_tabs(new QButtonGroup(this))
    , m_panes(new QStackedWidget(this))
{
    ViewAccessibility::install();
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(tr("Settings"));
    setFixedSize(kSize);
    WindowPlacement::offerOnlyClose(this);

    struct Tab {
        QWidget* pane;
        const char* title;
        const char* symbol;
    };
    // The order of this array is both the tab order and each pane's index in the stack, which
    // Home, End and the arrow keys depend on. The panes are made without a parent; addWidget in
    // the loop below gives them the stack as their parent.
    const Tab tabs[] = {
        { new GeneralSettings(model, updater, defaults), QT_TR_NOOP("General"), "gear" },
        { new AccountsSettings(model), QT_TR_NOOP("Accounts"), "person.crop.circle" },
        { new SourcesSettings(model), QT_TR_NOOP("Sources"), "square.stack.3d.up" },
        { new QualitySettings(model), QT_TR_NOOP("Quality"), "waveform" },
        { new OutputSettings(model), QT_TR_NOOP("Output"), "folder" },
        { new ProxySettings(model), QT_TR_NOOP("Corvane VPN"), "lock.shield" },
        { new CLIToolSettings(model), QT_TR_NOOP("Command Line"), "terminal" },
        { new DiagnosticsSettings(model), QT_TR_NOOP("Diagnostics"), "stethoscope" },
    };
    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("settingsTabs"));
    ViewAccessibility::setRole(tabRow, QAccessible::PageTabList);
    auto* bar = new QHBoxLayout(tabRow);
    bar->setContentsMargins(Tokens::Space::sm, Tokens::Space::xs, Tokens::Space::sm, 0);
    bar->setSpacing(0);
    bar->addStretch(1);
    for (const Tab& tab : tabs) {
        auto* button = new QToolButton;
        ViewAccessibility::setPageTab(button);
        button->setText(tr(tab.title));
        button->setIcon(Symbols::icon(QString::fromLatin1(tab.symbol), ThemeColor::secondary()));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFont(Typography::font(TextStyle::caption, font()));
        button->setMinimumWidth(62);
        // The window sees each tab's key presses before the button does; see eventFilter.
        button->installEventFilter(this);
        bar->addWidget(button);
        // The id is the stack's count before this pane is added, so the button's id always equals
        // its pane's index: 0 for the first tab, 1 for the second, and so on.
        m_tabs->addButton(button, m_panes->count());
        m_panes->addWidget(tab.pane);
    }
    bar->addStretch(1);
    m_tabs->setExclusive(true);
    connect(m_tabs, &QButtonGroup::idClicked, this, &SettingsWindow::setCurrentPane);
    // At this point nothing in the window has focus yet, so this call only checks the first tab,
    // sets the focus policies and shows the first pane.
    setCurrentPane(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Tokens::Space::xs);
    layout->addWidget(tabRow);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);
    layout->addWidget(m_panes, 1);

    // Closed from the keyboard as a desktop's preferences windows are. Escape
    // closes it only when nothing in it takes the key (keyPressEvent): as a
    // shortcut it would also fire for the Escape that closes a pop-up list.
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    WheelGuard::install(this);
}

int SettingsWindow::paneCount() const
{
    return m_panes->count();
}

int SettingsWindow::currentPane() const
{
    return m_panes->currentIndex();
}

void SettingsWindow::setCurrentPane(int index)
{
    QAbstractButton* tab = m_tabs->button(index);
    if (tab)
        tab->setChecked(true);
    // The tab bar is one stop of the Tab chain, its current tab; the arrow keys
    // go along it.
    for (QAbstractButton* button : m_tabs->buttons())
        button->setFocusPolicy(button->isChecked() ? Qt::TabFocus : Qt::NoFocus);
    // The keyboard stays on the tab bar. Left on the pane going away, the
    // focus would be handed to a control of the new one that nobody chose.
    // Nor does it stay on a tab that is no longer chosen (another was chosen
    // by the pointer or an assistive action): one tab has the focus, the
    // chosen one.
    QWidget* focused = focusWidget();
    auto* focusedTab = qobject_cast<QAbstractButton*>(focused);
    const bool onOtherTab = focusedTab && focusedTab != tab && m_tabs->buttons().contains(focusedTab);
    // Focus moves only when it sat inside the panes or on a tab other than the new one; focus
    // anywhere else is left alone. This runs before the stack switches, while the focused control
    // is still on the old pane.
    if (tab && focused && (m_panes->isAncestorOf(focused) || onOtherTab))
        FocusRing::giveFocus(tab, FocusRing::reasonForUserAction());
    m_panes->setCurrentIndex(index);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // This is reached only when no child accepted the key. Escape with any modifier held falls
    // through to the default handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* tab = qobject_cast<QAbstractButton*>(watched);
    // A non-negative id means the button belongs to this window's tab group.
    if (tab && event->type() == QEvent::KeyPress && m_tabs->id(tab) >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In a right-to-left layout the tabs run the other way, so the two arrows swap. For
        // example, with eight panes in a left-to-right layout, Left on tab 3 gives 2, Left on tab
        // 0 stays at 0 through std::max, and End gives 7.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        int next = -1;
        if (key == Qt::Key_Home)
            next = 0;
        else if (key == Qt::Key_End)
            next = paneCount() - 1;
        else if (key == (rightToLeft ? Qt::Key_Right : Qt::Key_Left))
            next = std::max(0, m_tabs->id(tab) - 1);
        else if (key == (rightToLeft ? Qt::Key_Left : Qt::Key_Right))
            next = std::min(paneCount() - 1, m_tabs->id(tab) + 1);
        if (next >= 0) {
            setCurrentPane(next);
            FocusRing::giveFocus(m_tabs->button(next), Qt::TabFocusReason);
            // Consumes the key, so the button never acts on it itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* SettingsWindow::pane(int index) const
{
    return m_panes->widget(index);
}

QAbstractButton* SettingsWindow::tabButton(int index) const
{
    return m_tabs->button(index);
}

SettingsWindow* SettingsWindow::present(AppModel& model, UpdaterModel& updater, QWidget* over)
{
    // The QPointer turns null once the window is deleted, and WA_DeleteOnClose deletes it on
    // close, so a call after closing makes a new window. While one exists, the model and updater
    // passed to later calls are not used.
    static QPointer<SettingsWindow> open;
    if (!open) {
        open = new SettingsWindow(model, updater, over);
        open->setAttribute(Qt::WA_DeleteOnClose);
        // Only a newly made window is centred; a reused one keeps its place.
        WindowPlacement::centreOver(open, over);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    // It opens with the keyboard on the current tab.
    FocusRing::giveFocus(m_tabs->button(currentPane()), FocusRing::reasonForUserAction());
    // Without a settings store nothing is read again.
    if (SettingsStore* settings = m_model.settings())
        settings->refresh();
}

} // namespace mivo
