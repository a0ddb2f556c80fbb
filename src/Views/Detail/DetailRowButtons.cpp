/*
 * Tracks which row's painted button is under the pointer and which is held down, and turns a
 * finished press into the row's action. The list forwards hover, leave, press, release and letGo
 * from its events. Each call changes one of the two row numbers (-1 for none) and repaints the
 * rows it left and reached, so the delegate can paint hover and pressed looks from hoveredRow and
 * pressedRow. A click and a keyboard press both end in activate, which checks isEnabled again.
 */
#include "Views/Detail/DetailRowButtons.h"

#include "App/AppModel.h"
#include "Views/Detail/LibraryDetailDelegate.h"
#include "Views/Detail/LibraryDetailList.h"

#include <utility>

namespace mivo {

namespace {

using Row = LibraryDetailModel::Row;
using RowKind = LibraryDetailModel::RowKind;

} // namespace

DetailRowButtons::DetailRowButtons(
    LibraryDetailList& list, LibraryDetailModel& model, const LibraryDetailDelegate& delegate, AppModel& app)
    : m_list(list)
    , m_model(model)
    , m_delegate(delegate)
    , m_app(app)
{
}

bool DetailRowButtons::isEnabled(const Row& row) const
{
    // A failed track's button is Retry, which the app may refuse for now; every other button stays
    // usable.
    if (row.kind == RowKind::track && row.track->state().is<TrackState::Failed>())
        return m_app.canRetry();
    return true;
}

bool DetailRowButtons::canPress(const QModelIndex& index) const
{
    // An index past the model's end is refused before row() is asked for it.
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return false;
    const Row row = m_model.row(index.row());
    // A row with no group is never pressable.
    if (!row.group || !isEnabled(row))
        return false;
    return row.kind == RowKind::groupHeader
        || (row.kind == RowKind::track
            && (row.track->state().isAwaitingReview() || row.track->state().is<TrackState::Failed>()));
}

void DetailRowButtons::activate(int flatRow)
{
    const Row row = m_model.row(flatRow);
    if (!row.group || !isEnabled(row))
        return;
    if (row.kind == RowKind::groupHeader) {
        row.group->setCollapsed(!row.group->isCollapsed());
        return;
    }
    if (row.kind != RowKind::track)
        return;
    if (row.track->state().isAwaitingReview())
        m_app.focusReview(row.track->id());
    else if (row.track->state().is<TrackState::Failed>())
        m_app.retryTrack(row.track->id());
}

void DetailRowButtons::hover(const QPoint& position)
{
    setHoveredRow(rowAt(position));
}

void DetailRowButtons::leave()
{
    setHoveredRow(-1);
}

void DetailRowButtons::press(int flatRow)
{
    m_pressedRow = flatRow;
    m_list.setCurrentIndex(m_model.index(flatRow));
    m_list.updateRow(flatRow);
}

void DetailRowButtons::release(int flatRow, bool inside)
{
    // The held row is cleared before activating, and the old row is repainted to drop its pressed
    // look. Example: pressed 5 and released inside 5 activates 5; released on 6 or outside only
    // repaints 5.
    const int pressed = std::exchange(m_pressedRow, -1);
    m_list.updateRow(pressed);
    if (inside && pressed == flatRow)
        activate(flatRow);
}

void DetailRowButtons::letGo()
{
    // Runs after every mouse release; when release() already handled it, m_pressedRow is -1 and
    // nothing repaints.
    if (m_pressedRow >= 0)
        m_list.updateRow(std::exchange(m_pressedRow, -1));
}

void DetailRowButtons::reset()
{
    // No repaint here: after a reset the old numbers may name other rows or none.
    m_hoveredRow = -1;
    m_pressedRow = -1;
}

int DetailRowButtons::rowAt(const QPoint& position) const
{
    const QModelIndex index = m_list.indexAt(position);
    if (!index.isValid())
        return -1;
    const Row row = m_model.row(index.row());
    const QRectF button = m_delegate.buttonRect(QRectF(m_list.visualRect(index)), row);
    // Only a visible, enabled button counts as hovered, so a disabled Retry shows no hover look.
    return !button.isEmpty() && button.contains(position) && isEnabled(row) ? index.row() : -1;
}

void DetailRowButtons::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    // Both the row left and the row entered repaint; updateRow ignores -1.
    m_list.updateRow(std::exchange(m_hoveredRow, row));
    m_list.updateRow(row);
}

} // namespace mivo
