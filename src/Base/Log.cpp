/*
 * Defines the application's logging categories and a message handler that escapes control
 * characters in their messages. Each category name is a "<app id>.<area>" string built once, and
 * each category refers to its buffer, so the strings live for the whole program.
 * installLogEscaping puts escapingHandler in front of the handler installed before. The handler
 * passes text on to that one, or formats it and writes it to stderr itself when there was none.
 * Messages of other categories pass through unchanged.
 */
#include "Base/Log.h"

#include "BuildConfig.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

// With area "helper" this gives the application id followed by ".helper".
#define MIVO_CATEGORY(area) (mivo::build::kAppId + std::string(".") + area)

namespace {
// The category names must outlive every use, so they are built once.
const std::string kAppName = MIVO_CATEGORY("app");
const std::string kClientName = MIVO_CATEGORY("client");
const std::string kHelperName = MIVO_CATEGORY("helper");
const std::string kPreviewName = MIVO_CATEGORY("preview");
const std::string kCliInstallerName = MIVO_CATEGORY("cli-installer");
const std::string kAppleMusicAuthName = MIVO_CATEGORY("applemusic-auth");
const std::string kAppleLocalAccessName = MIVO_CATEGORY("apple-local-access");
const std::string kArtworkName = MIVO_CATEGORY("artwork");
} // namespace

Q_LOGGING_CATEGORY(lcApp, kAppName.c_str())
Q_LOGGING_CATEGORY(lcClient, kClientName.c_str())
Q_LOGGING_CATEGORY(lcHelper, kHelperName.c_str())
Q_LOGGING_CATEGORY(lcPreview, kPreviewName.c_str())
Q_LOGGING_CATEGORY(lcCliInstaller, kCliInstallerName.c_str())
Q_LOGGING_CATEGORY(lcAppleMusicAuth, kAppleMusicAuthName.c_str())
Q_LOGGING_CATEGORY(lcAppleLocalAccess, kAppleLocalAccessName.c_str())
Q_LOGGING_CATEGORY(lcArtwork, kArtworkName.c_str())

namespace mivo {

namespace {

bool isControl(char16_t c)
{
    // C0 controls, DEL and the C1 range: 0x1B, 0x7F and 0x85 count, 0xA0 does not.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The handler installed before escaping; when null, escapingHandler writes to stderr itself.
QtMessageHandler g_nextHandler = nullptr;

void escapingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const std::string prefix = mivo::build::kAppId + std::string(".");
    // The prefix ends in a dot, so only categories named "<app id>.<something>" are escaped.
    const bool ours = context.category && std::string_view(context.category).starts_with(prefix);
    const bool plain
        = !ours || std::none_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); });
    // Text needing no escape is passed on as the same object, without a copy.
    const QString& shown = plain ? text : escapeControlCharacters(text);
    if (g_nextHandler) {
        g_nextHandler(type, context, shown);
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, shown) + QLatin1Char('\n')), stderr);
}

} // namespace

QString escapeControlCharacters(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!isControl(code)) {
            escaped.append(c);
            continue;
        }
        switch (code) {
        case u'\n':
            escaped.append(QLatin1String("\\n"));
            break;
        case u'\r':
            escaped.append(QLatin1String("\\r"));
            break;
        case u'\t':
            escaped.append(QLatin1String("\\t"));
            break;
        default:
            escaped.append(code < 0x80 ? QLatin1String("\\x")
                        + QString::number(uint(code), 16).rightJustified(2, QLatin1Char('0')).toUpper()
                                       : QLatin1String("\\u")
                        + QString::number(uint(code), 16).rightJustified(4, QLatin1Char('0')).toUpper());
        }
    }
    return escaped;
}

void installLogEscaping()
{
    const QtMessageHandler previous = qInstallMessageHandler(escapingHandler);
    // Installing twice would return escapingHandler itself; forwarding to it would call it again
    // without end, so the first handler stays as the next one.
    if (previous != escapingHandler)
        g_nextHandler = previous;
}

} // namespace mivo
