#pragma once

#include "Styling/ThemeColor.h"
#include "Styling/Typography.h"

#include <QLabel>
#include <optional>

namespace mivo {

// A text of the windows in one of the named text styles and a design colour.
// The colour is resolved against the surrounding palette each time that
// changes, so the text follows the light and dark appearance. Plain text
// unless Markdown is set; it wraps or elides when asked.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextLabel(const QString& text = {}, TextStyle style = TextStyle::body,
        const ThemeColor& color = ThemeColor::primary(), QWidget* parent = nullptr);
    TextLabel(const QString& text, TextStyle style, const ThemeColor& color, QFont::Weight weight,
        QWidget* parent = nullptr);

    TextStyle textStyle() const { return m_style; }
    void setTextStyle(TextStyle style, QFont::Weight weight = QFont::Normal);
    const ThemeColor& color() const { return m_color; }
    void setColor(const ThemeColor& color);

    // Markdown shown formatted (code spans in a fixed-pitch font), and read by
    // assistive technology as the plain text it shows, without its marks.
    void setMarkdown(const QString& markdown);
    // Plain text again, read as it is.
    void setPlainText(const QString& text);

    // Wraps onto as many lines as the width needs.
    TextLabel* wrapping();
    // Stays on one line, cutting `text` with an ellipsis where `mode` says
    // when the width is too small; the full text is the tool tip.
    TextLabel* eliding(Qt::TextElideMode mode);
    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColor();
    void applyElision();

    TextStyle m_style;
    ThemeColor m_color;
    std::optional<Qt::TextElideMode> m_elide;
    QString m_fullText;
    bool m_applying = false;
};

} // namespace mivo
