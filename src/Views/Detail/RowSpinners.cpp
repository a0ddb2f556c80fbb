/*
 * Drives the spinners of the detail list's track rows with two timers. m_check is a single-shot,
 * zero-interval timer that runs check() once control returns to the event loop after a model
 * change. m_timer ticks at the indicator's interval and runs advance(). Both timers decide from
 * visibleSpinningRows(), which asks TrackStatusCell::spins about each track row the list reports
 * as visible, so rows scrolled away never keep the ticking alive.
 */
#include "Views/Detail/RowSpinners.h"

#include "Views/ActivityIndicator.h"
#include "Views/Detail/LibraryDetailDelegate.h"
#include "Views/Detail/LibraryDetailList.h"
#include "Views/Detail/LibraryDetailModel.h"
#include "Views/Detail/TrackStatusCell.h"

namespace mivo {

// Parented to the list, so Qt deletes it with the list.
RowSpinners::RowSpinners(LibraryDetailList& list, LibraryDetailModel& model)
    : QObject(&list)
    , m_list(list)
    , m_model(model)
{
    m_timer.setInterval(ActivityIndicator::kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RowSpinners::advance);
    // Several model signals in one pass of the loop collapse into a single check, since
    // scheduleCheck starts it only when it isn't already pending.
    m_check.setSingleShot(true);
    m_check.setInterval(0);
    connect(&m_check, &QTimer::timeout, this, &RowSpinners::check);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &RowSpinners::scheduleCheck);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &RowSpinners::scheduleCheck);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &RowSpinners::scheduleCheck);
}

void RowSpinners::scheduleCheck()
{
    // A running timer looks at the visible rows on each turn and stops itself
    // when none spins: only a stopped one needs a look after a change.
    if (!m_timer.isActive() && !m_check.isActive())
        m_check.start();
}

QList<int> RowSpinners::visibleSpinningRows() const
{
    QList<int> rows;
    const bool reduce = m_list.reduceMotion();
    for (const int row : m_list.visibleRows()) {
        const LibraryDetailModel::Row r = m_model.row(row);
        if (r.kind == LibraryDetailModel::RowKind::track && TrackStatusCell::spins(*r.track, reduce))
            rows.append(row);
    }
    return rows;
}

void RowSpinners::check()
{
    // Only starts the ticking; the first repaint comes with its first timeout.
    if (visibleSpinningRows().isEmpty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void RowSpinners::advance()
{
    // Stored before any repaint is requested, so the delegate painting with step() sees the new
    // value.
    m_step = ActivityIndicator::stepNow();
    const QList<int> rows = visibleSpinningRows();
    if (rows.isEmpty()) {
        m_timer.stop();
        return;
    }
    // Only each spinning row's Status rectangle is invalidated, not the whole row.
    for (const int row : rows) {
        const QModelIndex index = m_model.index(row);
        m_list.viewport()->update(
            LibraryDetailDelegate::statusRect(QRectF(m_list.visualRect(index)), m_model.row(row))
                .toAlignedRect());
    }
}

} // namespace mivo
