/*
 * Shows text in a named style and a ThemeColor, resolving that colour against the parent's palette
 * and again on each palette or parent change. In eliding mode the full text is kept apart from the
 * shown text, and it is cut again on each resize. Markdown sets the accessible name to the text as
 * shown.
 */
#include "Styling/TextLabel.h"

#include <QApplication>
#include <QEvent>
#include <QTextDocument>

namespace mivo {

TextLabel::TextLabel(const QString& text, TextStyle style, const ThemeColor& color, QWidget* parent)
    : TextLabel(text, style, color, QFont::Normal, parent)
{
}

TextLabel::TextLabel(
    const QString& text, TextStyle style, const ThemeColor& color, QFont::Weight weight, QWidget* parent)
    : QLabel(parent)
    , m_style(style)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(style, weight);
    // The label may have no parent yet, so the colour is resolved against the application palette
    // until a ParentChange resolves it again.
    applyColor();
}

void TextLabel::setTextStyle(TextStyle style, QFont::Weight weight)
{
    m_style = style;
    // The font is built from the application font each time, so a call without a weight resets it
    // to Normal.
    setFont(Typography::font(style, QApplication::font(), weight));
}

void TextLabel::setColor(const ThemeColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    applyColor();
}

void TextLabel::setMarkdown(const QString& markdown)
{
    setTextFormat(Qt::MarkdownText);
    setText(markdown);
    QTextDocument shown;
    shown.setMarkdown(markdown);
    // Parsing the Markdown gives the text without its marks, so "**Hi** `x`" is read as "Hi x".
    setAccessibleName(shown.toPlainText().trimmed());
}

void TextLabel::setPlainText(const QString& text)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    // An empty name lets assistive technology read the label's own text.
    setAccessibleName(QString());
}

TextLabel* TextLabel::wrapping()
{
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A layout may hand a wrapped text more height than its lines take; the
    // lines stay at the top, under whatever they belong to.
    setAlignment((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    return this;
}

TextLabel* TextLabel::eliding(Qt::TextElideMode mode)
{
    m_elide = mode;
    m_fullText = text();
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // This floor of four average characters keeps some text visible, since the Ignored policy lets
    // a layout shrink the label.
    setMinimumWidth(fontMetrics().averageCharWidth() * 4);
    applyElision();
    return this;
}

void TextLabel::setFullText(const QString& text)
{
    m_fullText = text;
    if (m_elide)
        applyElision();
    else
        setText(text);
}

void TextLabel::applyElision()
{
    // Before the first layout the contents width can be negative, so it is clamped to zero.
    setText(fontMetrics().elidedText(m_fullText, *m_elide, std::max(0, contentsRect().width())));
    setToolTip(text() == m_fullText ? QString() : m_fullText);
}

void TextLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (m_elide)
        applyElision();
}

void TextLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

bool TextLabel::event(QEvent* event)
{
    // A new parent brings new surroundings.
    if (event->type() == QEvent::ParentChange)
        applyColor();
    return QLabel::event(event);
}

void TextLabel::applyColor()
{
    // The setPalette call below sends a PaletteChange, which leads back here through changeEvent,
    // and this guard ends that loop.
    if (m_applying)
        return;
    m_applying = true;
    // Resolved against the surroundings, never against this label's own text
    // colour, which holds the previous result.
    const QPalette surroundings = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor resolved = m_color.resolve(surroundings);
    // Without its own palette the label inherits its parent's, so one is set even when the colour
    // already matches.
    if (palette().color(QPalette::WindowText) != resolved || !testAttribute(Qt::WA_SetPalette)) {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, resolved);
        own.setColor(QPalette::Text, resolved);
        setPalette(own);
    }
    m_applying = false;
}

} // namespace mivo
