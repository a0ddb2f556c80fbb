/*
 * A QListView over the detail model, painted by the detail delegate, with keyboard focus limited
 * to headers and tracks, fold-aware geometry and one-row repaints. Hover, press and release on the
 * viewport go to DetailRowButtons, and the delegate's editorEvent reports presses back through
 * buttonPressed and buttonReleased. While GroupFoldAnimation reports a nonzero shift, visualRect,
 * indexAt and paintEvent all move the rows below the fold row up by it, so what is drawn and what
 * is hit agree. Scrolling, resizing, showing and a model reset ask RowSpinners to check again
 * which spinners are on screen.
 */
#include "Views/Detail/LibraryDetailList.h"

#include "App/AppModel.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/Tokens.h"
#include "Views/Detail/DetailListAccessibility.h"
#include "Views/Detail/GroupFoldAnimation.h"
#include "Views/Detail/LibraryDetailDelegate.h"
#include "Views/Detail/RowSpinners.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QScrollBar>

namespace mivo {

namespace {

using Row = LibraryDetailModel::Row;
using RowKind = LibraryDetailModel::RowKind;

bool isFocusable(const Row& row)
{
    // Other kinds of row are skipped by the arrow keys and by first focus.
    return row.kind == RowKind::groupHeader || row.kind == RowKind::track;
}

} // namespace

LibraryDetailList::LibraryDetailList(AppModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(new LibraryDetailModel(this))
    , m_delegate(new LibraryDetailDelegate(this))
    , m_buttons(std::make_unique<PaintedButtons>(this))
    , m_artwork(new DetailArtwork(this))
    , m_fold(new GroupFoldAnimation(*this, *m_model))
    , m_rowButtons(std::make_unique<DetailRowButtons>(*this, *m_model, *m_delegate, model))
    , m_statusMenu(std::make_unique<TrackStatusMenu>(*this, *m_model, model))
{
    setObjectName(QStringLiteral("libraryDetailList"));
    DetailListAccessibility::install(*this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLayoutMode(SinglePass);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(false);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setBackgroundRole(QPalette::Window);
    verticalScrollBar()->setSingleStep(24);

    // Built in the body, after setModel, rather than in the initializer list; m_spinners is null
    // until here.
    m_spinners = new RowSpinners(*this, *m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Row numbers held for hover and press mean nothing after a reset, so they are dropped.
        m_rowButtons->reset();
        m_spinners->scheduleCheck();
    });
    connect(m_artwork, &DetailArtwork::imageReady, this, &LibraryDetailList::artworkReady);
    // "Retry" is enabled only while no run is live.
    connect(&model.sync(), &SyncStore::phaseChanged, viewport(), qOverload<>(&QWidget::update));
}

LibraryDetailList::~LibraryDetailList() = default;

bool LibraryDetailList::reduceMotion() const
{
    return GlassEnvironment::of(this).reduceMotion;
}

int LibraryDetailList::spinnerStep() const
{
    return m_spinners->step();
}

bool LibraryDetailList::isAnimating() const
{
    return m_spinners->isTurning();
}

bool LibraryDetailList::isFolding() const
{
    return m_fold->isFolding();
}

QRect LibraryDetailList::visualRect(const QModelIndex& index) const
{
    QRect rect = QListView::visualRect(index);
    const int shift = m_fold->shift();
    // Without a fold, or for an index the view does not lay out, the base rectangle stands.
    if (shift == 0 || !index.isValid() || rect.isEmpty())
        return rect;
    const int fold = m_model->foldRow();
    // Example: fold row 4, shift 30: row 4 is drawn 30 shorter, row 7 is drawn 30 higher, and rows
    // 0 to 3 are unchanged.
    if (index.row() == fold)
        rect.setHeight(rect.height() - shift);
    else if (index.row() > fold)
        rect.translate(0, -shift);
    return rect;
}

QModelIndex LibraryDetailList::indexAt(const QPoint& point) const
{
    const int shift = m_fold->shift();
    if (shift == 0)
        return QListView::indexAt(point);
    const QRect fold = visualRect(m_model->index(m_model->foldRow()));
    // A point below the fold's shortened bottom is moved down by shift to find the row laid out
    // there. Example: with shift 30, a click at y 200 below the fold hits the row whose layout
    // rectangle holds y 230.
    return QListView::indexAt(point.y() > fold.bottom() ? point + QPoint(0, shift) : point);
}

void LibraryDetailList::paintEvent(QPaintEvent* event)
{
    const int shift = m_fold->shift();
    if (shift == 0) {
        QListView::paintEvent(event);
        return;
    }
    // The rows that move up into the viewport lie below it in the layout.
    QPaintEvent reaching(event->rect().adjusted(0, 0, 0, shift));
    QListView::paintEvent(&reaching);
}

void LibraryDetailList::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Ranges of rows and invalid indexes take the base class's path.
    if (topLeft != bottomRight || !topLeft.isValid()) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Row heights follow only the rows' kinds and places, which a change of data keeps.
    update(topLeft);
    DetailListAccessibility::rowChanged(*this, topLeft.row());
}

void LibraryDetailList::keyPressEvent(QKeyEvent* event)
{
    // Any key turns on the focus ring, and the current row repaints so it shows at once.
    if (!m_keyboardFocus) {
        m_keyboardFocus = true;
        updateRow(currentIndex().row());
    }
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // Moves one focusable row in the key's direction; at either end the current row stays, and
        // the key is still consumed.
        const int next = nextFocusableRow(current, event->key() == Qt::Key_Down ? 1 : -1);
        if (next >= 0) {
            setCurrentIndex(m_model->index(next));
            scrollTo(m_model->index(next));
        }
        event->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0)
            activateButton(current);
        event->accept();
        return;
    case Qt::Key_Menu:
        if (current >= 0) {
            const QRect rect = visualRect(m_model->index(current));
            // The menu opens at the centre of the row's Status cell, given in viewport and global
            // coordinates as a keyboard context menu event.
            const QPoint at
                = LibraryDetailDelegate::statusRect(QRectF(rect), m_model->row(current)).center().toPoint();
            QContextMenuEvent menuEvent(
                QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), event->modifiers());
            contextMenuEvent(&menuEvent);
        }
        event->accept();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void LibraryDetailList::contextMenuEvent(QContextMenuEvent* event)
{
    m_statusMenu->popUp(event);
}

