#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

namespace mivo {

class LibraryDetailList;
class LibraryDetailModel;

// The spinners of the detail list's track rows: one timer turns them all and
// repaints the Status cells of the rows on screen that show one, and runs only
// while one of them turns. A change of the rows, of the scroll position or of
// the list's size has them looked at once more, in the next turn of the loop.
class RowSpinners : public QObject {
    Q_OBJECT

public:
    RowSpinners(LibraryDetailList& list, LibraryDetailModel& model);

    int step() const { return m_step; }
    bool isTurning() const { return m_timer.isActive(); }
    // Looks at the rows on screen in the next turn of the loop.
    void scheduleCheck();

private:
    void check();
    void advance();
    QList<int> visibleSpinningRows() const;

    LibraryDetailList& m_list;
    LibraryDetailModel& m_model;
    int m_step = 0;
    QTimer m_timer;
    QTimer m_check;
};

} // namespace mivo
