#pragma once

#include "Views/SidebarContentStack.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListView;
class QPushButton;

namespace mivo {

class AppModel;
class ArtworkLoader;
class ContentUnavailableView;
class LibraryStore;
class SidebarDelegate;
class SidebarFilterField;
class SidebarListView;
class SidebarModel;
class SidebarSelectionBinding;

// The sidebar column: a filter field over the user's playlists, grouped by
// source, with folders that open and close and multiple selection. The
// selection is the library store's (SidebarSelectionBinding); each settled
// selection is reported to the application model once. Shows the library's
// loading and failure states, that the helper is unavailable when it is and no
// list is held, and an invitation when there is nothing to list
// (SidebarContentStack).
class SidebarView : public QWidget {
    Q_OBJECT

public:
    SidebarView(AppModel& model, LibraryStore& library, QWidget* parent = nullptr);
    // With another artwork loader than the shared one (tests, screens).
    SidebarView(AppModel& model, LibraryStore& library, ArtworkLoader& loader, QWidget* parent = nullptr);
    ~SidebarView() override;

    // What "Open Setup" of the empty state does; the button shows only once one is given.
    void setOpenSetup(std::function<void()> action);

    // Which of the sidebar's contents shows now. Unavailable: the helper link did
    // not start or ended for good, and no playlists are held.
    using Content = SidebarContentStack::Content;
    Content content() const;

    // The failed view's title, also where the helper never came up.
    static QString failedTitle();

    QLineEdit* filterField() const;
    QListView* listView() const;
    SidebarModel& model() const { return *m_model; }
    ContentUnavailableView* failedView() const { return m_content->failedView(); }
    ContentUnavailableView* emptyView() const { return m_content->emptyView(); }
    QPushButton* tryAgainButton() const { return m_content->tryAgainButton(); }
    QPushButton* openSetupButton() const { return m_content->openSetupButton(); }

signals:
    // A selection without folders was reported to the application model.
    void selectionSettled(const QSet<QString>& selection);

private:
    // Down in the filter field: on into the list, onto its first row shown.
    bool goDownIntoList();
    void focusFilter();
    void artworkReady(const QString& key);

    LibraryStore& m_library;
    ArtworkLoader& m_loader;
    SidebarModel* m_model;
    SidebarDelegate* m_delegate;
    SidebarFilterField* m_filter;
    SidebarListView* m_list;
    SidebarContentStack* m_content;
    SidebarSelectionBinding* m_selection;
};

} // namespace mivo
