/*
 * Paints each row of the tool-progress list as a card and measures its height, working from a
 * ToolProgress that rowAt builds out of the index's model roles. sizeHint and paint share the
 * textWidth and detailHeight helpers, so the measured height and the painted layout agree. The
 * static helpers turn a tool's phase into detail text, a bar share, the spinner decision and a
 * spoken description. paint draws the card background, the status symbol, an optional "Ready"
 * pill, the name, one form of the detail line and the overlay. It then restores the painter before
 * drawing the focus frame.
 */
#include "Views/Onboarding/ToolProgressRow.h"

#include "State/ToolProgressModel.h"
#include "Styling/Availability.h"
#include "Styling/Format.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/GlassRole.h"
#include "Styling/StatusPill.h"
#include "Styling/SurfaceStyle.h"
#include "Styling/Symbols.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/ActivityIndicator.h"
#include "Views/Detail/LinearProgress.h"
#include "Views/FocusFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace mivo {

namespace {

// These constants are the card's inner padding, the width of the leading symbol column, and the
// bar's thickness, which is taken from LinearProgress.
constexpr qreal kRowPadding = Tokens::Space::md;
constexpr qreal kIconWidth = 24;
constexpr qreal kProgressBarHeight = LinearProgress::kThickness;
// A spinner at the small control size.
constexpr qreal kRowSpinnerSide = 16;

// Each font is rebuilt from QApplication::font() at every call, so it follows the current
// application font.
QFont toolNameFont()
{
    return Typography::font(TextStyle::subheadline, QApplication::font(), QFont::Medium);
}

QFont captionFont()
{
    return Typography::font(TextStyle::caption, QApplication::font());
}

QFont iconFont()
{
    return Typography::font(TextStyle::title3, QApplication::font());
}

// How many lines, at most two, `text` takes at `width` in the caption font.
int wrappedLines(const QString& text, qreal width)
{
    QTextLayout layout(text, captionFont());
    layout.beginLayout();
    int lines = 0;
    // Layout stops after two lines; any further text is not measured, because the detail line
    // never shows more than two lines.
    while (lines < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width is clamped to at least 1, so a zero or negative text width still lays out
        // lines.
        line.setLineWidth(std::max<qreal>(1, width));
        ++lines;
    }
    layout.endLayout();
    // The result is never below 1. For example, text that would need four lines at this width
    // returns 2.
    return std::max(lines, 1);
}

// The height of the detail line of `tool` at `width`: a failure's text as many
// caption lines as it wraps to, at most two; one line is as tall as any row's.
qreal detailHeight(const ToolProgress& tool, qreal width)
{
    const qreal caption = QFontMetricsF(captionFont()).height();
    switch (tool.phase) {
    // An error line's height is its wrapped lines times the caption height, but never less than
    // the spinner. For example, two lines of 15 give 30, and one line of 15 gives 16.
    case ToolPhase::error:
        return std::max<qreal>(
            wrappedLines(ToolProgressRow::detailText(tool), width) * caption, kRowSpinnerSide);
    // Downloads measure the larger of the bar and the spinner. A download row then keeps the same
    // height whether it shows a bar or, with no usable percent, a spinner.
    case ToolPhase::download:
        return std::max<qreal>(kProgressBarHeight, kRowSpinnerSide);
    default:
        return std::max<qreal>(caption, kRowSpinnerSide);
    }
}

// Draws `text` wrapped into `rect`, at most `maxLines` lines, the last one elided.
void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, int maxLines)
{
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(text, painter.font());
    layout.beginLayout();
    qreal y = rect.top();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        ++lines;
        // On the last allowed line, the rest of the text is drawn as one string elided at the
        // right, so overflowing text ends in an ellipsis.
        if (lines == maxLines) {
            // simplified() folds newlines and runs of spaces into single spaces, so the rest fits
            // on one line.
            const QString rest = text.mid(line.textStart());
            painter.drawText(QPointF(rect.left(), y + metrics.ascent()),
                metrics.elidedText(rest.simplified(), Qt::ElideRight, rect.width()));
            break;
        }
        // Each line sits at the layout's origin and is drawn at the running y, which advances by
        // one font line height per line.
        line.setPosition(QPointF(0, 0));
        line.draw(&painter, QPointF(rect.left(), y));
        y += metrics.height();
    }
    layout.endLayout();
}

} // namespace

