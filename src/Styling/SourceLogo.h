#pragma once

#include "Styling/ThemeColor.h"
#include "Transport/WireVocabulary.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace mivo {

// The logo of a service (a playlist source, a download source, the matching
// service, the VPN) in a square of `size`: the named asset image when the
// application has one, else the fallback symbol at 80 % of the glyph's side.
// On a brand chip the glyph is drawn white on a rounded square of the chip
// colour (corner radius 28 % of the size), at its share of the size; without a
// chip it fills the square, bare in the tint. Either way the glyph is a single
// colour. Read by assistive technology as its name. The edge length is kept
// between 0 and 4096 (0 for a length that is not a number).
//
// A source's logo is its asset on a chip of its accent colour with a padding of
// 24 % on every edge; a service's icon in the setup wizard and the Sources pane
// takes 58 % of its chip.
class SourceLogo : public QWidget {
    Q_OBJECT

public:
    // The glyph's share of a chip's side.
    static constexpr qreal kSourceGlyphShare = 1 - 2 * 0.24;
    static constexpr qreal kServiceGlyphShare = 0.58;
    // The fallback symbol's share of the glyph's side.
    static constexpr qreal kSymbolScale = 0.8;

    struct Look {
        QString assetName;
        qreal size = 0;
        ThemeColor tint; // the bare glyph's colour
        std::optional<ThemeColor> brandChip; // the chip's colour; none for a bare glyph
        QString fallbackSymbol; // drawn when there is no asset of that name
        QString accessibilityName;

        bool operator==(const Look&) const = default;
    };

    explicit SourceLogo(Look look, QWidget* parent = nullptr, qreal chipGlyphShare = kServiceGlyphShare);
    // A service's icon.
    SourceLogo(const QString& assetName, qreal size, const ThemeColor& tint,
        const std::optional<ThemeColor>& brandChip, const QString& fallbackSymbol,
        const QString& accessibilityName, QWidget* parent = nullptr);
    // A source's logo: `asset` on a chip of `accent`, named `name`.
    SourceLogo(const QString& asset, const ThemeColor& accent, const QString& name, qreal size,
        QWidget* parent = nullptr);
    SourceLogo(PlaylistSourceId source, qreal size, QWidget* parent = nullptr);
    SourceLogo(SourceId source, qreal size, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    QString asset() const { return m_look.assetName; }
    // The chip's colour, or the tint of a bare glyph.
    ThemeColor accent() const { return m_look.brandChip.value_or(m_look.tint); }
    QString name() const { return m_look.accessibilityName; }
    qreal logoSize() const { return m_look.size; }
    // The bare glyph's colour; changes nothing else.
    void setTint(const ThemeColor& tint);
    // The chip's colour, or none for a bare glyph; changes nothing else.
    void setBrandChip(const std::optional<ThemeColor>& chip);

    // A source logo's glyph margin, and a chip's corner radius, at edge length `size`.
    static qreal padding(qreal size) { return size * 0.24; }
    static qreal cornerRadius(qreal size) { return size * 0.28; }

    // Draws the logo into the largest square centred in `rect`, for delegates.
    static void paint(QPainter& painter, const QRectF& rect, const Look& look, const QPalette& palette,
        qreal chipGlyphShare = kServiceGlyphShare);
    // Draws a source's logo (`asset` on a chip of `accent`) into the largest
    // square centred in `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const QString& asset, const QColor& accent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    qreal m_chipGlyphShare;
};

} // namespace mivo
