// One line of helper output, read as a reply and as an event: whatever decodes
// encodes to one line that decodes to an equal value. The records of a reply
// read straight from its text are the records its parsed result gives, and a
// line parsed without its result is the whole line's value less the result.
#include "Transport/JsonText.h"
#include "Transport/Response.h"
#include "Transport/ResultRecords.h"
#include "Transport/ServerEvent.h"
#include "Transport/StreamedRecords.h"
#include "Transport/WireCoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename T> void checkRoundTrip(QByteArrayView line)
{
    std::optional<T> first;
    try {
        first = T::decode(line);
    } catch (const mivo::DecodeError&) {
        return;
    }
    // Nothing a decoded value holds may fail to encode or to decode again.
    const QByteArray encoded = first->encodedLine();
    const T second = T::decode(encoded);
    if (encoded.contains('\n') || !(second == *first)) {
        std::fprintf(stderr, "round trip changed the value:\n%s\n", encoded.constData());
        std::abort();
    }
}

// Records read straight from a reply's text are the records its parsed result
// decodes to; the parsed result may refuse only what the text reader leaves alone.
template <typename Parse> void expectSame(const QList<mivo::PreviewTrackDTO>& streamed, Parse parse)
{
    try {
        if (parse() == streamed)
            return;
        std::fprintf(stderr, "the text reader and the parsed result differ\n");
    } catch (const mivo::DecodeError& error) {
        std::fprintf(stderr, "read from the text, refused when parsed: %s\n", error.what());
    }
    std::abort();
}

void checkStreamedReads(QByteArrayView line)
{
    std::optional<mivo::Response> reply;
    try {
        reply = mivo::Response::decode(line);
    } catch (const mivo::DecodeError&) {
        return;
    }
    const mivo::JSONValue result = reply->result.value_or(mivo::JSONValue());
    using Tracks = QList<mivo::PreviewTrackDTO>;
    if (const auto streamed = mivo::StreamedRecords::read<mivo::PreviewTrackDTO>(line, "result", "tracks"))
        expectSame(*streamed, [&] { return mivo::decodeValue<mivo::PreviewTracksResult>(result).tracks; });
    if (const auto streamed = mivo::StreamedRecords::read<mivo::PreviewTrackDTO>(line, "result"))
        expectSame(*streamed, [&] { return mivo::decodeValue<Tracks>(result); });
    if (const auto read = mivo::JsonText::readPreviewTracks(line, "result", "tracks"))
        expectSame(*read, [&] { return mivo::decodeValue<mivo::PreviewTracksResult>(result).tracks; });
    if (const auto read = mivo::JsonText::readPreviewTracks(line, "result"))
        expectSame(*read, [&] { return mivo::decodeValue<Tracks>(result); });
}

[[noreturn]] void differ(const char* what)
{
    std::fprintf(stderr, "parsing without the result %s\n", what);
    std::abort();
}

void checkParseWithout(QByteArrayView line)
{
    nlohmann::json whole;
    bool wholeParses = true;
    try {
        whole = mivo::parseJsonLine(line);
    } catch (const mivo::DecodeError&) {
        wholeParses = false;
    }
    bool leftOut = false;
    nlohmann::json part;
    try {
        part = mivo::parseJsonLineWithout(line, "result", leftOut);
    } catch (const mivo::DecodeError&) {
        if (wholeParses)
            differ("refused a line the whole parse takes");
        return;
    }
    if (!wholeParses)
        differ("took a line the whole parse refuses");
    if (leftOut) {
        if (!whole.is_object() || !whole.contains("result"))
            differ("left out a value the line does not have");
        whole.erase("result");
    }
    if (whole != part)
        differ("gave another value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRoundTrip<mivo::Response>(line);
    checkRoundTrip<mivo::ServerEvent>(line);
    checkStreamedReads(line);
    checkParseWithout(line);
    return 0;
}
