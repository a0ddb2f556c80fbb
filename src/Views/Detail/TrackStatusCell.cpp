/*
 * Turns a track's state into a Content value for its Status cell, and paints that content.
 * content() visits the state variant and picks one of five kinds: a pill, an activity with an
 * optional spinner and symbol, a download bar with text, a review button, or a failure pill
 * followed by a retry button. spins() must agree with content() about which states show a turning
 * spinner, because RowSpinners relies on it to decide which rows to repaint. paint() uses
 * buttonRect() for the button it draws, so the drawn button and its computed rectangle are the
 * same.
 */
#include "Views/Detail/TrackStatusCell.h"

#include "Base/Overloaded.h"
#include "State/TrackModel.h"
#include "Styling/StatusPill.h"
#include "Styling/Symbols.h"
#include "Styling/ThemeColor.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/ActivityIndicator.h"
#include "Views/Detail/LinearProgress.h"

#include <QPainter>
#include <cmath>

namespace mivo {

namespace {

// A small spinner (16) drawn at 0.8 of its size.
constexpr qreal kCellSpinnerSide = 16 * 0.8;
constexpr qreal kActivitySpacing = Tokens::Space::xs;
// A download cell's bar is at most this wide; a narrower cell gives the bar its whole width.
constexpr qreal kBarWidth = 70;
constexpr qreal kDownloadSpacing = Tokens::Space::sm;
constexpr qreal kFailureSpacing = Tokens::Space::sm;

using Content = TrackStatusCell::Content;
using Kind = TrackStatusCell::Kind;

// A pill's accessible label is its visible text. prominent selects StatusPill's prominent font,
// and here it is set only for the Done pill.
Content pill(StatusRole role, const QString& text, bool prominent = false)
{
    Content c;
    c.kind = Kind::pill;
    c.role = role;
    c.text = text;
    c.prominent = prominent;
    c.accessibleLabel = text;
    return c;
}

// Activity cells always carry the working role. label is what gets spoken, while text may be a
// changing detail.
Content activity(const QString& text, const QString& symbol, bool spinnerShown, const QString& label)
{
    Content c;
    c.kind = Kind::activity;
    c.role = StatusRole::working;
    c.text = text;
    c.symbol = symbol;
    c.spinnerShown = spinnerShown;
    c.accessibleLabel = label;
    return c;
}

Content done(Finish status)
{
    switch (status) {
    case Finish::ok:
        return pill(StatusRole::done, TrackStatusCell::tr("Done"), true);
    case Finish::lowConfidence:
        return pill(StatusRole::review, TrackStatusCell::tr("Low confidence"));
    case Finish::failed:
        return pill(StatusRole::failed, TrackStatusCell::tr("Failed"));
    case Finish::skipped:
        return pill(StatusRole::skipped, TrackStatusCell::tr("Skipped"));
    }
    // Reached only for a value outside the four enumerators; it falls back to the Done pill.
    return pill(StatusRole::done, TrackStatusCell::tr("Done"), true);
}

Content working(const TrackModel& track, const TrackState::Working& state, bool reduceMotion)
{
    // Downloads show a bar instead of a spinner, which is why spins() never counts them.
    if (state.phase == Phase::downloading) {
        Content c;
        c.kind = Kind::download;
        c.role = StatusRole::working;
        c.fraction = track.downloadFraction();
        // The model's progress detail is preferred. Without one, the text is
        // LinearProgress::wholePercent of the fraction followed by a percent sign.
        c.text = track.progressDetail().value_or(
            QString::number(LinearProgress::wholePercent(c.fraction)) + u'%');
        c.accessibleLabel = TrackStatusCell::tr("Downloading");
        c.accessibleValue = LinearProgress::spokenPercent(c.fraction);
        return c;
    }
    // Other working phases show the phase's detail, or else its label, next to the phase symbol.
    // Reduced motion hides only the spinner; the accessible label stays the phase label.
    const QString label = Tokens::PhaseStyle::label(state.phase);
    return activity(
        state.detail.value_or(label), Tokens::PhaseStyle::symbol(state.phase), !reduceMotion, label);
}

} // namespace

bool TrackStatusCell::spins(const TrackModel& track, bool reduceMotion)
{
    // Checking the disk always spins; a working phase other than a download
    // spins unless motion is reduced (see content()).
    const TrackState& state = track.state();
    if (state.is<TrackState::CheckingDisk>())
        return true;
    // Every other state, not checking disk and not working, never spins.
    const auto* working = std::get_if<TrackState::Working>(&state.value);
    return working && working->phase != Phase::downloading && !reduceMotion;
}

Content TrackStatusCell::content(const TrackModel& track, bool reduceMotion)
{
    // Each alternative of the state variant has its own lambda; std::visit does not compile if any
    // alternative lacks a match.
    return std::visit(
        Overloaded {
            [](const TrackState::Queued&) { return pill(StatusRole::queued, tr("Queued")); },
            [](const TrackState::CheckingDisk&) {
                const QString text = tr("Checking disk");
                return activity(text, {}, true, text);
            },
            [](const TrackState::Present&) { return pill(StatusRole::present, tr("On disk")); },
            [&](const TrackState::Working& state) { return working(track, state, reduceMotion); },
            [](const TrackState::AwaitingReview& state) {
                // Decided: the helper has yet to move it on, and it takes no second decision.
                if (state.decisionSent)
                    return pill(StatusRole::review, tr("Decision sent"));
                // An undecided review shows only the review button. With no pill text, buttonRect
                // places that button at the cell's left edge.
                Content c;
                c.kind = Kind::review;
                c.role = StatusRole::review;
                c.button = PaintedButtons::Kind::review;
                c.accessibleLabel = tr("Needs review");
                return c;
            },
            // The run died before the user decided: nothing to press any more.
            [](const TrackState::Undecided&) { return pill(StatusRole::review, tr("Not reviewed")); },
            [](const TrackState::Done& state) { return done(state.status); },
            [](const TrackState::Failed& state) {
                // The failure reason becomes both the pill text and, through pill(), the
                // accessible label. Switching the kind to failure makes paint() add the retry
                // button after the pill.
                Content c = pill(StatusRole::failed, state.reason);
                c.kind = Kind::failure;
                c.button = PaintedButtons::Kind::retry;
                return c;
            },
        },
        track.state().value);
}

QString TrackStatusCell::accessibleText(const Content& content)
{
    // For example, the label "Downloading" with a spoken percent yields "Downloading, " followed
    // by that percent. Content without a value gives just the label.
    if (content.accessibleValue.isEmpty())
        return content.accessibleLabel;
    return content.accessibleLabel + QStringLiteral(", ") + content.accessibleValue;
}

QFont TrackStatusCell::captionFont(const QFont& base)
{
    return Typography::font(TextStyle::caption, base);
}

QRectF TrackStatusCell::buttonRect(
    const QRectF& cell, const Content& content, const QFont& base, const PaintedButtons& buttons)
{
    // Content without a button (pills, activity, download) gives an empty rectangle.
    if (!content.button)
        return {};
    const QSizeF size = buttons.size(*content.button);
    qreal left = cell.left();
    // A failure's button follows the pill at kFailureSpacing. It is pulled left so it ends at the
    // cell's right edge, and never pushed left of the cell. Example: a cell from 0 to 120, a
    // 90-wide pill, a spacing of 8 and a 24-wide button place it at min(98, 96) = 96.
    if (content.kind == Kind::failure) {
        const QFont font = StatusPill::font(base, content.prominent);
        const qreal pillWidth = std::ceil(StatusPill::sizeFor(content.text, font).width());
        left = std::min(left + pillWidth + kFailureSpacing, cell.right() - size.width());
        left = std::max(left, cell.left());
    }
    const qreal top = std::round(cell.center().y() - size.height() / 2);
    // The width is cut to the space right of left when the button doesn't fit there.
    return { std::round(left), top, std::min(size.width(), cell.right() - left), size.height() };
}

void TrackStatusCell::paint(QPainter& painter, const QRectF& cell, const Content& content, const QFont& base,
    const QPalette& palette, const PaintedButtons& buttons, QStyle::State buttonState, int spinnerStep)
{
    const QColor secondary = ThemeColor::secondary().resolve(palette);
    switch (content.kind) {
    case Kind::pill:
        StatusPill::paint(
            painter, cell, content.role, content.text, StatusPill::font(base, content.prominent), palette);
        return;
    case Kind::activity: {
        // The spinner's slot is reserved even when the spinner is hidden, so the text starts at
        // the same x either way.
        const QRectF spinner(
            cell.left(), cell.center().y() - kCellSpinnerSide / 2, kCellSpinnerSide, kCellSpinnerSide);
        if (content.spinnerShown)
            ActivityIndicator::paint(painter, spinner, spinnerStep, secondary);
        const QFont font = captionFont(base);
        const QFontMetricsF metrics(font);
        qreal x = spinner.right() + kActivitySpacing;
        if (!content.symbol.isEmpty()) {
            // The symbol is a square as tall as the caption's line height, rounded to whole
            // pixels.
            const qreal side = std::round(metrics.height());
            Symbols::paint(
                painter, QRectF(x, cell.center().y() - side / 2, side, side), content.symbol, secondary);
            x += side + kActivitySpacing;
        }
        const QRectF text(x, cell.top(), std::max<qreal>(0, cell.right() - x), cell.height());
        // save and restore keep this font and pen from carrying over into later painting with the
        // same painter.
        painter.save();
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(content.text, Qt::ElideRight, text.width() + 0.5));
        painter.restore();
        return;
    }
    case Kind::download: {
        // The bar takes up to kBarWidth. The caption gets what is left after kDownloadSpacing, and
        // it may elide to nothing.
        const qreal barWidth = std::min(kBarWidth, cell.width());
        LinearProgress::paint(painter, QRectF(cell.left(), cell.top(), barWidth, cell.height()),
            content.fraction, ThemeColor::accent().resolve(palette), palette);
        const QFont font = captionFont(base);
        const qreal x = cell.left() + barWidth + kDownloadSpacing;
        const QRectF text(x, cell.top(), std::max<qreal>(0, cell.right() - x), cell.height());
        painter.save();
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(content.text, Qt::ElideRight, text.width() + 0.5));
        painter.restore();
        return;
    }
    case Kind::review:
        buttons.paint(painter, buttonRect(cell, content, base, buttons), *content.button, buttonState);
        return;
    case Kind::failure: {
        const QRectF button = buttonRect(cell, content, base, buttons);
        // The pill is bounded by the space left of the button, minus the spacing. A zero-width
        // button rectangle still leaves the pill ending one spacing before it.
        const QRectF pillRect(cell.left(), cell.top(),
            std::max<qreal>(0, button.left() - kFailureSpacing - cell.left()), cell.height());
        StatusPill::paint(painter, pillRect, content.role, content.text,
            StatusPill::font(base, content.prominent), palette);
        buttons.paint(painter, button, *content.button, buttonState);
        return;
    }
    }
}

} // namespace mivo
