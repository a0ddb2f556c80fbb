#pragma once

#include <QStackedWidget>
#include <functional>

class QPushButton;

namespace mivo {

class AppModel;
class ContentUnavailableView;
class LibraryStore;
class SidebarModel;

// Which of the sidebar's contents shows: the spinner of a first load, the
// failed list with the helper's reason and Try Again, that the helper is
// unavailable when it is and no list is held, an invitation when there is
// nothing to list, else the list itself. Follows the library's load state,
// the helper's start and the rows.
class SidebarContentStack : public QStackedWidget {
    Q_OBJECT

public:
    // Unavailable: the helper link did not start or ended for good, and no
    // playlists are held.
    enum class Content { loading, failed, unavailable, empty, list };

    SidebarContentStack(AppModel& model, LibraryStore& library, const SidebarModel& rows, QWidget* list,
        QWidget* parent = nullptr);

    Content content() const;
    // Shows what the library's state and the rows call for now.
    void updateContent();

    // What "Open Setup" of the empty state does; the button shows only once one is given.
    void setOpenSetup(std::function<void()> action);

    // The failed view's title, also where the helper never came up.
    static QString failedTitle();

    ContentUnavailableView* failedView() const { return m_failed; }
    ContentUnavailableView* emptyView() const { return m_empty; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    QPushButton* openSetupButton() const { return m_openSetup; }

private:
    AppModel& m_appModel;
    LibraryStore& m_library;
    const SidebarModel& m_rows;
    QWidget* m_list;
    QWidget* m_loading;
    ContentUnavailableView* m_failed;
    ContentUnavailableView* m_empty;
    QPushButton* m_tryAgain;
    QPushButton* m_openSetup;
    std::function<void()> m_openSetupAction;
    bool m_helperGone = false; // the failed view says the helper is unavailable
};

} // namespace mivo
