#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>

// One logging category per area; each is named "<application id>.<area>".
// Levels: debug → qCDebug, info → qCInfo, error → qCWarning, fault → qCCritical.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcClient)
Q_DECLARE_LOGGING_CATEGORY(lcHelper)
Q_DECLARE_LOGGING_CATEGORY(lcPreview)
Q_DECLARE_LOGGING_CATEGORY(lcCliInstaller)
Q_DECLARE_LOGGING_CATEGORY(lcAppleMusicAuth)
Q_DECLARE_LOGGING_CATEGORY(lcAppleLocalAccess)
Q_DECLARE_LOGGING_CATEGORY(lcArtwork)

namespace mivo {

// The text with each control character (U+0000–U+001F, U+007F–U+009F) written
// as an escape: "\n", "\r" and "\t" for those three, "\x1B" for the other
// ASCII ones, "\u0085" above. Everything else stays as it is.
QString escapeControlCharacters(QStringView text);

// From now on, the messages of the categories above reach the handler that
// was installed before with their control characters escaped: text the helper
// printed (a line, an error message) can neither recolour nor overwrite the
// terminal that shows the log, nor pass for a line of its own.
void installLogEscaping();

} // namespace mivo
