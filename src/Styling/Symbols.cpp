/*
 * Maps symbol names to SVG resources and paints them tinted through TemplateImage. resourcePath
 * lets through only names that contains accepts. Any other name falls back to the placeholder, and
 * each such name is logged once. paint and the icon engine both draw through resourcePath. The
 * icon engine keeps the name and the theme colour, and it resolves the colour against the
 * application palette on every paint.
 */
#include "Styling/Symbols.h"

#include "Base/Log.h"
#include "Styling/TemplateImage.h"

#include <QDir>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QSet>
#include <algorithm>

namespace mivo::Symbols {

namespace {

const QString kFolder = QStringLiteral(":/mivo/symbols/");
const QString kFallback = QStringLiteral(":/mivo/symbols-fallback.svg");

QString pathOf(const QString& name)
{
    return kFolder + name + QStringLiteral(".svg");
}

void warnOnce(const QString& name)
{
    // A function-local set, so each unknown name is warned about once for the life of the process.
    static QSet<QString> warned;
    if (warned.contains(name))
        return;
    warned.insert(name);
    qCWarning(lcApp).noquote() << QStringLiteral("no symbol named \"%1\"; drawing the placeholder").arg(name);
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, ThemeColor color, qreal scale)
        : m_name(std::move(name))
        , m_color(color)
        , m_scale(scale)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color.resolve(QGuiApplication::palette());
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        QRectF box(rect);
        if (m_scale != 1) {
            const QSizeF size = box.size() * m_scale;
            // For example, a 20-pixel box at scale 0.5 becomes a 10-pixel box with the same
            // centre.
            box = QRectF(box.center() - QPointF(size.width(), size.height()) / 2, size);
        }
        Symbols::paint(*painter, box, m_name, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_color, m_scale); }
    QString key() const override { return QStringLiteral("mivo-symbol"); }

private:
    QString m_name;
    ThemeColor m_color;
    qreal m_scale;
};

} // namespace

bool contains(const QString& name)
{
    // Empty names and names containing a slash are refused, so a name maps only to a file directly
    // in the symbols folder.
    return !name.isEmpty() && !name.contains(u'/') && TemplateImage::exists(pathOf(name));
}

QStringList names()
{
    TemplateImage::exists(kFallback); // registers the resources
    QStringList result;
    const auto files = QDir(kFolder).entryList({ QStringLiteral("*.svg") }, QDir::Files, QDir::Name);
    for (const QString& file : files)
        result.append(file.chopped(4));
    return result;
}

QString resourcePath(const QString& name)
{
    if (contains(name))
        return pathOf(name);
    warnOnce(name);
    return kFallback;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    TemplateImage::paint(painter, rect, resourcePath(name), color);
}

QIcon icon(const QString& name, const ThemeColor& color, qreal scale)
{
    // The scale is clamped to 0…1, so a value above 1 draws the symbol at full size.
    return QIcon(new SymbolIconEngine(name, color, std::clamp<qreal>(scale, 0, 1)));
}

} // namespace mivo::Symbols
