/*
 * Turns track metadata, durations, time differences and percentages into short display strings.
 * All rounding goes through roundedHalfAwayFromZero. wholeSeconds also refuses the smallest
 * qint64, so the negation in deltaSeconds cannot overflow. percent asks ICU's C number-format API
 * for the current Qt locale's percent pattern and falls back to a plain "N%".
 */
#include "Styling/Format.h"

#include "Support/Rounding.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/unum.h>

namespace mivo::Format {

namespace {

const QString kDash = QStringLiteral("\u2014");

// `seconds` rounded, halves away from zero; nothing when that is not finite or
// has no 64-bit magnitude (so -2^63 is refused too).
std::optional<qint64> wholeSeconds(double seconds)
{
    const std::optional<qint64> n = roundedHalfAwayFromZero(seconds);
    // -2^63 has no positive counterpart in qint64, so taking its magnitude would overflow.
    if (n == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return n;
}

QString bitrateText(const QString& raw)
{
    const QString lower = raw.toLower();
    // The unit check ignores case: "320" becomes "320 kbps", while "320kbps" and "320 KB/s" are
    // kept as they are.
    if (lower.contains(u"kbps") || lower.contains(u"kb/s"))
        return raw;
    return raw + QStringLiteral(" kbps");
}

} // namespace

std::optional<QString> qualityLine(const std::optional<TrackMeta>& meta)
{
    if (!meta)
        return std::nullopt;
    const bool hasBitrate = meta->bitrate && !meta->bitrate->isEmpty();
    if (meta->format) {
        const QString format = meta->format->toUpper();
        if (!format.isEmpty()) {
            // Lossless formats are returned alone even when a bitrate is known.
            if (format == u"FLAC" || format == u"ALAC")
                return format;
            if (hasBitrate)
                return format + QStringLiteral(" \u00B7 ") + bitrateText(*meta->bitrate);
            return format;
        }
    }
    if (hasBitrate)
        return bitrateText(*meta->bitrate);
    return std::nullopt;
}

QString duration(double seconds)
{
    // The negated comparison also sends NaN to the dash, because NaN > 0 is false. Zero and
    // negative values get the dash too.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return kDash;
    const std::optional<qint64> n = wholeSeconds(seconds);
    if (!n)
        return kDash;
    // Hours are not split off. Example: 187.4 rounds to 187, giving 3:07; 3725 gives 62:05.
    const qint64 minutes = *n / 60;
    const qint64 secs = *n - 60 * minutes;
    return QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, QLatin1Char('0'));
}

QString deltaSeconds(double seconds)
{
    const std::optional<qint64> n = wholeSeconds(seconds);
    if (!n)
        return kDash;
    if (*n == 0)
        return QStringLiteral("\u00B10s");
    // The magnitude fits: |n| < 2^63.
    const qint64 magnitude = *n < 0 ? -*n : *n;
    return (*n > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(magnitude) + u's';
}

std::optional<qint64> roundedPercent(double fraction)
{
    return roundedHalfAwayFromZero(fraction * 100);
}

QString percent(qint64 value)
{
    // The locale's percent pattern, counting whole percent (no × 100).
    UErrorCode status = U_ZERO_ERROR;
    // Qt locale names such as "de_DE" use the underscore form that ICU accepts as a locale ID.
    const QByteArray locale = QLocale().name().toLatin1();
    const std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
        unum_open(UNUM_PERCENT, nullptr, 0, locale.constData(), nullptr, &status), &unum_close);
    if (U_SUCCESS(status)) {
        unum_setAttribute(format.get(), UNUM_MULTIPLIER, 1);
        UChar text[64];
        const int32_t length = unum_formatInt64(format.get(), value, text, 64, nullptr, &status);
        // Output that failed or would not fit the 64-unit buffer is discarded in favour of the
        // plain fallback.
        if (U_SUCCESS(status) && length <= 64)
            return QString(reinterpret_cast<const QChar*>(text), length);
    }
    return QString::number(value) + u'%';
}

} // namespace mivo::Format
