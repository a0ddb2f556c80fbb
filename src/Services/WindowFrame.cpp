#include "Services/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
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

int roundedUp(quint32 devicePixels, qreal ratio)
{
    return int(std::ceil(devicePixels / ratio - 1e-6));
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

    xcb_connection_t* connection() const { return m_connection; }
    xcb_atom_t extents() const { return m_extents; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || m_extents == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* note = static_cast<const xcb_property_notify_event_t*>(message);
        if (note->atom != m_extents)
            return false;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // Only windows that exist on the server: asking another for its id would make it.
            if (window->handle() && window->winId() == WId(note->window))
                emit m_owner.changed(window);
        }
        return false;
    }

private:
    WindowFrame& m_owner;
    xcb_connection_t* m_connection;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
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
    xcb_connection_t* connection = m_watch->connection();
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(connection,
        xcb_get_property(
            connection, 0, xcb_window_t(window->winId()), m_watch->extents(), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || reply->value_len != 4)
        return QMargins();
    // Left, right, top and bottom, in the screen's pixels.
    const auto* sides = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const qreal ratio = window->devicePixelRatio();
    return QMargins(roundedUp(sides[0], ratio), roundedUp(sides[2], ratio), roundedUp(sides[1], ratio),
        roundedUp(sides[3], ratio));
}

} // namespace mivo
