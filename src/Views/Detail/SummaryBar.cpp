/*
 * Paints a fixed-height bar on a chrome glass surface: a title at the left, then a secondary line
 * right-aligned in the space after it, an optional accessory widget right after the title, and an
 * optional progress bar below the text row. The setters store state and call place(), which
 * positions the children. place(), sizeHint() and paintEvent() each compute the same row height:
 * the tallest of kRowHeight and the two fonts' line heights. Resizes and font changes rerun
 * place(). Font and progress changes also call updateGeometry, so the layout asks for a new
 * sizeHint.
 */
#include "Views/Detail/SummaryBar.h"

#include "Styling/Availability.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/GlassRole.h"
#include "Styling/SurfaceStyle.h"
#include "Styling/ThemeColor.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/Detail/LinearProgress.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace mivo {

namespace {

constexpr qreal kHorizontalPadding = Tokens::Space::lg;
constexpr qreal kVerticalPadding = Tokens::Space::sm;
constexpr qreal kBarSpacing = Tokens::Space::xs;
constexpr qreal kAccessorySpacing = Tokens::Space::sm;
// The progress bar's height; it sits kBarSpacing below the text row.
constexpr qreal kProgressHeight = 7;

} // namespace

SummaryBar::SummaryBar(QWidget* parent)
    : QWidget(parent)
    , m_progress(new LinearProgress(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The background comes entirely from the surface painted in paintEvent.
    setAttribute(Qt::WA_NoSystemBackground);
    m_progress->hide();
}

void SummaryBar::setTexts(const QString& title, const QString& line)
{
    // Unchanged texts skip the relayout and repaint.
    if (title == m_title && line == m_line)
        return;
    m_title = title;
    m_line = line;
    setAccessibleName(title);
    setAccessibleDescription(line);
    // The accessory's x follows the title's width, so a new title moves it.
    place();
    update();
}

void SummaryBar::setTitleAccessory(QWidget* accessory)
{
    m_accessory = accessory;
    // Reparented so place() can set its geometry in the bar's own coordinates.
    accessory->setParent(this);
    place();
}

void SummaryBar::setProgressShown(bool shown)
{
    if (shown == m_progressShown)
        return;
    m_progressShown = shown;
    m_progress->setVisible(shown);
    // With a fixed vertical size policy the height follows sizeHint. While the progress bar shows,
    // that hint grows by kBarSpacing plus kProgressHeight.
    updateGeometry();
    place();
}

QFont SummaryBar::titleFont() const
{
    return Typography::font(TextStyle::subheadline, font(), QFont::DemiBold);
}

QFont SummaryBar::lineFont() const
{
    return Typography::font(TextStyle::caption, font());
}

QSize SummaryBar::sizeHint() const
{
    // For instance, a 20-pixel row with progress shown gives 2 × padding + 20 + kBarSpacing + 7,
    // rounded up.
    const qreal row
        = std::max({ kRowHeight, QFontMetricsF(titleFont()).height(), QFontMetricsF(lineFont()).height() });
    const qreal height = 2 * kVerticalPadding + row + (m_progressShown ? kBarSpacing + kProgressHeight : 0);
    // Counts both texts and two accessory spacings; the accessory's own width is not part of the
    // hint.
    const qreal width = 2 * kHorizontalPadding + QFontMetricsF(titleFont()).horizontalAdvance(m_title)
        + QFontMetricsF(lineFont()).horizontalAdvance(m_line) + 2 * kAccessorySpacing;
    return { int(std::ceil(width)), int(std::ceil(height)) };
}

void SummaryBar::place()
{
    const qreal row
        = std::max({ kRowHeight, QFontMetricsF(titleFont()).height(), QFontMetricsF(lineFont()).height() });
    const qreal centre = kVerticalPadding + row / 2;
    if (m_accessory) {
        const QSize size = m_accessory->sizeHint();
        // The title width is rounded up, so the accessory starts past the title's last partial
        // pixel.
        const qreal x = kHorizontalPadding + std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(m_title))
            + kAccessorySpacing;
        m_accessory->setGeometry(
            int(x), int(std::round(centre - size.height() / 2.0)), size.width(), size.height());
    }
    // Spans the padded width, clamped at zero when the bar is narrower than its padding. It is
    // positioned whether or not it is shown.
    m_progress->setGeometry(int(kHorizontalPadding), int(kVerticalPadding + row + kBarSpacing),
        std::max(0, width() - int(2 * kHorizontalPadding)), int(kProgressHeight));
}

void SummaryBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(rect());
    // The surface follows the glass tier available to this widget. Its background and overlay go
    // down before any text.
    const GlassTier tier = GlassEnvironment::of(this).tier(Availability::systemGlass());
    const SurfaceStyle surface = SurfaceStyle::of(GlassRole::chrome(), tier);
    surface.paintBackground(painter, area, palette());
    surface.paintOverlay(painter, area, palette());

    const QFont title = titleFont();
    const QFont line = lineFont();
    const qreal row = std::max({ kRowHeight, QFontMetricsF(title).height(), QFontMetricsF(line).height() });
    const QRectF rowRect(
        kHorizontalPadding, kVerticalPadding, std::max<qreal>(0, area.width() - 2 * kHorizontalPadding), row);
    const qreal titleWidth = QFontMetricsF(title).horizontalAdvance(m_title);
    painter.setFont(title);
    painter.setPen(ThemeColor::primary().resolve(palette()));
    painter.drawText(rowRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);

    // The line starts after the title, and after the accessory too when there is one. It ends at
    // the padded right edge and is right-aligned within that span.
    qreal lineLeft = rowRect.left() + titleWidth + kAccessorySpacing;
    if (m_accessory)
        lineLeft += m_accessory->width() + kAccessorySpacing;
    const QRectF lineRect(lineLeft, rowRect.top(), std::max<qreal>(0, rowRect.right() - lineLeft), row);
    painter.setFont(line);
    painter.setPen(ThemeColor::secondary().resolve(palette()));
    // The extra half pixel keeps a text whose measured width equals the rectangle from being
    // elided by fractional rounding.
    painter.drawText(lineRect, Qt::AlignRight | Qt::AlignVCenter,
        QFontMetricsF(line).elidedText(m_line, Qt::ElideRight, lineRect.width() + 0.5));

    // The hairline along the bottom edge.
    painter.fillRect(
        QRectF(0, area.height() - 1, area.width(), 1), ThemeColor::separator().resolve(palette()));
}

void SummaryBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SummaryBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font change alters the row height and the text widths, so both the size hint and the child
    // geometry are redone.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        place();
    }
}

} // namespace mivo
