/*
 * Chooses which of four pages the sidebar shows: a loading notice, a failure view, an
 * empty-library invitation, or the list widget it was given. `updateContent` reruns the choice
 * when the library's load state changes, when the start-up configuration read starts or ends, and
 * when the start-up error changes. The failure page serves two cases: a failed load, with Try
 * Again, and an unavailable helper, without it. `m_helperGone` records which of the two is
 * showing, so that `content` can report it.
 */
#include "Views/SidebarContentStack.h"

#include "App/AppModel.h"
#include "State/LibraryStore.h"
#include "Styling/ButtonStyling.h"
#include "Views/ContentUnavailableView.h"
#include "Views/LoadingNotice.h"
#include "Views/SidebarModel.h"

#include <QPushButton>

namespace mivo {

SidebarContentStack::SidebarContentStack(
    AppModel& model, LibraryStore& library, const SidebarModel& rows, QWidget* list, QWidget* parent)
    : QStackedWidget(parent)
    , m_appModel(model)
    , m_library(library)
    , m_rows(rows)
    , m_list(list)
    , m_loading(new LoadingNotice(tr("Loading playlists\u2026")))
    , m_failed(new ContentUnavailableView(QStringLiteral("exclamationmark.triangle"), failedTitle()))
    , m_empty(new ContentUnavailableView(QStringLiteral("music.note.list"), tr("No Playlists Yet"),
          tr("Connect Apple Music or Spotify to see your playlists here.")))
{
    // Try Again asks the library for a fresh load with no argument.
    m_tryAgain = m_failed->addAction(tr("Try Again"));
    ButtonStyling::setStyle(m_tryAgain, ButtonStyle::glassAdaptive);
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_library.refresh(std::nullopt); });

    m_openSetup = m_empty->addAction(tr("Open Setup"));
    ButtonStyling::setStyle(m_openSetup, ButtonStyle::glassProminentAdaptive);
    // Hidden until `setOpenSetup` supplies an action; the click handler checks again, so an empty
    // action does nothing.
    m_openSetup->hide();
    connect(m_openSetup, &QPushButton::clicked, this, [this] {
        if (m_openSetupAction)
            m_openSetupAction();
    });

    addWidget(m_loading);
    addWidget(m_failed);
    addWidget(m_empty);
    addWidget(m_list);

    connect(&m_library, &LibraryStore::loadStateChanged, this, &SidebarContentStack::updateContent);
    connect(&m_appModel, &AppModel::readingStartupConfigChanged, this, &SidebarContentStack::updateContent);
    connect(&m_appModel, &AppModel::startupErrorChanged, this, &SidebarContentStack::updateContent);
}

void SidebarContentStack::setOpenSetup(std::function<void()> action)
{
    m_openSetupAction = std::move(action);
    // An empty `std::function` hides the button again.
    m_openSetup->setVisible(bool(m_openSetupAction));
}

QString SidebarContentStack::failedTitle()
{
    return tr("Couldn't load playlists");
}

SidebarContentStack::Content SidebarContentStack::content() const
{
    const QWidget* current = currentWidget();
    if (current == m_loading)
        return Content::loading;
    if (current == m_failed)
        return m_helperGone ? Content::unavailable : Content::failed;
    if (current == m_empty)
        return Content::empty;
    return Content::list;
}

void SidebarContentStack::updateContent()
{
    const LibraryStore::LoadState state = m_library.loadState();
    using Kind = LibraryStore::LoadState::Kind;
    // Until the start-up read of the configuration has ended the playlists are
    // not asked for yet: nothing to list is not known.
    const bool waiting = state.kind == Kind::loading || m_appModel.isReadingStartupConfig();
    const std::optional<QString>& unavailable = m_appModel.startupError();
    // Without a helper nothing will be listed, and trying again cannot help.
    m_helperGone = unavailable && m_library.playlists().isEmpty();
    m_tryAgain->setVisible(!m_helperGone);
    if (m_helperGone) {
        m_failed->setDescription(*unavailable);
        setCurrentWidget(m_failed);
    } else if (waiting && m_library.playlists().isEmpty() && state.kind != Kind::failed) {
        setCurrentWidget(m_loading);
    } else if (state.kind == Kind::failed) {
        // The load state's own message becomes the failure page's description.
        m_failed->setDescription(state.message);
        setCurrentWidget(m_failed);
    } else if (!m_rows.tree().hasRoots()) {
        setCurrentWidget(m_empty);
    } else {
        setCurrentWidget(m_list);
    }
}

} // namespace mivo
