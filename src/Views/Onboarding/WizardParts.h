#pragma once

#include "Styling/ButtonStyling.h"
#include "Styling/GlassRole.h"
#include "Styling/ThemeColor.h"
#include "Styling/Typography.h"

#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace mivo {

class GlassSurface;
class TextLabel;

// Small building blocks the wizard's screens share.
namespace WizardParts {

// A surface of `role` whose layout (horizontal or vertical) is padded by `padding`.
GlassSurface* card(const GlassRole& role, Qt::Orientation orientation, int padding, int spacing);
// The layout of a card made by card().
QBoxLayout* layoutOf(QWidget* card);

// A title over a wrapping description, spacing 2.
QWidget* titleAndText(TextLabel* title, TextLabel* text);

// `widget` centred in a row: as wide as its maximum width allows, no wider.
QBoxLayout* centred(QWidget* widget);

// A button of the design system at the small control size; never a default button.
QPushButton* smallButton(const QString& title, ButtonStyle style);

// Why a window of the wizard takes the keyboard as it opens: for the user's
// action that opened it (a key shows the ring, a click does not). Opened
// before any input (the first launch), it is for the keyboard as much as for
// the mouse, and shows its ring.
Qt::FocusReason openingFocusReason();

} // namespace WizardParts

} // namespace mivo
