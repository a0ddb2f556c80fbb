/*
 * A QLabel whose font comes from a TextStyle and whose colour, a ThemeColor, is resolved into its
 * own palette. A change of palette or parent resolves the colour again.
 */
#include "Views/Settings/FormText.h"

#include <QApplication>
#include <QEvent>
#include <QTextDocument>

namespace mivo {

FormText::FormText(const QString& text, TextStyle style, const ThemeColor& color, QWidget* parent)
    : QLabel(parent)
    , m_style(style)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(style);
    applyColor();
}

void FormText::setMarkdown(const QString& markdown)
{
    setTextFormat(Qt::MarkdownText);
    setText(markdown);
    // A temporary document renders the markdown so the accessible name is the shown text without
    // its marks.
    QTextDocument shown;
    shown.setMarkdown(markdown);
    setAccessibleName(shown.toPlainText().trimmed());
}

void FormText::setPlainText(const QString& text)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    // Clears the name setMarkdown set.
    setAccessibleName(QString());
}

void FormText::setColor(const ThemeColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    applyColor();
}

void FormText::setTextStyle(TextStyle style, QFont::Weight weight)
{
    m_style = style;
    // The font is built from the application font, not from the parent's.
    setFont(Typography::font(style, QApplication::font(), weight));
}

void FormText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // applyColor's own setPalette raises another PaletteChange here; m_applying stops that nested
    // call.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void FormText::applyColor()
{
    if (m_applying)
        return;
    m_applying = true;
    // Resolved against the surroundings, not against this label's own palette,
    // which already carries the resolved colour.
    const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor resolved = m_color.resolve(surrounding);
    // The palette changes only when the colour differs, so once it matches no further
    // PaletteChange follows.
    if (palette().color(QPalette::WindowText) != resolved) {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, resolved);
        own.setColor(QPalette::Text, resolved);
        setPalette(own);
    }
    m_applying = false;
}

} // namespace mivo