ToolProgress ToolProgressRow::rowAt(const QModelIndex& index)
{
    ToolProgress tool;
    tool.id = index.data(ToolProgressModel::IdRole).toString();
    tool.name = index.data(ToolProgressModel::NameRole).toString();
    // Percent and detail stay unset when their roles return an invalid QVariant. This keeps "no
    // percent" distinct from 0.
    if (const QVariant percent = index.data(ToolProgressModel::PercentRole); percent.isValid())
        tool.percent = percent.toDouble();
    tool.phase = index.data(ToolProgressModel::PhaseRole).value<ToolPhase>();
    if (const QVariant detail = index.data(ToolProgressModel::DetailRole); detail.isValid())
        tool.detail = detail.toString();
    return tool;
}

QString ToolProgressRow::detailText(const ToolProgress& tool)
{
    switch (tool.phase) {
    case ToolPhase::download:
        return {};
    case ToolPhase::verify:
        return tr("Verifying…");
    case ToolPhase::install:
        return tr("Installing…");
    case ToolPhase::done:
        return tr("Installed");
    case ToolPhase::error:
        // A failure with no detail, or an empty one, falls back to the generic "Couldn't install".
        return tool.detail && !tool.detail->isEmpty() ? *tool.detail : tr("Couldn't install");
    }
    return {};
}

QString ToolProgressRow::spokenState(const ToolProgress& tool)
{
    switch (tool.phase) {
    case ToolPhase::download:
        if (const std::optional<qreal> fraction = barFraction(tool))
            return tr("Downloading, %1 percent").arg(Format::roundedPercent(*fraction).value_or(0));
        return tr("Downloading");
    case ToolPhase::done:
        // A finished tool is read as "Installed, Ready", which matches its caption followed by its
        // pill.
        return tr("%1, %2").arg(detailText(tool), tr("Ready"));
    case ToolPhase::verify:
    case ToolPhase::install:
    case ToolPhase::error:
        return detailText(tool);
    }
    return {};
}

std::optional<qreal> ToolProgressRow::barFraction(const ToolProgress& tool)
{
    // The bar shows only for downloads with a finite percent. It is clamped to 0...1, so 140 gives
    // 1.0 and -5 gives 0.0, while NaN gives no bar.
    if (tool.phase != ToolPhase::download || !tool.percent || !std::isfinite(*tool.percent))
        return std::nullopt;
    return std::clamp(*tool.percent / 100.0, 0.0, 1.0);
}

bool ToolProgressRow::isSpinning(const ToolProgress& tool)
{
    // A row spins for a download with no usable percent and for verifying or installing. Finished
    // and failed rows never spin.
    return (tool.phase == ToolPhase::download && !barFraction(tool)) || tool.phase == ToolPhase::verify
        || tool.phase == ToolPhase::install;
}

namespace {

// The width of a row's texts, in a row of `width`; a finished tool's pill takes
// its share.
qreal textWidth(const ToolProgress& tool, qreal width)
{
    // The row width minus both paddings, the symbol column and the gap after it. A finished row
    // also gives up the pill's width and another gap. This must match the left and right edges
    // that paint() computes.
    qreal text = width - 2 * kRowPadding - kIconWidth - Tokens::Space::md;
    if (tool.phase == ToolPhase::done)
        text -= StatusPill::sizeFor(
                    ToolProgressRow::tr("Ready"), StatusPill::font(QApplication::font(), false))
                    .width()
            + Tokens::Space::md;
    return std::max<qreal>(0, text);
}

} // namespace

QSize ToolProgressRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ToolProgress tool = rowAt(index);
    // Rows are as wide as the list shows them.
    int width = option.rect.width();
    // When option.rect has no width, the list's viewport width is used to measure the wrapped text
    // instead.
    if (const auto* list = qobject_cast<const QAbstractItemView*>(option.widget); list && width <= 0)
        width = list->viewport()->width();
    const qreal text = QFontMetricsF(toolNameFont()).height() + Tokens::Space::xxs
        + detailHeight(tool, textWidth(tool, width));
    const qreal content = std::max(text, QFontMetricsF(iconFont()).height());
    // The height is both paddings, plus the taller of the text block and the symbol font, plus the
    // gap, rounded up. With a 17 name line, xxs 2, detail 16, padding 12 and gap 12, this gives
    // 24+35+12=71. The width returned is the option's own width.
    return { option.rect.width(), int(std::ceil(2 * kRowPadding + content + kGap)) };
}

