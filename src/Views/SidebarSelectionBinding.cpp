#include "Views/SidebarSelectionBinding.h"

#include "App/AppModel.h"
#include "State/LibraryStore.h"
#include "Views/SidebarListView.h"
#include "Views/SidebarModel.h"

#include <QItemSelection>
#include <algorithm>

namespace mivo {

SidebarSelectionBinding::SidebarSelectionBinding(
    AppModel& model, LibraryStore& library, SidebarModel& rows, SidebarListView& list, QObject* parent)
    : QObject(parent)
    , m_appModel(model)
    , m_library(library)
    , m_rows(rows)
    , m_list(list)
{
    // While rows come and go the list's selection is not the user's; afterwards
    // it shows again what the store holds.
    connect(&m_rows, &SidebarModel::rowsAboutToChange, this, [this] { m_showingStoreSelection = true; });
    connect(&m_rows, &SidebarModel::rowsChanged, this, [this] {
        m_showingStoreSelection = false;
        keepSelectionToShownRows();
    });
    connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &SidebarSelectionBinding::viewSelectionChanged);
    connect(
        &m_library, &LibraryStore::selectionChanged, this, &SidebarSelectionBinding::storeSelectionChanged);
    // A plain click or key lets the held playlists go, also one that selects
    // again what was selected.
    connect(&m_list, &SidebarListView::selectionReplaced, &m_library, &LibraryStore::dropHeldSelection);
    showStoreSelection();
}

void SidebarSelectionBinding::selectFirstRow()
{
    const QModelIndex first = m_list.rowFrom(0, 1);
    if (!first.isValid())
        return;
    m_library.dropHeldSelection();
    m_list.selectAlone(first);
    m_list.scrollTo(m_list.currentIndex());
}

bool SidebarSelectionBinding::isFiltering() const
{
    return m_rows.filter() != LibraryTree::Filter {};
}

void SidebarSelectionBinding::storeSelectionChanged()
{
    showStoreSelection();
    const QSet<QString> selection = m_library.selection();
    const QSet<QString> folders = m_rows.tree().selectedFolders(selection);
    if (folders.isEmpty()) {
        // Set from elsewhere while a filter hides some of it: the hidden part is
        // held as it would be had the filter been typed over it.
        if (!m_settlingGesture && !m_settingParted && isFiltering()) {
            if (const Parted parted = part(selection); parted.shown != selection) {
                m_library.setSelection(parted.shown, parted.held);
                return;
            }
        }
        m_appModel.selectionChanged();
        emit selectionSettled(selection);
        return;
    }
    // The folders open and give way to the playlists inside them; setting that
    // selection runs this again, which reports it.
    m_rows.expand(folders);
    const QSet<QString> expanded = m_rows.tree().expandFolders(selection);
    // A folder picked while a filter hides some of its playlists selects those
    // it shows; the others wait until the filter lets them show.
    if (m_settlingGesture || isFiltering()) {
        const Parted parted = part(expanded);
        m_library.setSelection(parted.shown, parted.held);
    } else {
        m_library.setSelection(expanded);
    }
}

bool SidebarSelectionBinding::showsSelected(int row, const QSet<QString>& selection) const
{
    const PlaylistDTO* p = m_rows.playlistAt(row);
    if (!p)
        return false;
    if (!p->isFolder)
        return selection.contains(p->id);
    // An open folder shows its own rows; a closed one stands for what it hides.
    if (m_rows.isExpanded(p->id))
        return false;
    const QStringList leaves = m_rows.tree().descendantLeafIds(p->id);
    return !leaves.isEmpty() && std::all_of(leaves.cbegin(), leaves.cend(), [&](const QString& id) {
        return selection.contains(id);
    });
}

void SidebarSelectionBinding::viewSelectionChanged()
{
    if (m_showingStoreSelection)
        return;
    const bool replaced = m_list.takeReplaced();
    const LibraryTree& tree = m_rows.tree();
    const QSet<QString>& before = m_library.selection();
    QSet<QString> selection;
    const QModelIndexList selected = m_list.selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        const QString id = index.data(SidebarModel::IdRole).toString();
        if (id.isEmpty())
            continue;
        // A closed folder that showed selected already stands for its playlists
        // and stays closed while the selection around it changes; one the user
        // picks, alone or anew, opens (the store's rule).
        if (!replaced
            && SidebarModel::Kind(index.data(SidebarModel::KindRole).toInt()) == SidebarModel::Kind::folder
            && showsSelected(index.row(), before)) {
            for (const QString& leaf : tree.descendantLeafIds(id))
                selection.insert(leaf);
        } else {
            selection.insert(id);
        }
    }
    if (!replaced) {
        // Ids of nothing (a playlist a refresh took away) stay until the selection is replaced.
        for (const QString& id : before) {
            if (!tree.playlist(id))
                selection.insert(id);
        }
    }
    if (selection == before) {
        showStoreSelection();
        return;
    }
    m_settlingGesture = true;
    m_library.setSelection(selection);
    m_settlingGesture = false;
}

SidebarSelectionBinding::Parted SidebarSelectionBinding::part(const QSet<QString>& wanted) const
{
    const LibraryTree& tree = m_rows.tree();
    QSet<QString> shown;
    const int rows = m_rows.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (showsSelected(row, wanted))
            shown.insert(m_rows.playlistAt(row)->id);
    }
    Parted parted { tree.expandFolders(shown), m_library.heldSelection() | wanted };
    for (const QString& id : wanted) {
        if (!tree.playlist(id))
            parted.shown.insert(id);
    }
    parted.held.subtract(parted.shown);
    return parted;
}

void SidebarSelectionBinding::keepSelectionToShownRows()
{
    const QSet<QString> selection = m_library.selection();
    // Folders in the selection are on their way to their playlists, which
    // settles the selection anew.
    if (!m_rows.tree().selectedFolders(selection).isEmpty()) {
        showStoreSelection();
        return;
    }
    const Parted parted = part(selection | m_library.heldSelection());
    m_settingParted = true;
    m_library.setSelection(parted.shown, parted.held);
    m_settingParted = false;
    if (parted.shown == selection)
        showStoreSelection();
}

void SidebarSelectionBinding::showStoreSelection()
{
    QItemSelection shown;
    const QSet<QString>& selection = m_library.selection();
    int first = -1;
    const int rows = m_rows.rowCount();
    for (int row = 0; row <= rows; ++row) {
        const bool selected = row < rows && showsSelected(row, selection);
        if (selected && first < 0)
            first = row;
        if (!selected && first >= 0) {
            shown.select(m_rows.index(first), m_rows.index(row - 1));
            first = -1;
        }
    }
    const bool wasShowing = m_showingStoreSelection;
    m_showingStoreSelection = true;
    m_list.selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    m_showingStoreSelection = wasShowing;
}

} // namespace mivo
