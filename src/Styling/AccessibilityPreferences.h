#pragma once

#include <QObject>

namespace mivo {

// The colour scheme the desktop asks applications for.
enum class DesktopColorScheme { noPreference, dark, light };

// The system's display accessibility settings that the glass policy follows,
// and the desktop's colour scheme that the theme "System" follows.
class AccessibilityPreferences : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool reduceTransparency() const = 0;
    virtual bool reduceMotion() const = 0;
    virtual bool increaseContrast() const = 0;
    virtual DesktopColorScheme colorScheme() const { return DesktopColorScheme::noPreference; }

signals:
    // Any of the accessibility settings changed.
    void changed();
    // The desktop's colour scheme changed.
    void colorSchemeChanged();
};

} // namespace mivo
