/*
 * Shows where a track came from as an optional asset icon followed by a label, both drawn in one
 * colour resolved against the palette. The static styleFor, font, sizeFor and paint hold all the
 * measuring and drawing, so delegates can draw the same badge without a widget. The widget's
 * sizeHint and paintEvent only pass its stored style and its own font through them. A badge built
 * without a style hides itself and measures zero.
 */
#include "Styling/SourceBadge.h"

#include "Styling/AssetImages.h"
#include "Styling/AtomAccessibility.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"

#include <QPainter>
#include <cmath>

namespace mivo {

namespace {
constexpr qreal kIconSide = 12;
constexpr qreal kSpacing = Tokens::Space::xs;
} // namespace

// Without a style the badge hides itself instead of taking room. The accessible name is set only
// when there is a label to read.
SourceBadge::SourceBadge(const std::optional<Style>& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
    AtomAccessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_style)
        setAccessibleName(QStringLiteral("Source %1").arg(m_style->label));
    else
        setVisible(false);
}

SourceBadge::SourceBadge(const std::optional<TrackMeta>& meta, QWidget* parent)
    : SourceBadge(styleFor(meta), parent)
{
}

std::optional<SourceBadge::Style> SourceBadge::styleFor(const std::optional<TrackMeta>& meta)
{
    // No metadata, or a source that tests false, gives no style, and the badge built from it then
    // hides.
    if (!meta || !meta->source)
        return std::nullopt;
    return Tokens::Source::downloadStyle(meta->source);
}

QFont SourceBadge::font(const QFont& base)
{
    return Typography::font(TextStyle::callout, base, QFont::Medium);
}

QSizeF SourceBadge::sizeFor(const Style& style, const QFont& font)
{
    const QFontMetricsF fm(font);
    // The icon and the gap after it count only when the style has an asset. For example, an asset
    // and a label 40 wide give a width of 12 + xs + 40. The height is never less than the icon's
    // side.
    const qreal icon = style.asset ? kIconSide + kSpacing : 0;
    return { icon + fm.horizontalAdvance(style.label), std::max(kIconSide, fm.height()) };
}

void SourceBadge::paint(
    QPainter& painter, const QRectF& rect, const Style& style, const QFont& font, const QPalette& palette)
{
    const QColor color = style.color.resolve(palette);
    qreal x = rect.left();
    if (style.asset) {
        const QRectF icon(x, rect.center().y() - kIconSide / 2, kIconSide, kIconSide);
        AssetImages::paint(painter, icon, *style.asset, color);
        x += kIconSide + kSpacing;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // The text gets the room right of the icon, clamped at zero so that a rect narrower than the
    // icon gives no negative width.
    const QRectF text(x, rect.top(), std::max<qreal>(0, rect.right() - x), rect.height());
    // Adding half a pixel to the elision width keeps a label whole when it overruns the room by
    // less than that.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(style.label, Qt::ElideRight, text.width() + 0.5));
    painter.restore();
}

QSize SourceBadge::sizeHint() const
{
    if (!m_style)
        return { 0, 0 };
    // The sizes are rounded up so that the integer hint never cuts the measured text; for example,
    // 52.3 × 15.6 becomes 53 × 16.
    const QSizeF size = sizeFor(*m_style, font(QWidget::font()));
    return { int(std::ceil(size.width())), int(std::ceil(size.height())) };
}

void SourceBadge::paintEvent(QPaintEvent*)
{
    if (!m_style)
        return;
    QPainter painter(this);
    paint(painter, QRectF(rect()), *m_style, font(QWidget::font()), palette());
}

} // namespace mivo
