#pragma once

#include <QMargins>
#include <QObject>
#include <optional>

class QWindow;

namespace mivo {

// What the window manager's frame adds around a top-level window, as the
// window manager itself says it. On X11 that is the window's
// _NET_FRAME_EXTENTS, read again after each change of it: Qt keeps the frame
// it read first until the window is next configured, and reads it from the
// frame window's size where the property is not set yet, which while the
// window manager is still framing the window is no frame at all, or one
// smaller than the window. Other platforms say the frame through Qt alone.
class WindowFrame : public QObject {
    Q_OBJECT

public:
    static WindowFrame& shared();

    // The frame of `window` in its own (device-independent) pixels, rounded
    // up: what the window manager has said, or no margins while it has said
    // nothing (it has not framed the window yet, or frames none). Nothing
    // where the platform cannot be asked (not X11): Qt's frame holds there.
    std::optional<QMargins> told(const QWindow* window) const;

signals:
    // The window manager said a new frame for `window`.
    void changed(QWindow* window);

private:
    WindowFrame();
    class Watch;
    Watch* m_watch = nullptr;
};

} // namespace mivo
