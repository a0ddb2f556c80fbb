#pragma once

#include <QAbstractButton>

class QPainter;
class QRectF;

namespace mivo {

// The on/off switch of every window: a capsule track, in the accent colour when
// on and a light grey when off, with a white round knob on the side of its
// state. Disabled, the whole switch fades; with increased contrast the track
// gets an outline. Checkable, without a visible title: its accessible name is
// the setting it switches. A click, the space bar and an assistive action all
// go through `toggled`. The knob moves at once, so reduced motion has nothing
// to hold back.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(const QString& accessibleName = {}, QWidget* parent = nullptr);

    // The track's size, without the room the focus ring takes.
    static QSize switchSize();
    // Draws a switch at its natural size, vertically centred at the right edge of
    // `rect` (for delegates that paint switches in their rows).
    static void paint(QPainter& painter, const QRectF& rect, bool on, bool enabled, const QPalette& palette,
        bool increaseContrast = false);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mivo
