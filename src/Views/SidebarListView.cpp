#include "Views/SidebarListView.h"

#include "Views/SidebarDelegate.h"
#include "Views/SidebarModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

namespace mivo {

namespace {

bool isHeader(const QModelIndex& index)
{
    return SidebarModel::Kind(index.data(SidebarModel::KindRole).toInt()) == SidebarModel::Kind::header;
}

bool isNavigation(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

} // namespace

SidebarListView::SidebarListView(QWidget* parent)
    : QListView(parent)
{
}

bool SidebarListView::takeReplaced()
{
    return std::exchange(m_replaced, false);
}

QModelIndex SidebarListView::rowFrom(int from, int step) const
{
    const int rows = model()->rowCount(rootIndex());
    for (int row = from; row >= 0 && row < rows; row += step) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (!isHeader(index))
            return index;
    }
    return {};
}

void SidebarListView::selectAlone(const QModelIndex& index)
{
    m_replaced = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_replaced = false;
}

void SidebarListView::keepCurrentOffHeaders()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !isHeader(current))
        return;
    QModelIndex next = rowFrom(current.row(), 1);
    if (!next.isValid())
        next = rowFrom(current.row(), -1);
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
}

QItemSelectionModel::SelectionFlags SidebarListView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    m_replaced = flags.testFlag(QItemSelectionModel::Clear);
    // Asked only as a command is given; the list's own state is not touched.
    if (m_replaced)
        emit const_cast<SidebarListView*>(this)->selectionReplaced();
    return flags;
}

// A keyboard move shows the current row's frame, and a row that comes first in
// its section brings its header into view with it (Home: the very top).
void SidebarListView::keyPressEvent(QKeyEvent* event)
{
    const QPersistentModelIndex before = currentIndex();
    if (!toggledByKey(event))
        QListView::keyPressEvent(event);
    if (currentIndex() != before || isNavigation(event->key())) {
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        viewport()->update();
    }
    if (currentIndex() != before && currentIndex().row() > 0) {
        const QModelIndex above = model()->index(currentIndex().row() - 1, 0, rootIndex());
        if (isHeader(above))
            scrollTo(above);
    }
}

QModelIndex SidebarListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveLeft || action == MoveRight)
        return movedInTree(action);
    const QModelIndex moved = QListView::moveCursor(action, modifiers);
    if (!moved.isValid() || !isHeader(moved))
        return moved;
    // Past the header the way the cursor went; the other way only where the
    // move names a place (Home, End, a page) rather than a step.
    const bool backwards
        = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveEnd;
    const QModelIndex past = rowFrom(moved.row(), backwards ? -1 : 1);
    if (past.isValid())
        return past;
    const bool step = action == MoveUp || action == MoveDown || action == MovePrevious || action == MoveNext;
    if (step)
        return currentIndex();
    return rowFrom(moved.row(), backwards ? 1 : -1);
}

// A press on a folder's chevron opens or closes it and, like a press on a
// header, touches neither the selection nor the current row nor the anchor of
// the next Shift-click; nor does a drag that goes on from there.
void SidebarListView::mousePressEvent(QMouseEvent* event)
{
    m_pressTaken = tookPress(event);
    if (!m_pressTaken)
        QListView::mousePressEvent(event);
}

void SidebarListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressTaken = tookPress(event);
    if (!m_pressTaken)
        QListView::mouseDoubleClickEvent(event);
}

void SidebarListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (std::exchange(m_pressTaken, false))
        event->accept();
    else
        QListView::mouseReleaseEvent(event);
}

// A drag that selects moves the current row along under the pointer, but past
// a header rather than onto it: the row it was on stays current.
void SidebarListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressTaken && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    const QPersistentModelIndex before = currentIndex();
    QListView::mouseMoveEvent(event);
    if (currentIndex() == before || !isHeader(currentIndex()))
        return;
    if (before.isValid() && !isHeader(before))
        selectionModel()->setCurrentIndex(before, QItemSelectionModel::NoUpdate);
    else
        keepCurrentOffHeaders();
}

// Opens or closes the current folder for Right or Left where that is what the
// key does here; the current row and the selection stay.
bool SidebarListView::toggledByKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return false;
    const QModelIndex current = currentIndex();
    auto* sidebar = static_cast<SidebarModel*>(model());
    if (!current.isValid() || !sidebar->canToggleExpansion()
        || SidebarModel::Kind(current.data(SidebarModel::KindRole).toInt()) != SidebarModel::Kind::folder)
        return false;
    const bool expanded = current.data(SidebarModel::ExpandedRole).toBool();
    if (goesIn(event->key() == Qt::Key_Right) == expanded)
        return false;
    sidebar->toggleExpansion(current.data(SidebarModel::IdRole).toString());
    event->accept();
    return true;
}

// Into an open folder: its first row; out: the folder the row is in. The
// current row where there is none.
QModelIndex SidebarListView::movedInTree(CursorAction action) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || isHeader(current))
        return current;
    const int depth = current.data(SidebarModel::DepthRole).toInt();
    if (goesIn(action == MoveRight)) {
        const QModelIndex next = model()->index(current.row() + 1, 0, rootIndex());
        const bool open = current.data(SidebarModel::ExpandedRole).toBool();
        return open && next.isValid() && next.data(SidebarModel::DepthRole).toInt() == depth + 1 ? next
                                                                                                 : current;
    }
    if (depth == 0)
        return current;
    for (int row = current.row() - 1; row >= 0; --row) {
        const QModelIndex above = model()->index(row, 0, rootIndex());
        if (!isHeader(above) && above.data(SidebarModel::DepthRole).toInt() < depth)
            return above;
    }
    return current;
}

bool SidebarListView::tookPress(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return false;
    const auto kind = SidebarModel::Kind(index.data(SidebarModel::KindRole).toInt());
    if (kind == SidebarModel::Kind::folder && event->button() == Qt::LeftButton
        && SidebarDelegate::chevronRect(visualRect(index), index.data(SidebarModel::DepthRole).toInt())
               .contains(event->position().toPoint())) {
        // A disabled chevron still takes the press, so it never selects the folder.
        auto* sidebar = static_cast<SidebarModel*>(model());
        if (sidebar->canToggleExpansion())
            sidebar->toggleExpansion(index.data(SidebarModel::IdRole).toString());
        event->accept();
        return true;
    }
    if (kind != SidebarModel::Kind::header)
        return false;
    event->accept();
    return true;
}

} // namespace mivo
