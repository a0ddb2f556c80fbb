/*
 * A text label and two fixed-size buttons laid out in one row. Each click calls the caller's step
 * function with -1 or +1, and the shown text changes only when the caller calls setText.
 */
#include "Views/Settings/FormStepper.h"

#include "Styling/TextLabel.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace mivo {

FormStepper::FormStepper(const QString& title, std::function<void(int direction)> step, QWidget* parent)
    : QWidget(parent)
    , m_label(new TextLabel)
    , m_down(new QToolButton)
    , m_up(new QToolButton)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
    layout->addStretch(1);
    m_down->setText(QStringLiteral("−"));
    m_up->setText(QStringLiteral("+"));
    m_down->setAccessibleName(tr("Decrease %1").arg(title));
    m_up->setAccessibleName(tr("Increase %1").arg(title));
    for (QToolButton* button : { m_down, m_up }) {
        button->setAutoRaise(false);
        // Both buttons are 24 by 22 and drawn raised all the time.
        button->setFixedSize(24, 22);
        layout->addWidget(button);
    }
    // Each lambda keeps its own copy of the callback. Nothing here updates the label after a step.
    connect(m_down, &QToolButton::clicked, this, [step] { step(-1); });
    connect(m_up, &QToolButton::clicked, this, [step] { step(+1); });
}

void FormStepper::setText(const QString& text)
{
    m_label->setText(text);
}

QString FormStepper::text() const
{
    return m_label->text();
}

} // namespace mivo
