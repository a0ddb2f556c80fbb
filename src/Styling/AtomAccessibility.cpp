/*
 * Gives the design-system atoms roles that assistive technology can read, through one factory
 * registered with QAccessible. Artwork logos read as graphics; badges, pills and symbol labels
 * read as static text. The confidence meter gets a PercentAccessible that fetches its percentage
 * and spoken value live. The hidden mark is a dynamic property on the widget, set by hide and read
 * back by isHidden.
 */
#include "Styling/AtomAccessibility.h"

#include "Styling/ConfidenceMeter.h"
#include "Styling/PercentAccessible.h"
#include "Styling/SourceBadge.h"
#include "Styling/SourceLogo.h"
#include "Styling/StatusPill.h"
#include "Styling/SymbolLabel.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <mutex>

namespace mivo::AtomAccessibility {

namespace {

constexpr const char* kHidden = "mivoAccessibleHidden";

// Returning nullptr for any other object lets Qt fall through to other factories and its default
// interfaces.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (qobject_cast<SourceLogo*>(object))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (qobject_cast<SourceBadge*>(object) || qobject_cast<StatusPill*>(object)
        || qobject_cast<SymbolLabel*>(object))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    if (auto* meter = qobject_cast<ConfidenceMeter*>(object)) {
        // The lambdas can outlive the meter; once it is destroyed they report 0 and an empty
        // string instead of touching a dangling widget.
        const QPointer<ConfidenceMeter> guarded(meter);
        return new PercentAccessible(
            meter, [guarded] { return guarded ? guarded->percent() : 0; },
            [guarded] { return guarded ? guarded->accessibleValue() : QString(); });
    }
    return nullptr;
}

} // namespace

void install()
{
    static std::once_flag once;
    // Every ConfidenceMeter constructor calls install, so call_once keeps the factory registered a
    // single time.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void hide(QWidget* widget)
{
    widget->setProperty(kHidden, true);
}

bool isHidden(const QWidget* widget)
{
    // A widget never passed to hide has no such property; the invalid QVariant converts to false.
    return widget->property(kHidden).toBool();
}

} // namespace mivo::AtomAccessibility
