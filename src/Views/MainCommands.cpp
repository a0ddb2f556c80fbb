/*
 * Holds the application's menu commands as QActions owned by this object, wires each to the app
 * model, the updater or a window, and lays them into File and Help menus through populate. Their
 * enablement follows the sync store's signals. Revealing the output folder and opening help run as
 * coroutines through stored functions (m_reveal, m_openUrl), and a failure becomes an error banner
 * on the sync store rather than a dialog. The settings window is remembered so closeSettings can
 * close it.
 */
#include "Views/MainCommands.h"

#include "App/AppModel.h"
#include "Base/Bundle.h"
#include "Services/DesktopOpener.h"
#include "Services/FileManagerReveal.h"
#include "Services/UpdaterModel.h"
#include "Support/HomePath.h"
#include "Views/AboutWindow.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace mivo {

// The help page's path comes from the bundle's resources and may be absent, which openHelp reports
// instead of trying to open it.
MainCommands::MainCommands(AppModel& model, UpdaterModel& updater, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_updater(updater)
    , m_reveal([](QString path) { return FileManagerReveal::shared().reveal(std::move(path)); })
    , m_openUrl([](QUrl url) { return DesktopOpener::open(std::move(url)); })
    , m_helpPage(Bundle::main().resourcePath(QString::fromLatin1(kHelpPage)))
{
    // Each action gets an application-wide shortcut (addAction), so its keys work in any of the
    // application's active windows, not only the one holding the menu bar.
    m_sync = addAction(tr("Sync"), QKeySequence(Qt::CTRL | Qt::Key_R));
    m_cancelSync = addAction(tr("Cancel Sync"), QKeySequence(Qt::CTRL | Qt::Key_Period));
    m_refreshLibrary = addAction(tr("Refresh Library"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    // An empty key sequence leaves the command without a shortcut.
    m_revealOutput = addAction(tr("Reveal Output Folder"), {});
    m_reviewMatches = addAction(tr("Review Matches"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    m_settings = addAction(tr("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_quit = addAction(tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_help = addAction(tr("mivo Help"), {});
    m_checkForUpdates = addAction(tr("Check for Updates\u2026"), {});
    m_about = addAction(tr("About mivo"), {});
    // Menu roles let Qt move these three into the platform's application menu where it has one.
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_quit->setMenuRole(QAction::QuitRole);
    m_about->setMenuRole(QAction::AboutRole);

    connect(m_sync, &QAction::triggered, this, [this] { m_model.startSync(); });
    connect(m_cancelSync, &QAction::triggered, this, [this] { m_model.cancelSync(); });
    connect(m_refreshLibrary, &QAction::triggered, this, [this] {
        // Before the library store exists there is nothing to refresh, and the command does
        // nothing.
        if (LibraryStore* library = m_model.library())
            library->refresh(std::nullopt);
    });
    connect(m_revealOutput, &QAction::triggered, this, &MainCommands::revealOutput);
    connect(m_reviewMatches, &QAction::triggered, this, [this] { m_model.openReview(); });
    connect(m_settings, &QAction::triggered, this, [this] {
        // The parent is the main window when this object belongs to one, else null.
        m_settingsWindow
            = SettingsWindow::present(m_model, m_updater, qobject_cast<QWidget*>(this->parent()));
    });
    // Closing every window, rather than exiting outright, lets each window's close handling run; a
    // window that refuses stops the rest from closing.
    connect(m_quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    connect(m_help, &QAction::triggered, this, &MainCommands::openHelp);
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updater.checkForUpdates(); });
    connect(m_about, &QAction::triggered, this, &MainCommands::showAbout);

    SyncStore& sync = m_model.sync();
    // Any of the three signals recomputes enablement, and the call below sets it once before any
    // of them arrives.
    connect(&sync, &SyncStore::phaseChanged, this, &MainCommands::updateEnablement);
    connect(&sync, &SyncStore::groupsChanged, this, &MainCommands::updateEnablement);
    connect(&sync, &SyncStore::changed, this, &MainCommands::updateEnablement);
    updateEnablement();
}

QAction* MainCommands::addAction(const QString& title, const QKeySequence& shortcut)
{
    auto* action = new QAction(title, this);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

void MainCommands::populate(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(tr("&File"));
    file->addAction(m_sync);
    file->addAction(m_cancelSync);
    file->addAction(m_refreshLibrary);
    file->addAction(m_revealOutput);
    file->addSeparator();
    file->addAction(m_reviewMatches);
    file->addSeparator();
    file->addAction(m_settings);
    file->addSeparator();
    file->addAction(m_quit);

    QMenu* help = bar->addMenu(tr("&Help"));
    help->addAction(m_help);
    help->addAction(m_about);
    help->addAction(m_checkForUpdates);
}

void MainCommands::updateEnablement()
{
    const SyncStore& sync = m_model.sync();
    const bool running = sync.isRunning();
    m_sync->setEnabled(!running);
    m_cancelSync->setEnabled(running);
    // With no matches awaiting review (a count of 0) there is nothing to open, so Review Matches
    // is disabled.
    m_reviewMatches->setEnabled(sync.reviewCount() > 0);
}

void MainCommands::revealOutput()
{
    const SettingsStore* settings = m_model.settings();
    // With no settings, configuration or output folder set, the command silently does nothing.
    if (!settings || !settings->config() || !settings->config()->outputDir)
        return;
    const QString folder = HomePath::expandTilde(*settings->config()->outputDir);
    if (folder.isEmpty())
        return;
    // The expanded path goes to the file manager; the abbreviated one is what the failure text
    // shows.
    reveal(folder, HomePath::abbreviate(folder));
}

QCoro::Task<void> MainCommands::reveal(QString path, QString shownAs)
{
    // The object may be destroyed while the reveal is awaited, so after resuming a failure is
    // reported only if it still exists.
    const QPointer<MainCommands> self(this);
    QCoro::Task<bool> revealing = m_reveal(std::move(path));
    const bool shown = co_await std::move(revealing);
    if (self && !shown)
        reportFailure(FileManagerReveal::failureText(shownAs));
}

QCoro::Task<void> MainCommands::openHelp()
{
    // The page ships with the application, so help needs no network.
    if (!m_helpPage) {
        reportFailure(tr("mivo Help is missing from this installation."));
        co_return;
    }
    const QPointer<MainCommands> self(this);
    // The page is opened as a local file URL by the desktop's handler.
    QCoro::Task<bool> opening = m_openUrl(QUrl::fromLocalFile(*m_helpPage));
    const bool opened = co_await std::move(opening);
    if (self && !opened)
        reportFailure(tr("No web browser could open mivo Help."));
}

void MainCommands::reportFailure(const QString& text)
{
    // One line where the window shows what went wrong; never a dialog.
    m_model.sync().setBanner(SyncBanner { SyncBanner::Kind::error, text, std::nullopt });
}

void MainCommands::closeSettings()
{
    if (m_settingsWindow)
        m_settingsWindow->close();
}

QString MainCommands::shortcutText(const QAction* action)
{
    // A null action gives an empty string; otherwise the shortcut is written in the platform's own
    // notation.
    return action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
}

void MainCommands::showAbout()
{
    // One About window at a time: showing it again brings it forward.
    AboutWindow* about = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Stops at the first top-level AboutWindow found.
        if ((about = qobject_cast<AboutWindow*>(widget)))
            break;
    }
    if (!about) {
        // It belongs to the main window: it opens over it and stays above it.
        QWidget* over = qobject_cast<QWidget*>(parent());
        about = new AboutWindow(m_updater.currentVersion(), over);
        // Deleted when closed, so the next call finds none and builds a fresh one.
        about->setAttribute(Qt::WA_DeleteOnClose);
        if (over && over->isVisible())
            WindowPlacement::centreOver(about, over);
        else
            WindowPlacement::keepOnScreen(about);
    }
    // An existing window is shown, raised and activated rather than duplicated.
    about->show();
    about->raise();
    about->activateWindow();
}

} // namespace mivo
