/*
 * Paints each row of the source list and turns clicks and keys on it into check-state changes. The
 * layout is handle, icon, then a name over a wrapped explanation, then the switch at the right
 * edge. `sizeHint` measures the explanation at the same text width that `paint` draws it at, so a
 * taller explanation makes a taller row instead of being clipped. `switchRect` is the one place
 * the switch's geometry comes from, and sizing, painting and hit testing all use it. `editorEvent`
 * never edits the configuration: it only flips the model's check state, and the model decides what
 * that change does.
 */
#include "Views/Settings/SourceRowDelegate.h"

#include "Styling/GlassEnvironment.h"
#include "Styling/SourceLogo.h"
#include "Styling/SwitchButton.h"
#include "Styling/Symbols.h"
#include "Styling/ThemeColor.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/FocusFrame.h"
#include "Views/Settings/SourceOrderModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace mivo {

namespace {

constexpr qreal kIconSize = 18;
constexpr qreal kHandleSize = 14;

// The width a row is drawn at: the list's, as the list lays its rows out.
int rowWidth(const QStyleOptionViewItem& option)
{
    // The viewport's width is used when the option comes from a view, so the wrap height is
    // measured at the width the row is painted at. Without a view, the option's own rect is used.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// The left edge of the name and explanation in a row starting at `left`.
qreal textLeft(qreal left)
{
    // This mirrors the advances in `paint`: a `md` margin, the 14-pixel handle, a `sm` gap, the
    // 18-pixel icon and another `sm` gap. Text therefore starts `md + 2·sm + 32` pixels right of
    // the row's left edge.
    return left + Tokens::Space::md + kHandleSize + Tokens::Space::sm + kIconSize + Tokens::Space::sm;
}

// The name's and the wrapped explanation's heights at `width`.
std::pair<qreal, qreal> textHeights(const QFont& base, const QString& blurb, qreal width)
{
    // The name is one line, so its height is the font's line height. The explanation is wrapped
    // into a rect 1e6 tall, so its bounding height is never cut short, and the width is held at 1
    // or more so a zero or negative width still wraps.
    const QFontMetricsF name(Typography::font(TextStyle::body, base));
    const QFontMetricsF caption(Typography::font(TextStyle::caption, base));
    return {
        name.height(),
        caption.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6), Qt::TextWordWrap, blurb).height()
    };
}

// Any state other than `Checked` becomes `Checked`, and `Checked` becomes `Unchecked`. The change
// goes through the model's `setData`, never straight to the row.
void flip(QAbstractItemModel* model, const QModelIndex& index)
{
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace

// `QRect::right()` is `left + width - 1`, hence the `+ 1`. For a row at x 0 that is 400 wide,
// `right()` is 399, so the switch's last column is `399 - md`. The switch is centred vertically in
// the row.
QRect SourceRowDelegate::switchRect(const QRect& row)
{
    const QSize size = SwitchButton::switchSize();
    const int right = row.right() - Tokens::Space::md;
    return { right - size.width() + 1, row.center().y() - size.height() / 2, size.width(), size.height() };
}

QSize SourceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The explanation wraps, however long: the row grows instead.
    const int width = rowWidth(option);
    // Only the width matters here: `switchRect`'s left edge depends on the row's right edge, not
    // on its height or top.
    const QRect row(0, 0, width, kRowHeight);
    // This equals the text width in `paint`, where `x` after the icon is `textLeft(row.left())`
    // and the switch comes from the same rect.
    const qreal textWidth = switchRect(row).left() - Tokens::Space::sm - textLeft(0);
    const auto [name, blurb]
        = textHeights(option.font, index.data(SourceOrderModel::BlurbRole).toString(), textWidth);
    // The height is the name, a 1-pixel gap, the explanation and a `sm` margin above and below,
    // rounded up to whole pixels. It never drops below `kRowHeight`, so a one-line explanation
    // still gets a 48-pixel row.
    const int height = int(std::ceil(name + 1 + blurb + 2 * Tokens::Space::sm));
    return { width, std::max(kRowHeight, height) };
}

void SourceRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const QRectF row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The accent tint marks only a row that is both selected and focused.
    if (option.state & QStyle::State_Selected && option.state & QStyle::State_HasFocus) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ThemeColor::accent().withOpacity(0.12).resolve(palette));
        painter->drawRoundedRect(row.adjusted(4, 2, -4, -2), Tokens::Radius::chip, Tokens::Radius::chip);
    }
    // The separator runs above every row but the first, on a half pixel so that a 1-pixel line
    // falls on one pixel row.
    if (index.row() > 0) {
        painter->setPen(QPen(ThemeColor::separator().resolve(palette), 1));
        painter->drawLine(QPointF(row.left() + Tokens::Space::md, row.top() + 0.5),
            QPointF(row.right() - Tokens::Space::md, row.top() + 0.5));
    }

    qreal x = row.left() + Tokens::Space::md;
    const qreal centreY = row.center().y();
    const QString blurb = index.data(SourceOrderModel::BlurbRole).toString();
    Symbols::paint(*painter, QRectF(x, centreY - kHandleSize / 2, kHandleSize, kHandleSize),
        QStringLiteral("line.3.horizontal"), ThemeColor::tertiary().resolve(palette));
    x += kHandleSize + Tokens::Space::sm;
    const SourceLogo::Look icon { index.data(SourceOrderModel::AssetRole).toString(), kIconSize,
        ThemeColor::secondary(), std::nullopt, QStringLiteral("music.note"), index.data().toString() };
    SourceLogo::paint(*painter, QRectF(x, centreY - kIconSize / 2, kIconSize, kIconSize), icon, palette);
    x += kIconSize + Tokens::Space::sm;

    // `option.rect` here is the row at its laid-out size, so the switch and the text width match
    // what `sizeHint` measured.
    const QRect toggle = switchRect(option.rect);
    const qreal textWidth = toggle.left() - Tokens::Space::sm - x;
    const QFont nameFont = Typography::font(TextStyle::body, option.font);
    const QFont blurbFont = Typography::font(TextStyle::caption, option.font);
    const QFontMetricsF nameMetrics(nameFont);
    const auto [nameHeight, blurbHeight] = textHeights(option.font, blurb, textWidth);
    // The block is centred in the row. When the row was grown to fit, its height is the block plus
    // `2·sm`, so `top` comes out at the row's top plus `sm`.
    const qreal top = centreY - (nameHeight + 1 + blurbHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(ThemeColor::primary().resolve(palette));
    // The name stays on one line and is cut with an ellipsis at the text width; only the
    // explanation wraps.
    painter->drawText(QRectF(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(blurbFont);
    painter->setPen(ThemeColor::secondary().resolve(palette));
    painter->drawText(QRectF(x, top + nameHeight + 1, textWidth, blurbHeight),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, blurb);

    // The increased-contrast look is asked for only when the option names a widget to read the
    // glass environment from.
    SwitchButton::paint(*painter, toggle, index.data(Qt::CheckStateRole).toInt() == Qt::Checked,
        option.state & QStyle::State_Enabled, palette,
        option.widget && GlassEnvironment::of(option.widget).increaseContrast);
    // The painter is restored before the focus frame, so the ring is drawn without the
    // antialiasing and pen set above.
    painter->restore();
    // The keyboard's current row: the style's ring (after keyboard use).
    if (option.state & QStyle::State_HasFocus)
        FocusFrame::paint(*painter, option, row.adjusted(4, 2, -4, -2).toAlignedRect(), option.widget, {},
            (option.state & QStyle::State_Selected) ? ThemeColor::accent().withOpacity(0.12).resolve(palette)
                                                    : QColor());
}

bool SourceRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Returning true for a press on the switch keeps the view from taking the press as the start
    // of a selection or a drag. A press anywhere else returns false and reaches the view as usual.
    case QEvent::MouseButtonDblClick: {
        // Swallowed on the switch so that a click there never starts a drag.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return switchRect(option.rect).contains(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the switch flips it; other releases are left to the
        // view.
        if (mouse->button() != Qt::LeftButton
            || !switchRect(option.rect).contains(mouse->position().toPoint()))
            return false;
        flip(model, index);
        return true;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space or Select flips the row the key reached, wherever the pointer is.
        if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select)
            return false;
        flip(model, index);
        return true;
    }
    default:
        return false;
    }
}

} // namespace mivo
