#include "Services/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace mivo {

namespace {

constexpr char kFrameExtents[] = "_NET_FRAME_EXTENTS";

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

int roundedUp(int devicePixels, qreal ratio)
{
    return int(std::ceil(devicePixels / ratio - 1e-6));
}

// The frame in the window's own pixels at the scale it has now, rounded up.
QMargins inWindowPixels(const QMargins& sides, const QWindow* window)
{
    const qreal ratio = window->devicePixelRatio();
    return QMargins(roundedUp(sides.left(), ratio), roundedUp(sides.top(), ratio),
        roundedUp(sides.right(), ratio), roundedUp(sides.bottom(), ratio));
}

} // namespace

// Hears the X server's property notes of the application's windows (Qt asks
// for them on every window it makes) and passes on those of the frame.
class WindowFrame::Watch : public QAbstractNativeEventFilter {
public:
    Watch(WindowFrame& owner, xcb_connection_t* connection)
        : m_owner(owner)
        , m_connection(connection)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(kFrameExtents), kFrameExtents), nullptr));
        m_extents = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || m_extents == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto type = event->response_type & 0x7f;
        // A window gone may lend its id to the next one: what it was told goes with it.
        if (type == XCB_DESTROY_NOTIFY) {
            m_told.remove(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            return false;
        }
        if (type != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* note = static_cast<const xcb_property_notify_event_t*>(message);
        if (note->atom != m_extents)
            return false;
        // Read again on the next ask, not here: a window manager may say a
        // frame in several steps before anyone asks.
        m_told.remove(note->window);
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // Only windows that exist on the server: asking another for its id would make it.
            if (window->handle() && window->winId() == WId(note->window))
                emit m_owner.changed(window);
        }
        return false;
    }

    // The frame of `window`, read from the server once after each of the
    // window manager's notes and kept in the screen's pixels: the window's own
    // moves and resizes ask for it on every event.
    QMargins told(const QWindow* window)
    {
        const auto id = xcb_window_t(window->winId());
        if (const auto known = m_told.constFind(id); known != m_told.cend())
            return inWindowPixels(*known, window);
        const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, id, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        // Left, right, top and bottom, in the screen's pixels.
        QMargins sides;
        if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && reply->value_len == 4) {
            const auto* told = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
            sides = QMargins(int(told[0]), int(told[2]), int(told[1]), int(told[3]));
        }
        m_told.insert(id, sides);
        return inWindowPixels(sides, window);
    }

private:
    WindowFrame& m_owner;
    xcb_connection_t* m_connection;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    QHash<xcb_window_t, QMargins> m_told;
};

WindowFrame::WindowFrame()
{
    if (xcb_connection_t* connection = x11Connection()) {
        m_watch = new Watch(*this, connection);
        qGuiApp->installNativeEventFilter(m_watch);
    }
}

WindowFrame& WindowFrame::shared()
{
    // Made once the application is: it lives as long as the process, and its
    // filter is left to the application, which ends first.
    static WindowFrame* frame = new WindowFrame;
    return *frame;
}

std::optional<QMargins> WindowFrame::told(const QWindow* window) const
{
    if (!m_watch || !window || !window->handle())
        return std::nullopt;
    return m_watch->told(window);
}

} // namespace mivo
