/*
 * Free functions that build pieces the wizard's screens share: padded glass cards with a
 * horizontal or vertical box layout, title-over-text blocks, a centring row, small buttons that
 * never act as a dialog default, and the focus reason a wizard window uses as it opens. layoutOf
 * assumes its widget came from card().
 */
#include "Views/Onboarding/WizardParts.h"

#include "Styling/FocusRing.h"
#include "Styling/GlassSurface.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace mivo::WizardParts {

GlassSurface* card(const GlassRole& role, Qt::Orientation orientation, int padding, int spacing)
{
    auto* surface = new GlassSurface(role);
    // Both branches are cast to QBoxLayout*, because the conditional operator needs one common
    // type.
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(surface))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(surface));
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    return surface;
}

QBoxLayout* layoutOf(QWidget* card)
{
    // The unchecked cast requires a widget whose layout is a QBoxLayout, as card() installs.
    return static_cast<QBoxLayout*>(card->layout());
}

QWidget* titleAndText(TextLabel* title, TextLabel* text)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::xxs);
    column->addWidget(title);
    column->addWidget(text->wrapping());
    return block;
}

QBoxLayout* centred(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The widget's stretch of 1000 against 1 on each side gives it nearly all spare width until it
    // reaches its maximum width. The rest then goes equally to both sides, which centres it.
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row;
}

QPushButton* smallButton(const QString& title, ButtonStyle style)
{
    auto* button = new QPushButton(title);
    ButtonStyling::setStyle(button, style);
    ButtonStyling::setControlSize(button, ControlSize::small);
    // With auto-default off, focusing the button never makes it a dialog's default for Return.
    button->setAutoDefault(false);
    return button;
}

Qt::FocusReason openingFocusReason()
{
    const Qt::FocusReason reason = FocusRing::reasonForUserAction();
    // With no user action to go by (OtherFocusReason), the reason becomes Tab focus, so the ring
    // shows.
    return reason == Qt::OtherFocusReason ? Qt::TabFocusReason : reason;
}

} // namespace mivo::WizardParts
