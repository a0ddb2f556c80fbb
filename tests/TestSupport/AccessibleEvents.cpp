/*
 * Records the accessibility events Qt sends while one recorder is alive. The constructor makes
 * itself the current recorder, installs the static record function as Qt's update handler, and
 * switches the platform's accessibility on, keeping the handler and active flag it replaced. The
 * destructor puts both back and clears the current recorder. The about and transcript functions
 * only read a list of recorded events.
 */
#include "TestSupport/AccessibleEvents.h"

#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace mivo::test {

namespace {

// Only one recorder exists at a time; record reads this to find where to append, and drops events
// while it is null.
AccessibleEvents* s_current = nullptr;

// The platform's accessibility, which decides whether Qt tells of anything.
QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    // Without a platform integration there is nothing to switch on, and both constructor and
    // destructor skip that step.
    return integration ? integration->accessibility() : nullptr;
}

QString enumKey(const char* enumName, int value)
{
    const QMetaObject& meta = QAccessible::staticMetaObject;
    // Looks the enum up by name in QAccessible's meta-object; a value with no key gives an empty
    // string.
    return QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator(enumName)).valueToKey(value));
}

} // namespace

AccessibleEvents::AccessibleEvents()
{
    Q_ASSERT(!s_current);
    s_current = this;
    m_previous = QAccessible::installUpdateHandler(&AccessibleEvents::record);
    if (QPlatformAccessibility* platform = platformAccessibility()) {
        m_wasActive = platform->isActive();
        platform->setActive(true);
    }
}

AccessibleEvents::~AccessibleEvents()
{
    if (QPlatformAccessibility* platform = platformAccessibility())
        platform->setActive(m_wasActive);
    QAccessible::installUpdateHandler(m_previous);
    s_current = nullptr;
}

void AccessibleEvents::record(QAccessibleEvent* event)
{
    if (!s_current)
        return;
    Event noted { event->type(), QAccessible::NoRole, {}, {}, {}, {} };
    // An interface that is no longer valid is not asked anything, so the event keeps NoRole and
    // empty texts and states.
    if (QAccessibleInterface* iface = event->accessibleInterface(); iface && iface->isValid()) {
        noted.role = iface->role();
        noted.name = iface->text(QAccessible::Name);
        noted.description = iface->text(QAccessible::Description);
        noted.state = iface->state();
    }
    // Only a StateChanged event is read as a state-change event, to copy the states it reports as
    // changed.
    if (event->type() == QAccessible::StateChanged)
        noted.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    s_current->m_events.append(noted);
}

QList<AccessibleEvents::Event> AccessibleEvents::about(
    const QList<Event>& events, QAccessible::Event type, QAccessible::Role role, const QString& name)
{
    QList<Event> found;
    for (const Event& event : events) {
        if (event.type == type && event.role == role && event.name == name)
            found.append(event);
    }
    return found;
}

QString AccessibleEvents::transcript(const QList<Event>& events)
{
    QStringList lines;
    for (const Event& event : events) {
        lines << QStringLiteral("%1 %2 '%3' (%4)")
                     .arg(enumKey("Event", event.type), enumKey("Role", event.role), event.name,
                         event.description);
    }
    return lines.join(u'\n');
}

} // namespace mivo::test
