/*
 * Shows a waiting state: an activity indicator over a muted caption, held in the vertical middle
 * by equal stretches above and below.
 */
#include "Views/LoadingNotice.h"

#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/ActivityIndicator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace mivo {

LoadingNotice::LoadingNotice(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(text))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(Tokens::Space::md);
    layout->addStretch(1);
    layout->addWidget(new ActivityIndicator(20), 0, Qt::AlignHCenter);
    m_text->setFont(Typography::font(TextStyle::callout, font()));
    // The palette's placeholder colour mutes the caption beside ordinary text.
    m_text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Assistive technology reads the notice by the text it was built with.
    setAccessibleName(text);
}

QString LoadingNotice::text() const
{
    return m_text->text();
}

} // namespace mivo