void ToolProgressRow::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ToolProgress tool = rowAt(index);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The gap is cut from the bottom of the rect, leaving the space between cards that sizeHint
    // added.
    const QRectF card = QRectF(option.rect).adjusted(0, 0, 0, -kGap);
    // The surface style depends on the glass tier of the widget's environment, given whether
    // system glass is available.
    const GlassTier tier = GlassEnvironment::of(option.widget).tier(Availability::systemGlass());
    const SurfaceStyle surface = SurfaceStyle::of(GlassRole::groupCard(), tier);
    surface.paintBackground(*painter, card, palette);
    const QRectF content = card.adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);

    // The status symbol.
    QString symbol = QStringLiteral("arrow.down.circle");
    ThemeColor symbolColor = ThemeColor::accent();
    if (tool.phase == ToolPhase::done) {
        symbol = QStringLiteral("checkmark.circle.fill");
        symbolColor = ThemeColor::green();
    } else if (tool.phase == ToolPhase::error) {
        symbol = QStringLiteral("exclamationmark.triangle.fill");
        symbolColor = ThemeColor::red();
    }
    // The symbol is 85% of the icon font's line height, rounded to whole pixels. It is centred in
    // the symbol column and in the content's height.
    const qreal symbolSide = std::round(QFontMetricsF(iconFont()).height() * 0.85);
    Symbols::paint(*painter,
        QRectF(content.left() + (kIconWidth - symbolSide) / 2, content.center().y() - symbolSide / 2,
            symbolSide, symbolSide),
        symbol, symbolColor.resolve(palette));

    // The "Ready" pill at the trailing edge.
    qreal right = content.right();
    if (tool.phase == ToolPhase::done) {
        const QFont pillFont = StatusPill::font(QApplication::font(), false);
        const QSizeF pill = StatusPill::sizeFor(tr("Ready"), pillFont);
        StatusPill::paint(*painter,
            QRectF(content.right() - pill.width(), content.center().y() - pill.height() / 2, pill.width(),
                pill.height()),
            StatusRole::done, tr("Ready"), pillFont, palette);
        // The text area's right edge moves left past the pill and a gap, the same share that
        // textWidth takes away when measuring.
        right -= pill.width() + Tokens::Space::md;
    }

    // The name and the detail line, centred together.
    const qreal left = content.left() + kIconWidth + Tokens::Space::md;
    const qreal width = std::max<qreal>(0, right - left);
    const QFontMetricsF nameMetrics(toolNameFont());
    // The detail height is measured again at the width actually painted, so error text wraps to
    // the same line count as measured.
    const qreal detail = detailHeight(tool, width);
    const qreal blockHeight = nameMetrics.height() + Tokens::Space::xxs + detail;
    // The name and the detail line are centred together as one block within the card's content.
    qreal y = content.center().y() - blockHeight / 2;
    painter->setFont(toolNameFont());
    painter->setPen(ThemeColor::primary().resolve(palette));
    painter->drawText(QRectF(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(tool.name, Qt::ElideRight, width));
    y += nameMetrics.height() + Tokens::Space::xxs;

    const QFont caption = captionFont();
    const QFontMetricsF captionMetrics(caption);
    painter->setFont(caption);
    if (const std::optional<qreal> fraction = barFraction(tool)) {
        // The bar is as wide as the text area but no wider than kBarMaxWidth, and as tall as the
        // detail line.
        const QRectF track(left, y, std::min(width, kBarMaxWidth), detail);
        LinearProgress::paint(*painter, track, *fraction, ThemeColor::accent().resolve(palette), palette);
    } else if (isSpinning(tool)) {
        const qreal side = kRowSpinnerSide;
        // The spinner is centred on the detail line's middle, and any text sits one small space to
        // its right.
        const qreal rowMid = y + detail / 2;
        ActivityIndicator::paint(*painter, QRectF(left, rowMid - side / 2, side, side),
            ActivityIndicator::stepNow(), ThemeColor::secondary().resolve(palette));
        const QString text = detailText(tool);
        if (!text.isEmpty()) {
            const qreal textLeft = left + side + Tokens::Space::sm;
            painter->setPen(ThemeColor::secondary().resolve(palette));
            painter->drawText(QRectF(textLeft, y, std::max<qreal>(0, right - textLeft), detail),
                Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    } else if (tool.phase == ToolPhase::error) {
        painter->setPen(ThemeColor::red().resolve(palette));
        // Failures are painted in red and wrapped to at most two lines, the same limit that
        // detailHeight measures.
        drawWrapped(*painter, QRectF(left, y, width, detail), detailText(tool), 2);
    } else {
        painter->setPen(ThemeColor::secondary().resolve(palette));
        painter->drawText(QRectF(left, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            detailText(tool));
    }

    // The surface overlay is painted over the contents, after the background painted first.
    surface.paintOverlay(*painter, card, palette);
    // The painter is restored before the focus frame, so the frame is drawn without this row's
    // antialiasing, font or pen. The frame follows the card, not the gap below it.
    painter->restore();
    if (option.state & QStyle::State_HasFocus)
        FocusFrame::paint(*painter, option, card.toAlignedRect(), option.widget);
}

} // namespace mivo
