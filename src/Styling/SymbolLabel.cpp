/*
 * A widget with two forms. With m_side unset, the symbol is sized from the text font's line height
 * and followed by elided text. With m_side set, the symbol alone fills a fixed square. textFont
 * and symbolEdge derive every measure from the widget's font, style, weight and scale. That is why
 * the setters touching any of these call updateGeometry as well as update, and why a font change
 * also re-measures.
 */
#include "Styling/SymbolLabel.h"

#include "Styling/AtomAccessibility.h"
#include "Styling/Symbols.h"
#include "Styling/Tokens.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace mivo {

SymbolLabel::SymbolLabel(const QString& symbol, const ThemeColor& symbolColor, TextStyle style,
    const ThemeColor& textColor, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_symbolColor(symbolColor)
    , m_style(style)
    , m_textColor(textColor)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Symbol and text are read as one (a static text).
    AtomAccessibility::install();
}

SymbolLabel::SymbolLabel(const QString& symbol, const ThemeColor& color, int side, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_symbolColor(color)
    , m_side(side)
{
    // The fixed square; m_side being set sends sizeHint, minimumSizeHint and paintEvent down the
    // symbol-only path.
    setFixedSize(side, side);
    // A symbol beside a text says nothing the text does not.
    AtomAccessibility::hide(this);
}

void SymbolLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void SymbolLabel::setSymbol(const QString& symbol, const ThemeColor& color)
{
    // A new symbol or colour never changes the size, so it only repaints.
    if (m_symbol == symbol && m_symbolColor == color)
        return;
    m_symbol = symbol;
    m_symbolColor = color;
    update();
}

void SymbolLabel::setWeight(QFont::Weight weight)
{
    // The weight changes the text's width, and so the size hint.
    m_weight = weight;
    updateGeometry();
    update();
}

void SymbolLabel::setSymbolScale(qreal scale)
{
    m_symbolScale = scale;
    updateGeometry();
    update();
}

QFont SymbolLabel::textFont() const
{
    return Typography::font(m_style, font(), m_weight);
}

qreal SymbolLabel::symbolEdge() const
{
    // For example, a 20-pixel line height at scale 1 gives a 16-pixel symbol, and at scale 1.5
    // gives a 24-pixel one.
    return std::round(QFontMetricsF(textFont()).height() * 0.8 * m_symbolScale);
}

QSize SymbolLabel::sizeHint() const
{
    if (m_side)
        return { *m_side, *m_side };
    const QFontMetricsF metrics(textFont());
    const qreal edge = symbolEdge();
    // The gap before the text counts only when there is text, so an empty label measures as the
    // symbol alone.
    const qreal textWidth = m_text.isEmpty() ? 0 : Tokens::Space::xs + metrics.horizontalAdvance(m_text);
    return QSize(int(std::ceil(edge + textWidth)), int(std::ceil(std::max(edge, metrics.height()))));
}

QSize SymbolLabel::minimumSizeHint() const
{
    if (m_side)
        return sizeHint();
    const QSize hint = sizeHint();
    // The label may shrink down to the symbol alone, because paintEvent elides the text to
    // whatever width remains.
    return QSize(int(symbolEdge()), hint.height());
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_side) {
        Symbols::paint(painter, QRectF(rect()), m_symbol, m_symbolColor.resolve(palette()));
        return;
    }
    const qreal edge = symbolEdge();
    // The symbol is centred vertically in the widget, whatever height the layout gives it.
    const QRectF symbolRect(0, (height() - edge) / 2, edge, edge);
    Symbols::paint(painter, symbolRect, m_symbol, m_symbolColor.resolve(palette()));
    if (m_text.isEmpty())
        return;
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(m_textColor.resolve(palette()));
    const QRectF textRect(edge + Tokens::Space::xs, 0, width() - edge - Tokens::Space::xs, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, textRect.width()));
}

void SymbolLabel::changeEvent(QEvent* event)
{
    // The widget's font feeds textFont, so after a font change the hint is stale. The base class
    // still handles the event.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace mivo
