/*
 * A checkable button drawn as a capsule track with a round knob; the static paint draws the same
 * switch for delegates. paint places the track at its fixed size against the right edge of the
 * given rect. When the switch is disabled, paint draws the shapes into an offscreen layer and then
 * draws that layer faded. paintEvent shrinks the widget's rect by the focus ring's outset and
 * draws the switch. While focus shows, it also draws a ring around the track in the track's
 * colour.
 */
#include "Styling/SwitchButton.h"

#include "Styling/FocusRing.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/ThemeColor.h"

#include <QPainter>

namespace mivo {

namespace {

constexpr qreal kKnobInset = 2;
// A disabled switch is drawn at this opacity, track and knob alike.
constexpr qreal kDisabledOpacity = 0.45;

ThemeColor trackColor(bool on)
{
    return on ? ThemeColor::accent() : ThemeColor::quaternary();
}

QRectF trackRect(const QRectF& rect)
{
    const QSizeF size = SwitchButton::switchSize();
    // The track is right-aligned and vertically centred. For example, in a 100 × 30 rect at the
    // origin, the 34 × 20 track spans x 66–100 and y 5–25.
    return { rect.right() - size.width(), rect.center().y() - size.height() / 2, size.width(),
        size.height() };
}

// The track and its knob, opaque.
void paintShapes(
    QPainter& painter, const QRectF& track, bool on, const QPalette& palette, bool increaseContrast)
{
    const qreal radius = track.height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(trackColor(on).resolve(palette));
    if (increaseContrast)
        painter.setPen(QPen(ThemeColor::secondary().resolve(palette), 1));
    else
        painter.setPen(Qt::NoPen);
    // With the 1-pixel outline, the rect is inset by half a pixel so that the stroke, which is
    // centred on the edge, stays inside the track's bounds.
    painter.drawRoundedRect(increaseContrast ? track.adjusted(0.5, 0.5, -0.5, -0.5) : track, radius, radius);
    // The knob's diameter is the track's height less the inset on both sides: 20 − 4 = 16 for the
    // standard track. It sits at the right end when on and at the left end when off.
    const qreal knobSide = track.height() - 2 * kKnobInset;
    const qreal knobX = on ? track.right() - kKnobInset - knobSide : track.left() + kKnobInset;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(knobX, track.top() + kKnobInset, knobSide, knobSide));
}

} // namespace

SwitchButton::SwitchButton(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::switchSize()
{
    return { 34, 20 };
}

QSize SwitchButton::sizeHint() const
{
    // Room for the focus ring around the track.
    return switchSize() + QSize(2 * FocusRing::kOutset, 2 * FocusRing::kOutset);
}

void SwitchButton::paint(QPainter& painter, const QRectF& rect, bool on, bool enabled,
    const QPalette& palette, bool increaseContrast)
{
    const QRectF track = trackRect(rect);
    painter.save();
    if (enabled) {
        paintShapes(painter, track, on, palette, increaseContrast);
    } else {
        // Faded as one piece: the knob does not let the track show through it.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Rounded outward to whole pixels, so the layer fully contains the track.
        const QRect bounds = track.toAlignedRect();
        QImage layer(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            // The layer's painter lives in its own scope, so it has ended before the image is
            // drawn.
            QPainter shapes(&layer);
            // The track is moved into the layer's coordinates, whose origin is the top-left of the
            // bounds.
            paintShapes(shapes, track.translated(-bounds.topLeft()), on, palette, increaseContrast);
        }
        // The opacity is multiplied rather than set, so any opacity the caller already applied
        // still holds.
        painter.setOpacity(painter.opacity() * kDisabledOpacity);
        painter.drawImage(bounds.topLeft(), layer);
    }
    painter.restore();
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int outset = FocusRing::kOutset;
    // The switch is painted inside the outset margin, so the focus ring drawn around the track
    // stays within the widget.
    const QRectF area = QRectF(rect()).adjusted(outset, outset, -outset, -outset);
    paint(painter, area, isChecked(), isEnabled(), palette(), GlassEnvironment::of(this).increaseContrast);
    if (FocusRing::shows(this)) {
        const QRectF track = trackRect(area);
        FocusRing::paintAround(
            painter, track, track.height() / 2, palette(), trackColor(isChecked()).resolve(palette()));
    }
}

} // namespace mivo
