/*
 * Draws a match-confidence meter: a caption row with "Confidence" on the left and, optionally, the
 * locale-formatted percentage on the right, above a thin capsule bar. The value is clamped into
 * 0…1 once, at construction. The static helpers clampValue, percentOf and tintFor apply the same
 * clamp, so NaN and out-of-range inputs behave like 0 or the nearest end. Construction also
 * installs the atom accessibility factory so screen readers hear the percentage.
 */
#include "Styling/ConfidenceMeter.h"

#include "Styling/AtomAccessibility.h"
#include "Styling/Format.h"
#include "Styling/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace mivo {

namespace {
constexpr qreal kBarHeight = 4;
constexpr qreal kGap = 3;
} // namespace

ConfidenceMeter::ConfidenceMeter(double value, bool showsPercent, QWidget* parent)
    : QWidget(parent)
    , m_value(clampValue(value))
    , m_showsPercent(showsPercent)
{
    AtomAccessibility::install();
    setAccessibleName(QStringLiteral("Match confidence"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double ConfidenceMeter::clampValue(double value)
{
    // std::clamp would pass NaN through, because every comparison with NaN is false, so NaN is
    // mapped to 0 first.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

int ConfidenceMeter::percentOf(double value)
{
    // Example: 0.666 becomes 66.6 and rounds to 67.
    return int(Format::roundedPercent(clampValue(value)).value_or(0));
}

ThemeColor ConfidenceMeter::tintFor(double value)
{
    // Example: 0.49 is orange, 0.5 and 0.74 are yellow, 0.75 and above are green; NaN counts as 0
    // and is orange.
    const double v = clampValue(value);
    if (v < 0.5)
        return ThemeColor::orange();
    if (v < 0.75)
        return ThemeColor::yellow();
    return ThemeColor::green();
}

QString ConfidenceMeter::percentText() const
{
    return Format::percent(percent());
}

QString ConfidenceMeter::accessibleValue() const
{
    return QString::number(percent()) + QStringLiteral(" percent");
}

QFont ConfidenceMeter::labelFont() const
{
    return Typography::font(TextStyle::caption, font());
}

QSize ConfidenceMeter::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // Height is one caption line, the 3-pixel gap and the 4-pixel bar. The 140 width is only a
    // preference, since the policy expands horizontally.
    return { 140, int(std::ceil(fm.height() + kGap + kBarHeight)) };
}

QSize ConfidenceMeter::minimumSizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // The widest label "100%", plus a 6-pixel space, is reserved so the name and the percentage
    // never overlap.
    const qreal labels = fm.horizontalAdvance(QStringLiteral("Confidence"))
        + (m_showsPercent ? 6 + fm.horizontalAdvance(QStringLiteral("100%")) : 0);
    return { int(std::ceil(labels)), sizeHint().height() };
}

void ConfidenceMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const QRectF area(rect());

    // Labels: the name on the leading side, the percentage on the trailing side.
    const QRectF labels(area.left(), area.top(), area.width(), fm.height());
    painter.setFont(font);
    painter.setPen(ThemeColor::secondary().resolve(pal));
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Confidence"));
    if (m_showsPercent) {
        painter.setPen(ThemeColor::primary().resolve(pal));
        painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, percentText());
    }

    // The bar: a capsule track with the value's share filled in the tint.
    const QRectF track(area.left(), labels.bottom() + kGap, area.width(), kBarHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, kBarHeight / 2, kBarHeight / 2);
    painter.fillPath(trackPath, ThemeColor::quaternary().resolve(pal));
    // At zero only the empty track is drawn.
    if (m_value > 0) {
        QPainterPath filled;
        // The fill is at least as wide as the bar is high, so a tiny value still shows a round
        // dot. Example: a 140-pixel track at 0.01 gives 1.4, which is raised to 4.
        filled.addRoundedRect(
            QRectF(track.topLeft(), QSizeF(std::max(kBarHeight, track.width() * m_value), kBarHeight)),
            kBarHeight / 2, kBarHeight / 2);
        // Clipping to the track keeps the fill's rounded ends inside the track's own capsule.
        painter.fillPath(filled.intersected(trackPath), tint().resolve(pal));
    }
}

} // namespace mivo
