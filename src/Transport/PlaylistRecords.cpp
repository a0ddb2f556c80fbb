#include "Transport/PlaylistRecords.h"

#include "Transport/WireCoding.h"

namespace mivo {

namespace {

const std::tuple kPlaylistFields { wireField("id", &PlaylistDTO::id),
    wireField("source", &PlaylistDTO::source), wireField("name", &PlaylistDTO::name),
    wireField("isFolder", &PlaylistDTO::isFolder), wireField("parentId", &PlaylistDTO::parentId),
    wireField("trackCount", &PlaylistDTO::trackCount), wireField("artwork", &PlaylistDTO::artwork) };

const std::tuple kTrackFields { wireField("id", &TrackDTO::id), wireField("title", &TrackDTO::title),
    wireField("artist", &TrackDTO::artist), wireField("album", &TrackDTO::album),
    wireField("durationSec", &TrackDTO::durationSec), wireField("artwork", &TrackDTO::artwork) };

const std::tuple kTrackMetaFields { wireField("format", &TrackMeta::format),
    wireField("bitrate", &TrackMeta::bitrate), wireField("source", &TrackMeta::source) };

const std::tuple kPreviewTrackFields { wireField("id", &PreviewTrackDTO::id),
    wireField("title", &PreviewTrackDTO::title), wireField("artist", &PreviewTrackDTO::artist),
    wireField("album", &PreviewTrackDTO::album), wireField("durationSec", &PreviewTrackDTO::durationSec),
    wireField("artwork", &PreviewTrackDTO::artwork), wireField("onDisk", &PreviewTrackDTO::onDisk),
    wireField("meta", &PreviewTrackDTO::meta) };

const std::tuple kCandidateFields { wireField("id", &CandidateDTO::id),
    wireField("title", &CandidateDTO::title), wireField("channel", &CandidateDTO::channel),
    wireField("durationSec", &CandidateDTO::durationSec), wireField("source", &CandidateDTO::source),
    wireField("format", &CandidateDTO::format), wireField("bitrateKbps", &CandidateDTO::bitrateKbps),
    wireField("confidence", &CandidateDTO::confidence), wireField("reason", &CandidateDTO::reason),
    wireField("url", &CandidateDTO::url) };

} // namespace

nlohmann::ordered_json toJson(const ArtworkRef& value)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    std::visit(
        [&](const auto& artwork) {
            using Case = std::decay_t<decltype(artwork)>;
            if constexpr (std::is_same_v<Case, ArtworkRef::Url>) {
                object.emplace("kind", "url");
                object.emplace("url", artwork.url.toString(QUrl::FullyEncoded).toStdString());
            } else if constexpr (std::is_same_v<Case, ArtworkRef::AppleMusic>) {
                object.emplace("kind", "appleMusic");
                writeKey(object, "persistentID", artwork.persistentID);
            } else if constexpr (std::is_same_v<Case, ArtworkRef::Mosaic>) {
                object.emplace("kind", "mosaic");
                writeKey(object, "trackIds", artwork.trackIds);
            } else {
                object.emplace("kind", "none");
            }
        },
        value.value);
    return object;
}

namespace {

// Whether the address is plainly in the form its encoding writes: a scheme in
// lower case, "//", a host of lower-case names that each begin with a letter
// (no number, no international name), and a path of letters, digits and
// "-._~/" only. Anything else may be written otherwise once encoded.
bool writtenAsEncoded(QStringView text)
{
    const auto isLower = [](QChar c) { return c >= u'a' && c <= u'z'; };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (size == 0 || !isLower(text[0]))
        return false;
    while (i < size && (isLower(text[i]) || isDigit(text[i]) || text[i] == u'+' || text[i] == u'.' || text[i] == u'-'))
        ++i;
    if (!text.sliced(i).startsWith(u"://"))
        return false;
    i += 3;
    while (true) {
        if (i >= size || !isLower(text[i]) || text.sliced(i).startsWith(u"xn--"))
            return false;
        while (i < size && (isLower(text[i]) || isDigit(text[i]) || text[i] == u'-'))
            ++i;
        if (i == size || text[i] == u'/')
            break;
        if (text[i] != u'.')
            return false;
        ++i;
    }
    for (; i < size; ++i) {
        const QChar c = text[i];
        if (!isLower(c) && !isDigit(c) && !(c >= u'A' && c <= u'Z') && c != u'-' && c != u'.' && c != u'_'
            && c != u'~' && c != u'/')
            return false;
    }
    return true;
}

} // namespace

ArtworkRef ArtworkRef::fromAddress(const QString& text)
{
    QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return none();
    // Held as read back from its own encoding: an address in another form than
    // the one it is written in (a second '#' in the fragment, letters outside
    // ASCII) would otherwise differ from itself once encoded. An address
    // already in that form reads back as itself and is not parsed again.
    if (writtenAsEncoded(text))
        return url(parsed);
    const QString encoded = parsed.toString(QUrl::FullyEncoded);
    if (encoded != text)
        parsed = QUrl(encoded, QUrl::StrictMode);
    return url(parsed);
}

ArtworkRef ArtworkAddressReader::operator()(const QString& text)
{
    if (!writtenAsEncoded(text))
        return ArtworkRef::fromAddress(text);
    // Plain: a scheme, "://", a host and a path of plain characters from the
    // first slash after the host on.
    const qsizetype hostStart = text.indexOf(u"://") + 3;
    const qsizetype pathStart = text.indexOf(u'/', hostStart);
    const QStringView origin = pathStart < 0 ? QStringView(text) : QStringView(text).first(pathStart);
    if (origin != m_origin) {
        m_base = QUrl(origin.toString(), QUrl::StrictMode);
        m_origin = origin.toString();
    }
    if (!m_base.isValid() || m_base.isRelative())
        return ArtworkRef::fromAddress(text);
    QUrl address = m_base;
    if (pathStart >= 0)
        address.setPath(text.sliced(pathStart), QUrl::StrictMode);
    if (!address.isValid())
        return ArtworkRef::fromAddress(text);
    return ArtworkRef::url(address);
}

// An unknown kind and an address that is not a valid absolute URL are no
// failures: both mean there is no picture. An address is kept in the form its
// encoding reads back as. A known kind without its payload key
// fails.
void fromJson(const nlohmann::json& json, ArtworkRef& value)
{
    const nlohmann::json& object = wire::expectObject(json);
    QString kind;
    readKey(object, "kind", kind);
    if (kind == u"url") {
        QString text;
        readKey(object, "url", text);
        value = ArtworkRef::fromAddress(text);
    } else if (kind == u"appleMusic") {
        ArtworkRef::AppleMusic artwork;
        readKey(object, "persistentID", artwork.persistentID);
        value = { artwork };
    } else if (kind == u"mosaic") {
        ArtworkRef::Mosaic artwork;
        readKey(object, "trackIds", artwork.trackIds);
        value = { artwork };
    } else {
        value = ArtworkRef::none();
    }
}

MIVO_FIELD_CODEC(PlaylistDTO, kPlaylistFields)

MIVO_FIELD_CODEC(TrackDTO, kTrackFields)

MIVO_FIELD_CODEC(TrackMeta, kTrackMetaFields)

MIVO_FIELD_CODEC(PreviewTrackDTO, kPreviewTrackFields)

MIVO_FIELD_CODEC(CandidateDTO, kCandidateFields)

} // namespace mivo
