#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace mivo {

class AppModel;
class LibraryStore;
class SidebarListView;
class SidebarModel;

// Binds the sidebar's list to the library store's selection, the one selection
// there is: the list's selection model shows what the store holds and keeps
// nothing of its own, and each of the user's gestures in the list becomes the
// store's new selection. Selecting a folder selects every playlist inside it
// (the folder opens); each settled selection is reported to the application
// model once. A closed folder whose playlists are all selected shows selected
// and stands for them; selected playlists that the rows hide otherwise (a
// filter, a folder closed over some of them) are held by the store and come
// back when they show again, unless a plain click or key has replaced the
// selection meanwhile. A selection set in the store while a filter is on is
// held in the same way, so what Sync sends is always what the rows show.
class SidebarSelectionBinding : public QObject {
    Q_OBJECT

public:
    SidebarSelectionBinding(AppModel& model, LibraryStore& library, SidebarModel& rows, SidebarListView& list,
        QObject* parent = nullptr);

    // Makes the first row shown current and the only one selected, as an arrow
    // key in the list would; held playlists do not come back either. Nothing
    // when no row shows.
    void selectFirstRow();

signals:
    // A selection without folders was reported to the application model.
    void selectionSettled(const QSet<QString>& selection);

private:
    // A wanted selection parted into what the rows can show selected (ids of
    // nothing included) and, with what the store held already, what they hide.
    struct Parted {
        QSet<QString> shown;
        QSet<QString> held;
    };

    void storeSelectionChanged();
    void viewSelectionChanged();
    void showStoreSelection();
    void keepSelectionToShownRows();
    Parted part(const QSet<QString>& wanted) const;
    // Whether the row shows as selected for that selection.
    bool showsSelected(int row, const QSet<QString>& selection) const;
    bool isFiltering() const;

    AppModel& m_appModel;
    LibraryStore& m_library;
    SidebarModel& m_rows;
    SidebarListView& m_list;
    bool m_showingStoreSelection = false; // the list's selection changes are not the user's
    bool m_settlingGesture = false; // the store's selection is being set from the list's
    bool m_settingParted = false; // the selection being set is already split into shown and held
};

} // namespace mivo
