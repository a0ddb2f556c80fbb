#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

namespace mivo::test {

// What the windows tell assistive technology while one lives. The platform's
// accessibility is switched on, as a screen reader switches it on: Qt then
// sends its events (and the windows theirs), which the offscreen platform
// otherwise drops before anyone sees them. Each is noted with what its object
// said at that moment. One at a time; the platform's state comes back after.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QString description;
        // For a state change: the states that changed, and what they are now.
        QAccessible::State changed;
        QAccessible::State state;
    };

    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    const QList<Event>& events() const { return m_events; }

    // The events of `type` about an object of `role` named `name`.
    static QList<Event> about(
        const QList<Event>& events, QAccessible::Event type, QAccessible::Role role, const QString& name);
    // The events, one a line, for failure messages.
    static QString transcript(const QList<Event>& events);

private:
    static void record(QAccessibleEvent* event);

    QList<Event> m_events;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
};

} // namespace mivo::test
