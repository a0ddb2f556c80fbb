#include "Styling/AppearanceBinding.h"

#include "Styling/PreviewPalettes.h"

#include <QApplication>
#include <utility>

namespace mivo {

namespace {

// Whether the palette in use was forced here, and is to be undone by "system".
bool g_forced = false;

} // namespace

AppearanceBinding::AppearanceBinding(
    UserDefaults& defaults, AccessibilityPreferences* desktop, QObject* parent)
    : QObject(parent)
    , m_defaults(&defaults)
    , m_desktop(desktop)
{
    connect(&defaults, &UserDefaults::appAppearanceChanged, this, &AppearanceBinding::reapply);
    if (desktop)
        connect(desktop, &AccessibilityPreferences::colorSchemeChanged, this, &AppearanceBinding::reapply);
    reapply();
}

void AppearanceBinding::reapply()
{
    if (m_defaults)
        apply(m_defaults->appAppearance(),
            m_desktop ? m_desktop->colorScheme() : DesktopColorScheme::noPreference);
}

void AppearanceBinding::apply(AppAppearance appearance, DesktopColorScheme desktop)
{
    if (appearance == AppAppearance::system && desktop == DesktopColorScheme::dark)
        appearance = AppAppearance::dark;
    switch (appearance) {
    case AppAppearance::light:
        QApplication::setPalette(PreviewPalettes::light());
        g_forced = true;
        return;
    case AppAppearance::dark:
        QApplication::setPalette(PreviewPalettes::dark());
        g_forced = true;
        return;
    case AppAppearance::system:
        // A palette with nothing of its own set resolves to the desktop's,
        // and follows it when the desktop changes.
        if (std::exchange(g_forced, false))
            QApplication::setPalette(QPalette());
        return;
    }
}

} // namespace mivo
