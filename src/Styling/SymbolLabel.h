#pragma once

#include "Styling/ThemeColor.h"
#include "Styling/Typography.h"

#include <QWidget>
#include <optional>

namespace mivo {

// A symbol of the application's set, in one of two forms. Beside a text: the
// symbol followed by one line of text in a text style, the symbol in its own
// colour, the text in another, the symbol's edge following the text's line
// height; read by assistive technology as its text. On its own: the symbol in
// a fixed square of `side`, decoration that assistive technology passes over
// (the text beside it says what it means).
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, const ThemeColor& symbolColor, TextStyle style,
        const ThemeColor& textColor, QWidget* parent = nullptr);
    SymbolLabel(const QString& symbol, const ThemeColor& color, int side, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol, const ThemeColor& color);
    void setWeight(QFont::Weight weight);
    // The symbol's edge as a multiple of the text's line height (1 by default).
    void setSymbolScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;
    qreal symbolEdge() const;

    QString m_symbol;
    ThemeColor m_symbolColor;
    TextStyle m_style = TextStyle::body;
    ThemeColor m_textColor;
    QString m_text;
    QFont::Weight m_weight = QFont::Normal;
    qreal m_symbolScale = 1;
    // Set for the symbol on its own.
    std::optional<int> m_side;
};

} // namespace mivo
