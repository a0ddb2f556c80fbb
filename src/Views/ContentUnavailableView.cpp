/*
 * Builds a centred placeholder panel with a large symbol, a bold title, an optional description
 * and a column of action buttons that callers add. Stretches above and below keep the group
 * vertically centred. The title also serves as the widget's accessible name, and the description
 * is hidden whenever its text is empty.
 */
#include "Views/ContentUnavailableView.h"

#include "Styling/SymbolLabel.h"
#include "Styling/ThemeColor.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {

namespace {

// Point size of the symbol given to SymbolLabel.
constexpr int kSymbolSize = 40;

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Plain text, so title and description are never read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ContentUnavailableView::ContentUnavailableView(
    const QString& symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent)
    // Children from the start: a parentless label made visible would open a
    // window of its own until the layout takes it.
    , m_symbol(new SymbolLabel(symbol, ThemeColor::secondary(), kSymbolSize, this))
    , m_title(wrappingLabel(title, this))
    , m_description(wrappingLabel(description, this))
    , m_actions(new QVBoxLayout)
{
    m_title->setFont(Typography::font(TextStyle::title3, font(), QFont::Bold));
    m_description->setFont(Typography::font(TextStyle::callout, font()));
    // The placeholder text colour of the palette sets the description apart from the title.
    m_description->setForegroundRole(QPalette::PlaceholderText);
    m_description->setVisible(!description.isEmpty());
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    const int margin = Tokens::Space::lg;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(Tokens::Space::sm);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(Tokens::Space::xs);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    m_actions->setSpacing(Tokens::Space::sm);
    // A small top margin separates the buttons from the text above them.
    m_actions->setContentsMargins(0, Tokens::Space::xs, 0, 0);
    layout->addLayout(m_actions);
    layout->addStretch(1);
    // Kept in step with the title by setTitle.
    setAccessibleName(title);
}

void ContentUnavailableView::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void ContentUnavailableView::setDescription(const QString& description)
{
    m_description->setText(description);
    // Empty text hides the label, so the layout leaves no gap for it.
    m_description->setVisible(!description.isEmpty());
}

QString ContentUnavailableView::title() const
{
    return m_title->text();
}

QString ContentUnavailableView::description() const
{
    return m_description->text();
}

// The button is created without a parent; adding it to m_actions, which already sits in this
// widget's layout, reparents it to this widget. The caller connects its signals using the returned
// pointer.
QPushButton* ContentUnavailableView::addAction(const QString& text)
{
    auto* button = new QPushButton(text);
    m_actions->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

} // namespace mivo
