/*
 * Paints each doctor check row and turns mouse and key input on its Fix button into fixRequested.
 * sizeHint and paint share two layout helpers: fixButtonRect puts the button at the row's right
 * edge, centred, and textColumn puts title and detail between the symbol and the button. Because
 * both use them, the detail wraps at the same width when it is measured and when it is drawn.
 * Hover and press are kept in two persistent indexes moved by moveMark, which repaints the old and
 * new rows. editorEvent updates them row by row, and a filter on the viewport clears them when the
 * mouse leaves the list or is released off every row.
 */
#include "Views/Settings/DoctorCheckDelegate.h"

#include "Styling/ButtonStyling.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/Symbols.h"
#include "Styling/ThemeColor.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/FocusFrame.h"
#include "Views/Settings/DoctorCheckModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace mivo {

namespace {

constexpr qreal kCheckSymbolSize = 16;
// The vertical gap between the title line and the wrapped detail.
constexpr int kDetailGap = Tokens::Space::xxs;

// One spec measures, places and paints the button, so the rect from fixButtonRect is the size
// ButtonStyling::paint draws.
ButtonStyling::Spec fixButton()
{
    ButtonStyling::Spec spec;
    spec.style = ButtonStyle::bordered;
    spec.text = DoctorCheckDelegate::tr("Fix");
    spec.controlSize = ControlSize::small;
    return spec;
}

QFont titleFont(const QFont& base)
{
    return Typography::font(TextStyle::body, base);
}

QFont detailFont(const QFont& base)
{
    return Typography::font(TextStyle::caption, base);
}

// The width a row is drawn at: the list's, as the list lays its rows out.
int rowWidth(const QStyleOptionViewItem& option)
{
    // A row is measured at the viewport's width rather than option.rect, so its height matches the
    // width it is later painted at.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

DoctorCheckDelegate::DoctorCheckDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    view->viewport()->installEventFilter(this);
}

QRect DoctorCheckDelegate::fixButtonRect(const QStyleOptionViewItem& option) const
{
    const QSize size = ButtonStyling::sizeHint(fixButton(), GlassEnvironment::of(option.widget), option.font);
    // right() is the last pixel column, hence the +1. For a row spanning 0..399 and a 60-wide
    // button, the left edge is 400 - md - 60, leaving md pixels between the button's right edge
    // and the row's end.
    return { option.rect.right() - Tokens::Space::md - size.width() + 1,
        option.rect.center().y() - size.height() / 2, size.width(), size.height() };
}

// The action name is ignored; Fix is the only action a row has. An option is built from the view's
// rect and font for the index, so assistive technology gets the rect paint uses.
QRect DoctorCheckDelegate::actionButtonRect(
    const QAbstractItemView* view, const QModelIndex& index, const QString&) const
{
    QStyleOptionViewItem option;
    option.rect = view->visualRect(index);
    option.widget = view;
    option.font = view->font();
    return fixButtonRect(option);
}

namespace {

// The column of the title and the detail in `row`: after the symbol, before
// the Fix button when there is one.
QRectF textColumn(const QRect& row, const QRect& fix, bool fixable)
{
    // Left edge: the md margin, the symbol, then an sm gap.
    const qreal left = row.left() + Tokens::Space::md + kCheckSymbolSize + Tokens::Space::sm;
    // Right edge: an sm gap before the button on a fixable row; otherwise md in from the row's
    // end, with +1 because right() is inclusive.
    const qreal right = fixable ? fix.left() - Tokens::Space::sm : row.right() + 1 - Tokens::Space::md;
    // The width never drops below 1, so a very narrow row still gives boundingRect a positive
    // width.
    return { left, qreal(row.top()), std::max<qreal>(1, right - left), qreal(row.height()) };
}

} // namespace

QSize DoctorCheckDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = rowWidth(option);
    QStyleOptionViewItem row = option;
    // The rect has height 0 because only widths matter while measuring: the button's width narrows
    // the text column, and its height is read on its own.
    row.rect = QRect(0, 0, width, 0);
    const bool fixable = index.data(DoctorCheckModel::FixableRole).toBool();
    const QRectF column = textColumn(row.rect, fixButtonRect(row), fixable);
    qreal height = QFontMetricsF(titleFont(option.font)).height();
    const QVariant detail = index.data(DoctorCheckModel::DetailRole);
    // The detail's wrapped height is measured in a 1e6-tall box, so only the column's width limits
    // it.
    if (detail.isValid()) {
        height += kDetailGap
            + QFontMetricsF(detailFont(option.font))
                  .boundingRect(QRectF(0, 0, column.width(), 1e6), Qt::TextWordWrap, detail.toString())
                  .height();
    }
    const int fixHeight = fixable ? fixButtonRect(row).height() : 0;
    // The row is the tallest of 40, the text block plus sm above and below, and the button plus
    // the same. For example, a text block 31.2 tall becomes 32 + 2*sm.
    return { width,
        std::max({ 40, int(std::ceil(height)) + 2 * Tokens::Space::sm, fixHeight + 2 * Tokens::Space::sm }) };
}

void DoctorCheckDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const QRectF row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Separators go only between rows, so the first row has none. The 0.5 offset lays the 1-pixel
    // line on one pixel row under antialiasing.
    if (index.row() > 0) {
        painter->setPen(QPen(ThemeColor::separator().resolve(palette), 1));
        painter->drawLine(QPointF(row.left() + Tokens::Space::md, row.top() + 0.5),
            QPointF(row.right() - Tokens::Space::md, row.top() + 0.5));
    }

    const QString status = index.data(DoctorCheckModel::SymbolRole).toString();
    const auto* model = qobject_cast<const DoctorCheckModel*>(index.model());
    // The colour comes from the check's raw status. Any model other than DoctorCheckModel gives an
    // empty status, which DoctorCheckModel::colour maps to secondary.
    const QString statusText = model ? model->checks().value(index.row()).status : QString();
    Symbols::paint(*painter,
        QRectF(row.left() + Tokens::Space::md, row.center().y() - kCheckSymbolSize / 2, kCheckSymbolSize,
            kCheckSymbolSize),
        status, DoctorCheckModel::colour(statusText).resolve(palette));

    const bool fixable = index.data(DoctorCheckModel::FixableRole).toBool();
    const QRect fix = fixButtonRect(option);
    const QRectF column = textColumn(option.rect, fix, fixable);
    const qreal width = column.width();
    const QFont title = titleFont(option.font);
    const QFontMetricsF titleMetrics(title);
    const QVariant detail = index.data(DoctorCheckModel::DetailRole);
    const QFont caption = detailFont(option.font);
    // The detail is wrapped exactly as in sizeHint, so it fits the height measured for the row.
    const QRectF detailBounds = detail.isValid()
        ? QFontMetricsF(caption).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, detail.toString())
        : QRectF();
    const qreal textHeight
        = titleMetrics.height() + (detail.isValid() ? kDetailGap + detailBounds.height() : 0);
    // Title and detail are centred together in the row, not pinned to its top.
    const qreal top = row.center().y() - textHeight / 2;
    painter->setFont(title);
    painter->setPen(ThemeColor::primary().resolve(palette));
    // The title stays on one line and is elided at the column's width; only the detail wraps.
    painter->drawText(QRectF(column.left(), top, width, titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(DoctorCheckModel::TitleRole).toString(), Qt::ElideRight, width));
    if (detail.isValid()) {
        painter->setFont(caption);
        painter->setPen(ThemeColor::secondary().resolve(palette));
        painter->drawText(
            QRectF(column.left(), top + titleMetrics.height() + kDetailGap, width, detailBounds.height()),
            Qt::TextWordWrap, detail.toString());
    }
    // The painter is restored before the button and focus frame are drawn, so the text's font, pen
    // and antialiasing do not carry into them.
    painter->restore();

    if (fixable) {
        QStyleOption button;
        button.rect = fix;
        button.palette = palette;
        button.direction = option.direction;
        button.state = QStyle::State_Enabled;
        if (m_hovered == index)
            button.state |= QStyle::State_MouseOver;
        // The button looks sunken only while it is held and the mouse is still over it; dragging
        // off shows it raised, and a release there sends nothing.
        if (m_pressed == index && m_hovered == index)
            button.state |= QStyle::State_Sunken;
        // The current row of a focused list: Space presses its Fix button,
        // which shows its ring while the keyboard moved the focus.
        button.state |= option.state & (QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
        ButtonStyling::paint(*painter, button, fixButton(), GlassEnvironment::of(option.widget), option.font);
    }
    // The keyboard's place: the current row of a focused list.
    if (option.state & QStyle::State_HasFocus)
        FocusFrame::paint(*painter, option, option.rect.adjusted(4, 2, -4, -2), option.widget);
}

void DoctorCheckDelegate::setHovered(const QModelIndex& index)
{
    moveMark(m_hovered, index);
}

void DoctorCheckDelegate::setPressed(const QModelIndex& index)
{
    moveMark(m_pressed, index);
}

void DoctorCheckDelegate::moveMark(QPersistentModelIndex& mark, const QModelIndex& index)
{
    // An unchanged mark causes no repaint.
    if (mark == index)
        return;
    const QModelIndex was = mark;
    mark = index;
    // The old row is repainted so it loses its hover or pressed look, and the new row so it gains
    // it.
    m_view->update(was);
    m_view->update(index);
}

bool DoctorCheckDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool fixable = index.data(DoctorCheckModel::FixableRole).toBool();
    // The cast to QMouseEvent is safe only because onButton is called only for the mouse event
    // types below.
    const auto onButton = [&](const QEvent* e) {
        return fixable
            && fixButtonRect(option).contains(static_cast<const QMouseEvent*>(e)->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseMove:
        // Moving off the button, or over a row that has no Fix, clears the hover.
        setHovered(onButton(event) ? index : QModelIndex());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only a left press on the button is consumed; every other press goes on to the view,
        // which handles selection.
        if (!onButton(event) || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        setHovered(index);
        setPressed(index);
        return true;
    case QEvent::MouseButtonRelease: {
        // The pressed row is read before it is cleared, because a release anywhere ends the press.
        const bool pressedHere = m_pressed == index;
        setPressed({});
        // A fix needs the left button pressed and released on the same row's button.
        if (!pressedHere || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !onButton(event))
            return false;
        emit fixRequested(index.data(DoctorCheckModel::IdRole).toString());
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space and Select press Fix only on a fixable row; other keys go on to the view.
        if (!fixable || (key != Qt::Key_Space && key != Qt::Key_Select))
            return false;
        emit fixRequested(index.data(DoctorCheckModel::IdRole).toString());
        return true;
    }
    default:
        return false;
    }
}

bool DoctorCheckDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // What the rows never hear of: the mouse leaving the list, and a button
    // let go away from every row.
    switch (event->type()) {
    case QEvent::Leave:
        setHovered({});
        break;
    case QEvent::MouseButtonRelease:
        // A release over a row is left to that row's editorEvent; only a release off every row is
        // cleared here.
        if (!m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
            setPressed({});
        break;
    default:
        break;
    }
    // The base filter still runs for every event, since this filter only watches and never
    // consumes.
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace mivo
