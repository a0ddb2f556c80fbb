/*
 * Draws a service's or a source's logo as a single-colour glyph in a centred square, either bare
 * in a tint or white on a rounded chip. Every widget constructor funnels into the Look-taking one,
 * which sanitises the size, names the widget for assistive technology and fixes its size from
 * sizeHint. The static paint overloads let delegates draw the same logo, and paintEvent forwards
 * the widget's look and chip share to them. paintGlyph decides between the named asset image and
 * the fallback symbol.
 */
#include "Styling/SourceLogo.h"

#include "Styling/AssetImages.h"
#include "Styling/AtomAccessibility.h"
#include "Styling/ContinuousCorners.h"
#include "Styling/Symbols.h"
#include "Styling/Tokens.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace mivo {

namespace {

// Larger logos are drawn at this edge length; a length that is not a number is 0.
constexpr qreal kMaxSize = 4096;

qreal sane(qreal size)
{
    // Infinite and NaN sizes become 0, and finite ones are clamped into 0…4096; for example, −3
    // gives 0 and 5000 gives 4096.
    return std::isfinite(size) ? std::clamp<qreal>(size, 0, kMaxSize) : 0;
}

QRectF centredSquare(const QPointF& centre, qreal side)
{
    return { centre - QPointF(side / 2, side / 2), QSizeF(side, side) };
}

void paintGlyph(QPainter& painter, const QRectF& square, const SourceLogo::Look& look, const QColor& color)
{
    // The asset path is taken when the asset exists, or when there is no fallback symbol to draw
    // instead. Only a missing asset that has a fallback symbol reaches the symbol path.
    if (look.fallbackSymbol.isEmpty() || AssetImages::contains(look.assetName)) {
        AssetImages::paint(painter, square, look.assetName, color);
        return;
    }
    // The symbol takes kSymbolScale of the glyph square and stays centred in it, so a 20-pixel
    // glyph gets a 16-pixel symbol.
    const qreal side = square.width() * SourceLogo::kSymbolScale;
    Symbols::paint(painter, centredSquare(square.center(), side), look.fallbackSymbol, color);
}

SourceLogo::Look sourceLook(const QString& asset, const ThemeColor& accent, const QString& name, qreal size)
{
    // A source's look uses the accent as both the tint and the chip colour, so it is drawn on a
    // chip. It has no fallback symbol.
    return { asset, size, accent, accent, QString(), name };
}

} // namespace

SourceLogo::SourceLogo(Look look, QWidget* parent, qreal chipGlyphShare)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_chipGlyphShare(chipGlyphShare)
{
    // The size is sanitised before sizeHint reads it, so the fixed size set below is never
    // negative and never larger than 4096.
    m_look.size = sane(m_look.size);
    AtomAccessibility::install();
    setAccessibleName(m_look.accessibilityName);
    setFixedSize(sizeHint());
}

SourceLogo::SourceLogo(const QString& assetName, qreal size, const ThemeColor& tint,
    const std::optional<ThemeColor>& brandChip, const QString& fallbackSymbol,
    const QString& accessibilityName, QWidget* parent)
    : SourceLogo(Look { assetName, size, tint, brandChip, fallbackSymbol, accessibilityName }, parent)
{
}

SourceLogo::SourceLogo(
    const QString& asset, const ThemeColor& accent, const QString& name, qreal size, QWidget* parent)
    : SourceLogo(sourceLook(asset, accent, name, size), parent, kSourceGlyphShare)
{
}

SourceLogo::SourceLogo(PlaylistSourceId source, qreal size, QWidget* parent)
    : SourceLogo(Tokens::Source::logoAsset(source), Tokens::Source::accent(source),
        Tokens::Source::displayName(source), size, parent)
{
}

SourceLogo::SourceLogo(SourceId source, qreal size, QWidget* parent)
    : SourceLogo(Tokens::Source::logoAsset(source), Tokens::Source::accent(source),
        Tokens::Source::displayName(source), size, parent)
{
}

void SourceLogo::setTint(const ThemeColor& tint)
{
    // Repaints only on a real change. The size is untouched, so the geometry needs no update.
    if (m_look.tint == tint)
        return;
    m_look.tint = tint;
    update();
}

void SourceLogo::setBrandChip(const std::optional<ThemeColor>& chip)
{
    if (m_look.brandChip == chip)
        return;
    m_look.brandChip = chip;
    update();
}

QSize SourceLogo::sizeHint() const
{
    const int side = int(std::ceil(m_look.size));
    return { side, side };
}

void SourceLogo::paint(
    QPainter& painter, const QRectF& rect, const Look& look, const QPalette& palette, qreal chipGlyphShare)
{
    // The side is the smallest of the rect's width, the rect's height and the sanitised size, so
    // the logo never spills out of the rect. The negated test also rejects NaN, so a zero or NaN
    // side draws nothing.
    const qreal size = std::min({ rect.width(), rect.height(), sane(look.size) });
    if (!(size > 0))
        return;
    const QRectF square = centredSquare(rect.center(), size);
    // The antialiasing hint is set between save and restore, so it does not carry over to the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.brandChip) {
        painter.fillPath(
            ContinuousCorners::path(square, cornerRadius(size)), look.brandChip->resolve(palette));
        // On a chip the glyph is white, in a centred square of chipGlyphShare of the side. For
        // example, a 40-pixel chip with kSourceGlyphShare (0.52) gets a 20.8-pixel glyph.
        paintGlyph(painter, centredSquare(square.center(), size * chipGlyphShare), look, Qt::white);
    } else {
        paintGlyph(painter, square, look, look.tint.resolve(palette));
    }
    painter.restore();
}

void SourceLogo::paint(QPainter& painter, const QRectF& rect, const QString& asset, const QColor& accent)
{
    // The QColor is wrapped as a fixed theme colour and the size is the rect's shorter side, so
    // the logo fills the largest centred square.
    const ThemeColor chip = ThemeColor::fixed(accent);
    paint(painter, rect, sourceLook(asset, chip, QString(), std::min(rect.width(), rect.height())),
        QPalette(), kSourceGlyphShare);
}

void SourceLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look, palette(), m_chipGlyphShare);
}

} // namespace mivo
