#pragma once

class QWidget;

namespace mivo::AtomAccessibility {

// Registers how assistive technology sees the atoms (their roles, and the
// confidence meter's spoken value). Safe to call repeatedly.
void install();

// Decoration (artwork, an emblem, a symbol beside its text): the windows'
// accessible tree leaves it out.
void hide(QWidget* widget);
bool isHidden(const QWidget* widget);

} // namespace mivo::AtomAccessibility
