/*
 * Paints a playlist group's header card and builds the texts that describe the group. paint places
 * the artwork on the left and the collapse or expand button on the right. Between them it centres
 * a column of three parts: a title line with the source logo, the elided name and a finish badge;
 * the counts or load-failure line; and a progress bar in the source's accent colour. countsLine,
 * statusLine, collapseLabel and accessibleText build translated strings from the group's counts
 * and name, for the painted text and for assistive technology. Elided names are cached across
 * calls in one static table.
 */
#include "Views/Detail/PlaylistGroupHeader.h"

#include "State/PlaylistGroup.h"
#include "Styling/Inflection.h"
#include "Styling/SourceLogo.h"
#include "Styling/Symbols.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/Detail/DetailArtwork.h"
#include "Views/Detail/LinearProgress.h"

#include <QHash>
#include <QPainter>
#include <QStringList>
#include <cmath>

namespace mivo {

namespace {

constexpr qreal kPadding = Tokens::Space::md;
constexpr qreal kHeaderSpacing = Tokens::Space::md;
constexpr qreal kLineSpacing = Tokens::Space::xs;
constexpr qreal kTitleSpacing = Tokens::Space::sm;
// The source logo is a fixed square this wide, just left of the name.
constexpr qreal kLogoSide = 14;
constexpr qreal kArtworkRadius = Tokens::Radius::control;

// The name as it fits its room, and its width. A header is painted on every
// change of its counts, many times a second in a run, while its name and room
// rarely change: each is measured once.
struct ElidedName {
    QString text;
    qreal advance = 0;
};

ElidedName elidedName(const QString& name, const QFont& font, qreal room)
{
    // One table for all headers, kept for the program's lifetime.
    static QHash<QString, ElidedName> measured;
    // NUL separators keep keys apart. Example: name "A1" with room 0 and name "A" with room 10
    // would both read "A10" without them.
    const QString key = name + QChar(0) + QString::number(room) + QChar(0) + font.key();
    if (const auto known = measured.constFind(key); known != measured.cend())
        return *known;
    const QFontMetricsF metrics(font);
    ElidedName elided;
    elided.text = metrics.elidedText(name, Qt::ElideRight, room);
    elided.advance = metrics.horizontalAdvance(elided.text);
    // At 256 entries the whole table is dropped rather than one entry, bounding memory at the cost
    // of measuring again.
    if (measured.size() >= 256)
        measured.clear();
    measured.insert(key, elided);
    return elided;
}

} // namespace

QString PlaylistGroupHeader::countsLine(const TrackCounts& counts)
{
    // The first item always reads completed of total, e.g. "3 / 12": %n takes its plural form from
    // the total, and %1 is the completed count.
    QStringList items { tr("%1 / %n", nullptr, Inflection::forTr(counts.total)).arg(counts.completed) };
    // The review and failed items appear only when nonzero, e.g. "3 / 12 · 2 failed".
    if (counts.review > 0)
        items.append(tr("%n need review", nullptr, Inflection::forTr(counts.review)));
    if (counts.failed > 0)
        items.append(tr("%n failed", nullptr, Inflection::forTr(counts.failed)));
    return items.join(QStringLiteral(" · "));
}

QString PlaylistGroupHeader::statusLine(const PlaylistGroup& group)
{
    // A failed load replaces the counts entirely.
    return group.loadFailed() ? tr("Tracks could not be loaded") : countsLine(group.counts());
}

std::optional<PlaylistGroupHeader::Badge> PlaylistGroupHeader::badge(std::optional<Finish> status)
{
    // No finish status means no badge, and the name then keeps the badge's room.
    if (!status)
        return std::nullopt;
    switch (*status) {
    case Finish::ok:
        return Badge { QStringLiteral("checkmark.circle.fill"), ThemeColor::green() };
    case Finish::lowConfidence:
        return Badge { QStringLiteral("exclamationmark.triangle.fill"), ThemeColor::orange() };
    case Finish::failed:
        return Badge { QStringLiteral("xmark.circle.fill"), ThemeColor::red() };
    case Finish::skipped:
        return Badge { QStringLiteral("minus.circle"), ThemeColor::secondary() };
    }
    // Reached only for a value outside the four cases above.
    return std::nullopt;
}

QString PlaylistGroupHeader::collapseLabel(const PlaylistGroup& group)
{
    return (group.isCollapsed() ? tr("Expand %1") : tr("Collapse %1")).arg(group.name());
}

QString PlaylistGroupHeader::accessibleText(const PlaylistGroup& group)
{
    return QStringList { group.name(), statusLine(group),
        tr("%1 progress %2").arg(group.name(), LinearProgress::spokenPercent(group.fraction())) }
        .join(QStringLiteral(", "));
}

QRectF PlaylistGroupHeader::collapseButtonRect(const QRectF& card, const PaintedButtons& buttons)
{
    // A generous square hit area around the chevron.
    const QSizeF chevron = buttons.size(PaintedButtons::Kind::collapse);
    // The hit square is at least 28 on a side, or the chevron's larger side. Example: a 16×10
    // chevron gets a 28×28 square, kPadding from the card's right edge, with its top rounded to a
    // whole pixel.
    const qreal side = std::max({ chevron.width(), chevron.height(), qreal(28) });
    return { card.right() - kPadding - side, std::round(card.center().y() - side / 2), side, side };
}

void PlaylistGroupHeader::paint(QPainter& painter, const QRectF& card, const Paint& paint,
    const PaintedButtons& buttons, const DetailArtwork& artwork)
{
    const PlaylistGroup& group = *paint.group;
    const qreal artSide = Tokens::Art::header;
    // The artwork is a square of the header art size, kPadding from the left, centred vertically.
    const QRectF art(card.left() + kPadding, card.center().y() - artSide / 2, artSide, artSide);
    artwork.paint(
        painter, art, paint.artwork, Tokens::Source::sfSymbol(paint.source), kArtworkRadius, paint.palette);

    const QRectF button = collapseButtonRect(card, buttons);
    buttons.paint(painter, button,
        group.isCollapsed() ? PaintedButtons::Kind::expand : PaintedButtons::Kind::collapse,
        paint.buttonState);

    // The text column between the artwork and the button, centred vertically.
    const QFont headline = Typography::font(TextStyle::headline, paint.base);
    const QFont caption = Typography::font(TextStyle::caption, paint.base);
    const QFontMetricsF headlineMetrics(headline);
    const QFontMetricsF captionMetrics(caption);
    const qreal left = art.right() + kHeaderSpacing;
    const qreal right = button.left() - kHeaderSpacing;
    const qreal width = std::max<qreal>(0, right - left);
    // The column is headline, caption and progress bar with two line gaps; its top is centred in
    // the card and rounded to a whole pixel.
    const qreal columnHeight = headlineMetrics.height() + kLineSpacing + captionMetrics.height()
        + kLineSpacing + LinearProgress::kThickness;
    qreal y = std::round(card.center().y() - columnHeight / 2);

    // Font and pen changes stay between save and restore, so the caller's painter comes back
    // unchanged.
    painter.save();
    // Title line: logo, name, badge.
    const qreal lineCentre = y + headlineMetrics.height() / 2;
    SourceLogo::paint(painter, QRectF(left, lineCentre - kLogoSide / 2, kLogoSide, kLogoSide),
        Tokens::Source::logoAsset(paint.source), Tokens::Source::accent(paint.source).resolve(paint.palette));
    const std::optional<Badge> status = badge(group.status());
    const qreal badgeSide = std::round(captionMetrics.height());
    const qreal nameLeft = left + kLogoSide + kTitleSpacing;
    // Room for the badge is taken from the name only when there is a badge; clamped at zero for a
    // narrow card.
    const qreal nameRoom = std::max<qreal>(0, right - nameLeft - (status ? kTitleSpacing + badgeSide : 0));
    const ElidedName name = elidedName(group.name(), headline, nameRoom);
    painter.setFont(headline);
    painter.setPen(ThemeColor::primary().resolve(paint.palette));
    painter.drawText(
        QRectF(nameLeft, y, nameRoom, headlineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name.text);
    if (status) {
        // The badge follows the elided name's measured width rather than the end of its room, so
        // it sits right after a short name.
        const qreal badgeLeft = nameLeft + name.advance + kTitleSpacing;
        Symbols::paint(painter, QRectF(badgeLeft, lineCentre - badgeSide / 2, badgeSide, badgeSide),
            status->symbol, status->color.resolve(paint.palette));
    }
    y += headlineMetrics.height() + kLineSpacing;

    // Counts line (not limited to one line's width: it is short by nature); a
    // playlist that could not be loaded says so in red.
    painter.setFont(caption);
    // Red marks a failed load; otherwise the counts use the secondary colour.
    painter.setPen((group.loadFailed() ? ThemeColor::red() : ThemeColor::secondary()).resolve(paint.palette));
    painter.drawText(QRectF(left, y, width, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, statusLine(group));
    y += captionMetrics.height() + kLineSpacing;

    // Progress in the source's colour.
    LinearProgress::paint(painter, QRectF(left, y, width, LinearProgress::kThickness), group.fraction(),
        Tokens::Source::accent(paint.source).resolve(paint.palette), paint.palette);
    painter.restore();
}

} // namespace mivo
