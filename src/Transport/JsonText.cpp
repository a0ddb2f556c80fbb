/*
 * Scans one line of JSON text without building a document tree: it either finds the byte span of
 * one top-level member or decodes a list of preview tracks straight into PreviewTrackDTO rows, and
 * answers nullopt at anything it cannot be sure the JSON library would read the same way. Cursor
 * does the token-level checking and unescaping; TrackReader drives a Cursor through each record
 * and uses SharedTexts so that repeated strings such as artists are decoded once. memberSpan and
 * readPreviewTracks each build a fresh Cursor over the line, require exactly one top-level object
 * followed only by white space, and hand their result back only when the whole line was accepted.
 */
#include "Transport/JsonText.h"

#include "Base/Utf8.h"
#include "Transport/WireCoding.h"
#include "Transport/WireVocabulary.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace mivo::JsonText {

namespace {

// The well-formed UTF-8 sequences (as the JSON library accepts them): the
// length of the one that starts at `s`, or 0.
int utf8Sequence(const unsigned char* s, const unsigned char* end)
{
    // Checks that byte `i` lies inside the text and within [low, high]; the default range is the
    // continuation bytes, and the narrower second-byte ranges below keep out overlong forms,
    // surrogates and code points past U+10FFFF.
    const auto follows = [s, end](int i, unsigned low = 0x80, unsigned high = 0xBF) {
        return s + i < end && s[i] >= low && s[i] <= high;
    };
    const unsigned c = s[0];
    // Lead bytes 0xC0 and 0xC1 fall through to 0, since they could only encode ASCII overlong; for
    // example "é" is C3 A9, which passes here and gives 2.
    if (c >= 0xC2 && c <= 0xDF)
        return follows(1) ? 2 : 0;
    // A second byte of at least 0xA0 makes the three-byte form start at U+0800.
    if (c == 0xE0)
        return follows(1, 0xA0) && follows(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return follows(1) && follows(2) ? 3 : 0;
    // A second byte no higher than 0x9F keeps out the surrogates U+D800 to U+DFFF.
    if (c == 0xED)
        return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    // With F0 the second byte starts at 0x90 so four bytes begin at U+10000; with F4 it stops at
    // 0x8F so nothing exceeds U+10FFFF.
    if (c == 0xF0)
        return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return follows(1) && follows(2) && follows(3) ? 4 : 0;
    if (c == 0xF4)
        return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    // ASCII, stray continuation bytes and leads from 0xF5 up all give 0, which string() treats as
    // a rejection.
    return 0;
}

// Encodes one code point as UTF-8; its only caller is unescape(), which refuses lone surrogates
// and builds pairs no higher than U+10FFFF, so four bytes always suffice. For example U+00E9 gives
// 0xC0|3 and 0x80|0x29, that is C3 A9.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Walks JSON text token by token. Every step checks what it passes over as
// strictly as the JSON library does, and answers false at anything it does
// not accept, or is not sure the library accepts.
class Cursor {
public:
    // Keeps raw pointers into `text`, so the bytes must outlive the cursor and every view it hands
    // out.
    explicit Cursor(QByteArrayView text)
        : m_begin(reinterpret_cast<const unsigned char*>(text.data()))
        , m_p(m_begin)
        , m_end(m_begin + text.size())
    {
    }

    // Bytes taken since the start of the line; memberSpan uses it for the bounds of a Span.
    qsizetype offset() const { return m_p - m_begin; }

    // The line as a whole: not empty, no byte order mark (which the library
    // skips), one value and nothing after it but white space.
    bool startsLine() const { return m_p < m_end && *m_p != 0xEF; }
    // Takes trailing white space, so a line ending in spaces or a newline still counts as ended.
    bool endsLine()
    {
        skipSpace();
        return m_p == m_end;
    }

    // The next character after white space, without taking it; 0 at the end.
    char peek()
    {
        skipSpace();
        return m_p < m_end ? char(*m_p) : '\0';
    }
    bool take(char c)
    {
        // Nothing is taken on a mismatch (only white space), which is what lets the do/while
        // (take(',')) loops stop cleanly at a closing bracket.
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }

    // A string, next after white space. Its bytes, unescaped, stay valid until
    // the next string is read; `hadEscape` tells whether it was written with any.
    bool string(std::string_view& text, bool* hadEscape = nullptr)
    {
        if (!take('"'))
            return false;
        // `start` marks the first byte of the string's content; `plain` trails behind, marking
        // what still has to be copied once an escape has been met.
        const unsigned char* start = m_p;
        const unsigned char* plain = m_p; // the run not yet copied to the buffer
        bool escaped = false;
        while (true) {
            skipPlain();
            if (m_p == m_end)
                return false;
            const unsigned c = *m_p;
            if (c == '"')
                break;
            if (c == '\\') {
                if (!escaped) {
                    // The buffer is cleared only at a string's first escape, so a string without
                    // escapes never touches it and its view points straight into the line.
                    m_buffer.clear();
                    escaped = true;
                }
                // The plain run before the backslash is copied first, keeping the bytes in their
                // order.
                m_buffer.append(reinterpret_cast<const char*>(plain), size_t(m_p - plain));
                if (!unescape())
                    return false;
                plain = m_p;
            } else if (c < 0x20) {
                // A raw control character inside a string is refused, as JSON requires such
                // characters to be escaped.
                return false;
            } else if (c < 0x80) {
                ++m_p;
            } else {
                // Any non-ASCII byte has to start a well-formed sequence, otherwise the whole read
                // fails.
                const int length = utf8Sequence(m_p, m_end);
                if (length == 0)
                    return false;
                m_p += length;
            }
        }
        if (hadEscape)
            *hadEscape = escaped;
        // An escaped string's view points into m_buffer, which the next escaped string overwrites;
        // for example "a\nb" builds "a", then a newline, then "b" in the buffer.
        if (escaped) {
            m_buffer.append(reinterpret_cast<const char*>(plain), size_t(m_p - plain));
            text = m_buffer;
        } else {
            text = std::string_view(reinterpret_cast<const char*>(start), size_t(m_p - start));
        }
        // Steps over the closing quote.
        ++m_p;
        return true;
    }

    // A number, next after white space; its value when `value` is given.
    bool number(double* value)
    {
        skipSpace();
        const unsigned char* start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        // A leading 0 takes no more digits, so "01" leaves the 1 behind and the caller's next
        // take() fails on it.
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else if (!digits()) {
            return false;
        }
        // `whole` stays true only without a fraction or exponent; the -0 handling below depends on
        // it.
        bool whole = true;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            whole = false;
            if (!digits())
                return false;
        }
        bool exponent = false;
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            whole = false;
            exponent = true;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        // Only an exponent or some 300 digits reach beyond a double's range,
        // which the library refuses; a number that rounds to zero is left to it
        // too.
        if (!value && !exponent && m_p - start < 300)
            return true;
        // from_chars has to take exactly the scanned characters and give a finite value; "1e400",
        // for example, comes back out of range and is refused.
        double parsed = 0;
        const auto [end, error] = std::from_chars(
            reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(m_p), parsed);
        if (error != std::errc() || end != reinterpret_cast<const char*>(m_p) || !std::isfinite(parsed))
            return false;
        // The library reads -0 as the integer 0.
        if (whole && parsed == 0)
            parsed = 0;
        if (value)
            *value = parsed;
        return true;
    }

    // Any value, next after white space, inside `depth` open containers.
    bool skip(int depth)
    {
        std::string_view text;
        switch (peek()) {
        case '{':
            // The depth check comes before the bracket is taken, so one open container too many
            // fails at once.
            if (depth >= kMaxJsonNestingDepth)
                return false;
            ++m_p;
            if (take('}'))
                return true;
            // Each member is a key string, a colon and a value one level deeper; a trailing comma
            // as in {"a":1,} fails because string() finds no quote after it.
            do {
                if (!string(text) || !take(':') || !skip(depth + 1))
                    return false;
            } while (take(','));
            return take('}');
        case '[':
            if (depth >= kMaxJsonNestingDepth)
                return false;
            ++m_p;
            if (take(']'))
                return true;
            do {
                if (!skip(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        case '"':
            return string(text);
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            // Any other first character is tried as a number, converted only when an exponent or a
            // long run of digits needs its range checked.
            return number(nullptr);
        }
    }

    // An object, next after white space: `member` is called with each key (and
    // whether it was written with escapes) at the start of its value, and
    // takes the value.
    template <class Member> bool members(const Member& member)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            std::string_view key;
            bool escaped = false;
            // The callback has to take the value itself; returning false abandons the whole
            // object, and with it the line.
            if (!string(key, &escaped) || !take(':') || !member(key, escaped))
                return false;
        } while (take(','));
        return take('}');
    }

    // The literal null, next after white space, taken when it is there.
    bool takeNull()
    {
        // Without an 'n' nothing is taken and the caller tries a string; a misspelt null fails
        // here and then fails string() as well, so the read fails.
        if (peek() != 'n')
            return false;
        return word("null");
    }

private:
    // Passes the printable ASCII of a string up to its end, an escape or
    // anything else, eight bytes at a time while it can.
    void skipPlain()
    {
        // Checks eight bytes per step: non-ASCII bytes, bytes below 0x20, and bytes equal to a
        // quote or a backslash (turned to zero by the XOR) all set high bits, and any word with
        // one set only stops the fast loop, leaving the byte loop below to decide exactly.
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        const auto hasZeroByte = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
        while (m_end - m_p >= 8) {
            std::uint64_t word = 0;
            // memcpy reads the eight bytes at any alignment.
            std::memcpy(&word, m_p, sizeof word);
            const std::uint64_t special = (word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs)
                | hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '\\'));
            if (special)
                break;
            m_p += 8;
        }
        while (m_p < m_end && *m_p >= 0x20 && *m_p < 0x80 && *m_p != '"' && *m_p != '\\')
            ++m_p;
    }

