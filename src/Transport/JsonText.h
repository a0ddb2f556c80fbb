#pragma once

#include "Transport/PlaylistRecords.h"

#include <QByteArrayView>
#include <QList>
#include <optional>
#include <string_view>

namespace mivo {

// Reading a long reply line straight from its text, in one pass and without
// building any JSON tree. Both readers are strict where the JSON library is
// (UTF-8, escapes, numbers, nesting) and give nothing whenever they are not
// sure: the caller then goes the general way, which has the last word and
// the precise error. Whatever they do read, the general way reads alike.
namespace JsonText {

// Where the value of the top-level key `key` lies in `line`, [begin, end), when
// the line is one JSON object that parseJsonLine accepts, the key is written
// once and plainly (without escapes), and its value is an array or an object.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};
std::optional<Span> memberSpan(QByteArrayView line, std::string_view key);

// The preview rows of a reply line: the list that is the value of the line's
// top-level key `member`, or the value of `wrapper` inside it, read as
// StreamedRecords::read<PreviewTrackDTO> reads it. Repeated texts (artists,
// albums, file facts) share one copy.
std::optional<QList<PreviewTrackDTO>> readPreviewTracks(
    QByteArrayView line, std::string_view member, std::optional<std::string_view> wrapper = std::nullopt);

} // namespace JsonText

} // namespace mivo
