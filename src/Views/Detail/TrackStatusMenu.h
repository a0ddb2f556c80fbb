#pragma once

#include <QCoreApplication>
#include <QList>

class QContextMenuEvent;
class QMenu;

namespace mivo {

class AppModel;
class LibraryDetailList;
class LibraryDetailModel;

// The Status menu of a track row of the detail list: what it offers for the
// track as it is now, what each item does, and where it opens: at the pointer
// over the Status cell, or below the cell of the current row from the keyboard.
class TrackStatusMenu {
    Q_DECLARE_TR_FUNCTIONS(TrackStatusMenu)

public:
    enum class Action { retry, review, skip, copyTitle };

    TrackStatusMenu(LibraryDetailList& list, LibraryDetailModel& model, AppModel& app);

    // The menu's items for a track row, in order; none for other rows.
    QList<Action> actions(int flatRow) const;
    // Builds the menu of a track row, parented to the list; the caller owns it.
    QMenu* menu(int flatRow);
    void run(int flatRow, Action action);
    // Opens the menu a context-menu event asks for; ignores the event when it
    // asks for none (outside every Status cell, or on a row without a menu).
    void popUp(QContextMenuEvent* event);

private:
    LibraryDetailList& m_list;
    LibraryDetailModel& m_model;
    AppModel& m_app;
};

} // namespace mivo
