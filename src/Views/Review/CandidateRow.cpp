/*
 * Turns one candidate and the track's duration into display values for a review row: the title, a
 * rounded confidence percent with its colour, a source tag, and the duration difference with its
 * colour. The confidence fields keep their defaults when the candidate has no confidence.
 * confidenceColorOf and sourceTagOf hold the colour and tag rules.
 */
#include "Views/Review/CandidateRow.h"

#include "Styling/Format.h"

#include <QStringList>
#include <cmath>

namespace mivo {

CandidateRow CandidateRow::of(const CandidateDTO& candidate, double trackDurationSec)
{
    CandidateRow row;
    row.id = candidate.id;
    row.title = candidate.title;
    if (candidate.confidence) {
        const std::optional<qint64> percent = Format::roundedPercent(*candidate.confidence);
        // An em dash stands in for the percent when Format::roundedPercent gives no value.
        row.confidenceText = percent ? Format::percent(*percent) : QStringLiteral("\u2014");
        row.confidenceColor = confidenceColorOf(*candidate.confidence);
    }
    row.sourceTag = sourceTagOf(candidate);
    const double delta = candidate.durationSec - trackDurationSec;
    row.deltaText = Format::deltaSeconds(delta);
    // Differences of up to 5 seconds either way stay secondary. A 212-second candidate for a
    // 205-second track gives 7, which turns orange.
    row.deltaColor = std::abs(delta) <= 5 ? ThemeColor::secondary() : ThemeColor::orange();
    return row;
}

ThemeColor CandidateRow::confidenceColorOf(double confidence)
{
    // Confidence of 0.75 or more is green, 0.5 up to 0.75 is yellow, and anything lower is orange.
    // For example, 0.6 is yellow.
    if (confidence >= 0.75)
        return ThemeColor::green();
    if (confidence >= 0.5)
        return ThemeColor::yellow();
    return ThemeColor::orange();
}

QString CandidateRow::sourceTagOf(const CandidateDTO& candidate)
{
    QStringList parts;
    if (candidate.source)
        parts.append(*candidate.source);
    if (candidate.format)
        parts.append(*candidate.format);
    if (candidate.bitrateKbps)
        parts.append(QString::number(*candidate.bitrateKbps));
    // The present parts are joined with a middle dot, such as "source · format · 320" for a
    // bitrate of 320. With none present, the channel is used.
    return parts.isEmpty() ? candidate.channel : parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace mivo