bool LibraryDetailList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        m_rowButtons->hover(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_rowButtons->leave();
        break;
    case QEvent::MouseButtonPress:
        // A click hides the keyboard focus ring again.
        m_keyboardFocus = false;
        break;
    case QEvent::MouseButtonRelease: {
        // The base class runs first, so the delegate's editorEvent can call buttonReleased; letGo
        // then drops any press that release did not end.
        const bool handled = QListView::viewportEvent(event);
        m_rowButtons->letGo();
        return handled;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void LibraryDetailList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling can bring rows with spinners on or off screen.
    m_spinners->scheduleCheck();
}

void LibraryDetailList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    m_spinners->scheduleCheck();
}

void LibraryDetailList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    m_spinners->scheduleCheck();
}

void LibraryDetailList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Only focus that came by Tab, Backtab or a shortcut shows the ring; a click gives focus
    // without it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason)
        m_keyboardFocus = true;
    // With nothing current, the first header or track becomes current so the keys have a row to
    // act on; an empty list keeps none.
    if (!currentIndex().isValid()) {
        const int first = nextFocusableRow(-1, 1);
        if (first >= 0)
            setCurrentIndex(m_model->index(first));
    }
    // The whole viewport repaints since the focus ring depends on hasFocus().
    viewport()->update();
}

void LibraryDetailList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void LibraryDetailList::updateRow(int row)
{
    // Rows out of range, -1 included, are ignored, so callers may pass exchanged row numbers
    // unchecked.
    if (row >= 0 && row < m_model->rowCount())
        update(m_model->index(row));
}

int LibraryDetailList::nextFocusableRow(int from, int step) const
{
    const int count = m_model->rowCount();
    // Starts one step past from, so from -1 with step 1 finds the first focusable row; -1 when
    // none lies that way.
    for (int row = from + step; row >= 0 && row < count; row += step) {
        if (isFocusable(m_model->row(row)))
            return row;
    }
    return -1;
}

QList<int> LibraryDetailList::visibleRows() const
{
    QList<int> rows;
    if (!isVisible() || m_model->rowCount() == 0)
        return rows;
    // One column of rows from top to bottom: the rows on screen are those from
    // the one at the top edge to the one at the bottom edge (or the last row,
    // when the list ends above it). Asking for each row's rectangle would have
    // the view measure every one of them again.
    const QRect area = viewport()->rect();
    const QModelIndex top = indexAt(QPoint(area.center().x(), area.top()));
    const QModelIndex bottom = indexAt(QPoint(area.center().x(), area.bottom()));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        rows.append(row);
    return rows;
}

void LibraryDetailList::artworkReady(const QString& key)
{
    // Only rows on screen are checked; each builds the key of the picture it shows (header size or
    // row size), and only rows whose key matches repaint.
    for (const int row : visibleRows()) {
        const Row r = m_model->row(row);
        QString shown;
        if (r.kind == RowKind::groupHeader)
            shown = DetailArtwork::key(m_model->playlistMeta(r.group->id()).artwork, Tokens::Art::header);
        else if (r.kind == RowKind::track)
            shown = DetailArtwork::key(r.track->dto().artwork, Tokens::Art::row);
        if (shown == key)
            updateRow(row);
    }
}

} // namespace mivo