    void skipSpace()
    {
        // Only these four characters are JSON white space; anything else counts as a token.
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool digits()
    {
        const unsigned char* start = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > start;
    }

    bool word(std::string_view text)
    {
        // A literal match only; "trueish" passes here, and the next take() or endsLine() then
        // refuses the "ish".
        if (size_t(m_end - m_p) < text.size()
            || std::string_view(reinterpret_cast<const char*>(m_p), text.size()) != text)
            return false;
        m_p += text.size();
        return true;
    }

    bool hex4(char32_t& code)
    {
        // Fewer than four bytes left fails; a non-hex digit fails partway, and the caller then
        // gives up on the line.
        if (m_end - m_p < 4)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned c = *m_p++;
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= c - '0';
            else if (c >= 'a' && c <= 'f')
                code |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                code |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }

    // The escape at the backslash, appended to the buffer.
    bool unescape()
    {
        ++m_p;
        if (m_p == m_end)
            return false;
        // The character after the backslash picks the escape; anything other than these nine is
        // refused.
        const char c = char(*m_p++);
        switch (c) {
        case '"':
        case '\\':
        case '/':
            m_buffer += c;
            return true;
        case 'b':
            m_buffer += '\b';
            return true;
        case 'f':
            m_buffer += '\f';
            return true;
        case 'n':
            m_buffer += '\n';
            return true;
        case 'r':
            m_buffer += '\r';
            return true;
        case 't':
            m_buffer += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        char32_t code = 0;
        if (!hex4(code))
            return false;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false; // a low surrogate without its high one
        if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low = 0;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(m_buffer, code);
        return true;
    }

    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
    std::string m_buffer;
};

QString textOf(std::string_view bytes)
{
    return decodeUtf8Exact(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Texts that repeat from row to row, each decoded once and shared.
class SharedTexts {
public:
    // The transparent Hash and std::equal_to<> let a string_view be looked up without building a
    // std::string for each lookup.
    QString operator()(std::string_view bytes)
    {
        const auto it = m_texts.find(bytes);
        if (it != m_texts.end())
            return it->second;
        QString text = textOf(bytes);
        // Once 4096 texts are held, new ones are decoded on every call and not stored; nothing is
        // ever evicted.
        if (m_texts.size() < kMostTexts)
            m_texts.emplace(std::string(bytes), text);
        return text;
    }

private:
    // Beyond this many the texts are not repeating much.
    static constexpr size_t kMostTexts = 4096;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

// Reads the rows of a list of preview tracks. Any record that is not of the
// usual shape (a key twice, a value of another type, a mosaic) is left to the
// general decoder: the reader then gives nothing.
class TrackReader {
public:
    explicit TrackReader(Cursor& cursor)
        : m_cursor(cursor)
    {
    }

    // The list, next after white space, inside `depth` open containers.
    std::optional<QList<PreviewTrackDTO>> list(int depth)
    {
        if (!m_cursor.take('['))
            return std::nullopt;
        QList<PreviewTrackDTO> tracks;
        if (m_cursor.take(']'))
            return tracks;
        do {
            PreviewTrackDTO track;
            // Each record sits one level inside the list; the first record that fails throws away
            // the whole list.
            if (!record(track, depth + 1))
                return std::nullopt;
            tracks.append(std::move(track));
        } while (m_cursor.take(','));
        if (!m_cursor.take(']'))
            return std::nullopt;
        return tracks;
    }

private:
    // One bit per known key, so `seen` catches a key written twice and shows which required keys
    // were present.
    enum Field : unsigned {
        id = 1,
        title = 2,
        artist = 4,
        album = 8,
        duration = 16,
        artwork = 32,
        onDisk = 64,
        meta = 128,
    };
    // album and meta may be missing; without any of the others the record is refused.
    static constexpr unsigned kRequired = id | title | artist | duration | artwork | onDisk;

    bool record(PreviewTrackDTO& track, int depth)
    {
        if (depth >= kMaxJsonNestingDepth)
            return false;
        unsigned seen = 0;
        // Unknown keys map to 0, so they never count as repeats and are skipped by value()'s
        // default branch.
        const bool read = m_cursor.members([&](std::string_view key, bool) {
            const unsigned field = fieldOf(key);
            if (seen & field)
                return false;
            seen |= field;
            return value(track, field, depth + 1);
        });
        return read && (seen & kRequired) == kRequired;
    }

    // The records' fields as this reader knows them: a field added to either
    // record must be read here too, or the rows read here would lack it.
    struct KnownTrackMeta {
        std::optional<QString> format, bitrate, source;
    };
    // These size checks stop the build when a field changes the size of TrackMeta or
    // PreviewTrackDTO, pointing to the reading code here.
    static_assert(sizeof(TrackMeta) == sizeof(KnownTrackMeta));
    struct KnownPreviewTrack {
        QString id, title, artist;
        std::optional<QString> album;
        double durationSec;
        ArtworkRef artwork;
        OnDisk onDisk;
        std::optional<TrackMeta> meta;
    };
    static_assert(sizeof(PreviewTrackDTO) == sizeof(KnownPreviewTrack));

    static unsigned fieldOf(std::string_view key)
    {
        // A linear search over eight keys; a key that matches none gives 0.
        static constexpr std::pair<std::string_view, Field> kKeys[] { { "id", id }, { "title", title },
            { "artist", artist }, { "album", album }, { "durationSec", duration }, { "artwork", artwork },
            { "onDisk", onDisk }, { "meta", meta } };
        for (const auto& [name, field] : kKeys) {
            if (key == name)
                return field;
        }
        return 0;
    }

    bool value(PreviewTrackDTO& track, unsigned field, int depth)
    {
        std::string_view text;
        switch (field) {
        case id:
            if (!m_cursor.string(text))
                return false;
            // id and title are decoded anew each time, while artist, album and the meta texts go
            // through the shared cache.
            track.id = textOf(text);
            return true;
        case title:
            if (!m_cursor.string(text))
                return false;
            track.title = textOf(text);
            return true;
        case artist:
            if (!m_cursor.string(text))
                return false;
            track.artist = m_shared(text);
            return true;
        case album:
            return optionalText(track.album);
        case duration:
            return m_cursor.number(&track.durationSec);
        case artwork:
            return artworkRef(track.artwork, depth);
        case onDisk:
            if (!m_cursor.string(text))
                return false;
            // onDisk must be a string that fromRawValue accepts; any other value refuses the
            // record.
            if (const std::optional<OnDisk> state = fromRawValue<OnDisk>(text)) {
                track.onDisk = *state;
                return true;
            }
            return false;
        case meta:
            return trackMeta(track.meta, depth);
        default:
            return m_cursor.skip(depth);
        }
    }

    bool optionalText(std::optional<QString>& field)
    {
        // null clears the field; otherwise only a string is accepted.
        if (m_cursor.takeNull()) {
            field.reset();
            return true;
        }
        std::string_view text;
        if (!m_cursor.string(text))
            return false;
        field = m_shared(text);
        return true;
    }

    bool artworkRef(ArtworkRef& artwork, int depth)
    {
        if (depth >= kMaxJsonNestingDepth)
            return false;
        // The three known keys may come in any order, each at most once; the kind is applied only
        // after the object has been read, because url or persistentID can come before it.
        std::optional<std::string> kind;
        std::optional<QString> address;
        std::optional<QString> persistentID;
        const bool read = m_cursor.members([&](std::string_view key, bool) {
            std::string_view text;
            if (key == "kind") {
                if (kind || !m_cursor.string(text))
                    return false;
                kind = std::string(text);
            } else if (key == "url") {
                if (address || !m_cursor.string(text))
                    return false;
                address = textOf(text);
            } else if (key == "persistentID") {
                if (persistentID || !m_cursor.string(text))
                    return false;
                persistentID = textOf(text);
            } else {
                return m_cursor.skip(depth + 1);
            }
            return true;
        });
        if (!read || !kind)
            return false;
        // "url" needs a url and "appleMusic" needs a persistentID; "mosaic" is refused so the
        // general decoder reads it; any other kind gives ArtworkRef::none().
        if (*kind == "url") {
            if (!address)
                return false;
            artwork = m_addresses(*address);
        } else if (*kind == "appleMusic") {
            if (!persistentID)
                return false;
            artwork = ArtworkRef::appleMusic(*persistentID);
        } else if (*kind == "mosaic") {
            return false;
        } else {
            artwork = ArtworkRef::none();
        }
        return true;
    }

    bool trackMeta(std::optional<TrackMeta>& meta, int depth)
    {
        if (m_cursor.takeNull()) {
            meta.reset();
            return true;
        }
        if (depth >= kMaxJsonNestingDepth)
            return false;
        TrackMeta facts;
        unsigned seen = 0;
        // Missing format, bitrate or source stay empty in `facts`; unknown keys are skipped one
        // level deeper.
        const bool read = m_cursor.members([&](std::string_view key, bool) {
            std::optional<QString>* field = nullptr;
            unsigned bit = 0;
            if (key == "format") {
                field = &facts.format;
                bit = 1;
            } else if (key == "bitrate") {
                field = &facts.bitrate;
                bit = 2;
            } else if (key == "source") {
                field = &facts.source;
                bit = 4;
            } else {
                return m_cursor.skip(depth + 1);
            }
            // The local bits 1, 2 and 4 catch a repeated key; each value is null or a string.
            if ((seen & bit) || !optionalText(*field))
                return false;
            seen |= bit;
            return true;
        });
        if (!read)
            return false;
        meta = std::move(facts);
        return true;
    }

    Cursor& m_cursor;
    SharedTexts m_shared;
    ArtworkAddressReader m_addresses;
};

} // namespace

// Gives the byte range of the value of the top-level member `key` when it is an object or an
// array, written once without escapes, in a line that is valid throughout. For example
// {"a":1,"b":[2]} with key "b" gives Span {11, 14}.
std::optional<Span> memberSpan(QByteArrayView line, std::string_view key)
{
    Cursor cursor(line);
    if (!cursor.startsLine())
        return std::nullopt;
    std::optional<Span> found;
    const bool read = cursor.members([&](std::string_view name, bool escaped) {
        // Members with other names are still checked in full, one level deep, so a bad line is
        // refused wherever its fault lies.
        if (name != key)
            return cursor.skip(1);
        // Written with escapes, it is left to the library, as is a key written
        // twice.
        if (found || escaped)
            return false;
        const char next = cursor.peek();
        // A scalar value is refused, as only an object or an array gives a span.
        if (next != '{' && next != '[')
            return false;
        const qsizetype begin = cursor.offset();
        if (!cursor.skip(1))
            return false;
        found = Span { begin, cursor.offset() };
        return true;
    });
    // When the key is absent the read succeeds and `found` stays empty, so the result is nullopt
    // too.
    if (!read || !cursor.endsLine())
        return std::nullopt;
    return found;
}

// Reads the list under `member` of the line's top-level object, or, given a `wrapper`, the list
// under that key of the object under `member`.
std::optional<QList<PreviewTrackDTO>> readPreviewTracks(
    QByteArrayView line, std::string_view member, std::optional<std::string_view> wrapper)
{
    Cursor cursor(line);
    if (!cursor.startsLine())
        return std::nullopt;
    TrackReader reader(cursor);
    std::optional<QList<PreviewTrackDTO>> tracks;
    bool memberSeen = false;
    const bool read = cursor.members([&](std::string_view name, bool) {
        if (name != member)
            return cursor.skip(1);
        // `member` written twice refuses the line, so that the first of two copies is never taken
        // where another reader might keep the last.
        if (std::exchange(memberSeen, true))
            return false;
        if (!wrapper) {
            tracks = reader.list(1);
            return tracks.has_value();
        }
        bool listSeen = false;
        return cursor.members([&](std::string_view inner, bool) {
            if (inner != *wrapper)
                return cursor.skip(2);
            if (std::exchange(listSeen, true))
                return false;
            // Two levels deep here: the top-level object and the wrapper object.
            tracks = reader.list(2);
            return tracks.has_value();
        });
    });
    // An absent member (or wrapper) leaves `tracks` empty, which is returned as nullopt even
    // though the line itself is valid.
    if (!read || !cursor.endsLine())
        return std::nullopt;
    return tracks;
}

} // namespace mivo::JsonText
