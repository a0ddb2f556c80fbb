/*
 * Builds the sidebar: a filter field above a content stack that holds the playlist list, wired to
 * the library store and the artwork loader. The model takes the library's playlists at
 * construction and again on each playlistsChanged, and the stack then decides again what it shows.
 * Filter text goes straight to the model. Down in the field moves focus into the list and selects
 * its first row, and the Find shortcut brings focus back to the field. Artwork that arrives for a
 * key repaints only the rows that use it.
 */
#include "Views/SidebarView.h"

#include "State/LibraryStore.h"
#include "Styling/FocusRing.h"
#include "Styling/Tokens.h"
#include "Views/ArtworkLoader.h"
#include "Views/SidebarDelegate.h"
#include "Views/SidebarFilterField.h"
#include "Views/SidebarListView.h"
#include "Views/SidebarModel.h"
#include "Views/SidebarSelectionBinding.h"
#include "Views/ViewAccessibility.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace mivo {

SidebarView::SidebarView(AppModel& model, LibraryStore& library, QWidget* parent)
    : SidebarView(model, library, ArtworkLoader::shared(), parent)
{
}

// Members initialize in their header declaration order, which matches this list. That order lets
// m_delegate dereference m_model and lets m_content take m_list. m_selection is made in the body,
// once the model holds playlists.
SidebarView::SidebarView(AppModel& model, LibraryStore& library, ArtworkLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_loader(loader)
    , m_model(new SidebarModel(this))
    , m_delegate(new SidebarDelegate(*m_model, loader, this))
    , m_filter(new SidebarFilterField)
    , m_list(new SidebarListView)
    , m_content(new SidebarContentStack(model, library, *m_model, m_list))
{
    setObjectName(QStringLiteral("sidebar"));

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(tr("Playlists"));
    // Walked like a tree, with folders that open and close.
    ViewAccessibility::setItemList(m_list, QAccessible::Tree, QAccessible::TreeItem);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Tokens::Space::sm, 0, 0);
    layout->setSpacing(Tokens::Space::sm);
    auto* filterRow = new QVBoxLayout;
    filterRow->setContentsMargins(Tokens::Space::sm, 0, Tokens::Space::sm, 0);
    filterRow->addWidget(m_filter);
    layout->addLayout(filterRow);
    layout->addWidget(m_content, 1);

    // Each keystroke reaches the model's filter directly, with no delay or batching here.
    connect(m_filter, &QLineEdit::textChanged, m_model, &SidebarModel::setFilterText);
    m_filter->setDownAction([this] { return goDownIntoList(); });
    // The desktop's Find key, from anywhere in the window.
    auto* find = new QShortcut(QKeySequence::Find, this, this, &SidebarView::focusFilter, Qt::WindowShortcut);
    find->setObjectName(QStringLiteral("findPlaylists"));

    // Filled before the selection binding is made, so the binding is created over rows that
    // already exist.
    m_model->setPlaylists(m_library.playlists());
    m_selection = new SidebarSelectionBinding(model, library, *m_model, *m_list, this);
    connect(m_selection, &SidebarSelectionBinding::selectionSettled, this, &SidebarView::selectionSettled);
    // After the selection has followed the rows, the keyboard's row stays off the headers.
    connect(m_model, &SidebarModel::rowsChanged, m_list, &SidebarListView::keepCurrentOffHeaders);
    // A library change refills the rows and lets the stack switch, for example from empty to list,
    // in one step.
    connect(&m_library, &LibraryStore::playlistsChanged, this, [this] {
        m_model->setPlaylists(m_library.playlists());
        m_content->updateContent();
    });
    connect(&m_loader, &ArtworkLoader::ready, this, &SidebarView::artworkReady);
    // Without this first call the stack would show nothing suited to the library's current state
    // until the first change signal arrives.
    m_content->updateContent();
}

SidebarView::~SidebarView() = default;

QLineEdit* SidebarView::filterField() const
{
    return m_filter;
}

QListView* SidebarView::listView() const
{
    return m_list;
}

void SidebarView::setOpenSetup(std::function<void()> action)
{
    m_content->setOpenSetup(std::move(action));
}

QString SidebarView::failedTitle()
{
    return SidebarContentStack::failedTitle();
}

SidebarView::Content SidebarView::content() const
{
    return m_content->content();
}

bool SidebarView::goDownIntoList()
{
    // While the loading, failed, unavailable or empty view shows, the key does nothing and false
    // is returned.
    if (m_content->content() != Content::list)
        return false;
    // Onto the first row shown, which the key selects as an arrow key in the
    // list does: what Sync sends is what the rows show selected.
    FocusRing::giveFocus(m_list, Qt::ShortcutFocusReason);
    m_selection->selectFirstRow();
    return true;
}

void SidebarView::focusFilter()
{
    FocusRing::giveFocus(m_filter, Qt::ShortcutFocusReason);
    m_filter->selectAll();
}

void SidebarView::artworkReady(const QString& key)
{
    // Only rows whose artwork uses this key are repainted; an unknown key yields no rows and
    // repaints nothing.
    const QList<int> rows = m_model->rowsWithArtwork(key);
    for (const int row : rows)
        m_list->update(m_model->index(row));
}

} // namespace mivo
