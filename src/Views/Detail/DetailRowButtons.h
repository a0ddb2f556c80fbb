#pragma once

#include "Views/Detail/LibraryDetailModel.h"

#include <QPoint>

namespace mivo {

class AppModel;
class LibraryDetailDelegate;
class LibraryDetailList;

// The painted buttons of the detail list's rows as controls: the one under the
// pointer, the one held down, whether a row's button works now, and what
// pressing it does: a header's button folds its group, a track's "Review"
// focuses it in the review inspector, its "Retry" runs the sync again.
class DetailRowButtons {
public:
    DetailRowButtons(LibraryDetailList& list, LibraryDetailModel& model,
        const LibraryDetailDelegate& delegate, AppModel& app);

    int hoveredRow() const { return m_hoveredRow; }
    int pressedRow() const { return m_pressedRow; }
    // Whether the row's button does something now ("Retry" waits for the run to end).
    bool isEnabled(const LibraryDetailModel::Row& row) const;
    // Whether the row has a button that does something now.
    bool canPress(const QModelIndex& index) const;
    // Presses the button of a row, as a click or the keyboard does.
    void activate(int flatRow);

    // The pointer moved to `position` of the viewport, or left it.
    void hover(const QPoint& position);
    void leave();
    // A press on a row's button holds it down; letting go inside presses it.
    void press(int flatRow);
    void release(int flatRow, bool inside);
    // A press that ended outside every row lets go of its button.
    void letGo();
    // The rows were all replaced: no button is under the pointer or held.
    void reset();

private:
    int rowAt(const QPoint& position) const;
    void setHoveredRow(int row);

    LibraryDetailList& m_list;
    LibraryDetailModel& m_model;
    const LibraryDetailDelegate& m_delegate;
    AppModel& m_app;
    int m_hoveredRow = -1;
    int m_pressedRow = -1;
};

} // namespace mivo
