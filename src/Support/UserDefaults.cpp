#include "Support/UserDefaults.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mivo {

UserDefaults& UserDefaults::standard()
{
    static QSettingsUserDefaults defaults;
    return defaults;
}

bool UserDefaults::boolValue(const QString& key, bool fallback) const
{
    const std::optional<QVariant> stored = value(key);
    if (!stored)
        return fallback;
    if (stored->typeId() == QMetaType::Bool)
        return stored->toBool();
    // Text files keep booleans as words; anything but a clear yes or no is the default.
    const QString text = stored->toString().trimmed().toLower();
    if (text == u"true" || text == u"1" || text == u"yes")
        return true;
    if (text == u"false" || text == u"0" || text == u"no")
        return false;
    return fallback;
}

bool UserDefaults::didOnboard() const
{
    return boolValue(QString::fromLatin1(kDidOnboard), false);
}

void UserDefaults::setDidOnboard(bool value)
{
    if (didOnboard() == value)
        return;
    setValue(QString::fromLatin1(kDidOnboard), value);
    emit didOnboardChanged();
}

bool UserDefaults::reduceGlassEffects() const
{
    return boolValue(QString::fromLatin1(kReduceGlassEffects), false);
}

void UserDefaults::setReduceGlassEffects(bool value)
{
    if (reduceGlassEffects() == value)
        return;
    setValue(QString::fromLatin1(kReduceGlassEffects), value);
    emit reduceGlassEffectsChanged();
}

AppAppearance UserDefaults::appAppearance() const
{
    const std::optional<QVariant> stored = value(QString::fromLatin1(kAppAppearance));
    if (!stored)
        return AppAppearance::system;
    return fromRawString<AppAppearance>(stored->toString()).value_or(AppAppearance::system);
}

void UserDefaults::setAppAppearance(AppAppearance value)
{
    if (appAppearance() == value)
        return;
    setValue(QString::fromLatin1(kAppAppearance), rawString(value));
    emit appAppearanceChanged();
}

void UserDefaults::setStorageProblem(std::optional<QString> problem)
{
    if (m_storageProblem == problem)
        return;
    m_storageProblem = std::move(problem);
    emit storageProblemChanged();
}

QByteArray UserDefaults::bytesValue(const QString& key) const
{
    const std::optional<QVariant> stored = value(key);
    return stored && stored->typeId() == QMetaType::QByteArray ? stored->toByteArray() : QByteArray();
}

void UserDefaults::setBytesValue(const QString& key, const QByteArray& value)
{
    if (bytesValue(key) != value)
        setValue(key, value);
}

QByteArray UserDefaults::mainWindowGeometry() const
{
    return bytesValue(QString::fromLatin1(kMainWindowGeometry));
}

void UserDefaults::setMainWindowGeometry(const QByteArray& value)
{
    setBytesValue(QString::fromLatin1(kMainWindowGeometry), value);
}

QByteArray UserDefaults::mainWindowSplitter() const
{
    return bytesValue(QString::fromLatin1(kMainWindowSplitter));
}

void UserDefaults::setMainWindowSplitter(const QByteArray& value)
{
    setBytesValue(QString::fromLatin1(kMainWindowSplitter), value);
}

namespace {

// What writing `size` bytes into a file in `folder` runs into: none when they
// can be written. A probe of its own, removed again: the settings do not tell
// of a write that ran out of room, and leave the file cut short.
std::optional<QString> probeWrite(const QString& folder, qint64 size)
{
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".mivo-write-probe")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray block(size, '\n');
    int error = 0;
    // A write cut short is followed by one that says why.
    for (qsizetype written = 0; written < block.size() && error == 0;) {
        const ssize_t count = ::write(fd, block.constData() + written, size_t(block.size() - written));
        if (count > 0)
            written += count;
        else if (count == 0)
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    ::close(fd);
    ::unlink(probe.constData());
    if (error == 0)
        return std::nullopt;
    if (error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("mivo::QSettingsUserDefaults", "the disk is full");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QSettingsUserDefaults::QSettingsUserDefaults(QObject* parent)
    : UserDefaults(parent)
    , m_settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(build::kPreferencesDomain),
          QStringLiteral("mivo"))
{
    noteReadFailure();
}

QSettingsUserDefaults::QSettingsUserDefaults(const QString& iniFilePath, QObject* parent)
    : UserDefaults(parent)
    , m_settings(iniFilePath, QSettings::IniFormat)
{
    noteReadFailure();
}

void QSettingsUserDefaults::noteReadFailure()
{
    // The file is read as it is opened: what kept it from being read is said now.
    if (m_settings.status() == QSettings::NoError)
        return;
    const QString failure = writeFailure().value_or(
        tr("%1 could not be opened").arg(QDir::toNativeSeparators(m_settings.fileName())));
    setStorageProblem(
        tr("Preferences could not be read: %1. Choices made now hold only until mivo quits.").arg(failure));
}

std::optional<QString> QSettingsUserDefaults::writeFailure() const
{
    const QFileInfo file(m_settings.fileName());
    if (file.isDir())
        return tr("%1 is a folder, not a file").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    // The nearest folder that exists is where the file, or the folders on the
    // way to it, would be made.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    if (!folder.isDir())
        return tr("%1 is not a folder").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    const QByteArray folderName = QFile::encodeName(folder.absoluteFilePath());
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return tr("the folder %1 is read-only").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.exists() && ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0)
        return tr("the file %1 is read-only").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    // Room for the file as it is and what a few more choices add.
    return probeWrite(folder.absoluteFilePath(), file.size() + 4096);
}

std::optional<QVariant> QSettingsUserDefaults::value(const QString& key) const
{
    if (const auto unsaved = m_unsaved.constFind(key); unsaved != m_unsaved.cend())
        return *unsaved;
    if (!m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key);
}

void QSettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    // Held here until the file can take it: the settings would write it out
    // sooner or later, and over a full disk that leaves the file cut short.
    m_unsaved.insert(key, value);
    std::optional<QString> failure = writeFailure();
    if (!failure) {
        for (auto unsaved = m_unsaved.cbegin(); unsaved != m_unsaved.cend(); ++unsaved)
            m_settings.setValue(unsaved.key(), unsaved.value());
        m_unsaved.clear();
        // Written through at once: a crash must not lose a choice the user made.
        m_settings.sync();
        // The settings keep their first error for good: what stands in the
        // way now is looked at afresh, so that a write after the cause went
        // away clears the problem.
        if (m_settings.status() != QSettings::NoError)
            failure = writeFailure();
    }
    setStorageProblem(failure
            ? std::optional(tr("Preferences could not be stored: %1. Choices made now hold only until "
                               "mivo quits.")
                                .arg(*failure))
            : std::nullopt);
}

} // namespace mivo
