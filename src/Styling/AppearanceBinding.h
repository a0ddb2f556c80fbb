#pragma once

#include "Styling/AccessibilityPreferences.h"
#include "Support/UserDefaults.h"

#include <QObject>
#include <QPointer>

namespace mivo {

// Applies the user's "appAppearance" to every window of the application, at
// once and whenever it or the desktop's colour scheme changes: "light" and
// "dark" force the design system's light or dark palette; "system" follows the
// desktop: its dark palette when the desktop asks for dark, otherwise the
// desktop's own palette back (and leaves the palette alone when nothing was
// forced, so a palette set by whoever made the application stays).
class AppearanceBinding : public QObject {
    Q_OBJECT

public:
    // Follows `desktop`'s colour scheme too, while it lives; without it
    // "system" is the desktop's own palette.
    AppearanceBinding(UserDefaults& defaults, AccessibilityPreferences* desktop, QObject* parent = nullptr);

    // Sets the application palette for `appearance` on a desktop that asks for `desktop`.
    static void apply(
        AppAppearance appearance, DesktopColorScheme desktop = DesktopColorScheme::noPreference);

private:
    void reapply();

    QPointer<UserDefaults> m_defaults;
    QPointer<AccessibilityPreferences> m_desktop;
};

} // namespace mivo
