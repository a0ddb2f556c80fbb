/*
 * Works out where the application's files lie, whether it runs from a bundle folder or from an
 * installed prefix. Every path is made absolute and cleaned when a Bundle is built, so later joins
 * work on a normal base. forExecutable picks the bundle root from the executable's location,
 * executableFolder anchors helper lookups, and resourcePath tries the bundle's Resources folder
 * before the installed tree beside the executable.
 */
#include "Base/Bundle.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mivo {

namespace {

const QString kAppSuffix = QStringLiteral(".app");

// Only the last path component's name is checked; whether the folder exists is not.
bool isBundleFolder(const QString& path)
{
    return QFileInfo(path).fileName().endsWith(kAppSuffix);
}

} // namespace

Bundle::Bundle(const QString& bundlePath)
    : m_bundlePath(QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath()))
{
    if (isBundleFolder(m_bundlePath)) {
        // For "/Apps/mivo.app" the name is "mivo" and the candidate
        // "/Apps/mivo.app/Contents/MacOS/mivo"; completeBaseName drops only the last suffix, so
        // "my.tool.app" gives "my.tool".
        const QString name = QFileInfo(m_bundlePath).completeBaseName();
        const QString candidate = m_bundlePath + QStringLiteral("/Contents/MacOS/") + name;
        if (QFileInfo(candidate).isFile())
            m_mainExecutablePath = candidate;
    }
}

Bundle::Bundle(const QString& bundlePath, std::optional<QString> mainExecutablePath)
    : m_bundlePath(QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath()))
{
    if (mainExecutablePath)
        m_mainExecutablePath = QDir::cleanPath(QFileInfo(*mainExecutablePath).absoluteFilePath());
}

Bundle Bundle::main()
{
    return forExecutable(QCoreApplication::applicationFilePath());
}

Bundle Bundle::forExecutable(const QString& executablePath)
{
    const QString executable = QDir::cleanPath(QFileInfo(executablePath).absoluteFilePath());
    const QDir folder = QFileInfo(executable).absoluteDir();
    const QString folderPath = QDir::cleanPath(folder.absolutePath());
    // "/Apps/mivo.app/Contents/MacOS/mivo" goes two levels up to "/Apps/mivo.app", a bundle;
    // "/usr/bin/mivo" makes "/usr/bin" itself the bundle path.
    if (folderPath.endsWith(QStringLiteral("/Contents/MacOS"))) {
        const QString bundlePath = QDir::cleanPath(folderPath + QStringLiteral("/../.."));
        if (isBundleFolder(bundlePath))
            return Bundle(bundlePath, executable);
    }
    return Bundle(folderPath, executable);
}

std::optional<QString> Bundle::executableFolder() const
{
    if (m_mainExecutablePath)
        return QFileInfo(*m_mainExecutablePath).absolutePath();
    if (isBundleFolder(m_bundlePath))
        return m_bundlePath + QStringLiteral("/Contents/MacOS");
    return std::nullopt;
}

std::optional<QString> Bundle::resourcePath(const QString& relativePath) const
{
    if (relativePath.isEmpty())
        return std::nullopt;
    const QString path
        = QDir::cleanPath(m_bundlePath + QStringLiteral("/Contents/Resources/") + relativePath);
    if (QFileInfo(path).isFile())
        return path;
    // The installed fallback joins the executable's folder, the build's resources path and
    // `relativePath`.
    if (const std::optional<QString> folder = executableFolder()) {
        const QString installed = QDir::cleanPath(
            *folder + u'/' + QString::fromUtf8(build::kInstalledResources) + u'/' + relativePath);
        if (QFileInfo(installed).isFile())
            return installed;
    }
    return std::nullopt;
}

std::optional<QString> Bundle::auxiliaryExecutablePath(const QString& name) const
{
    const std::optional<QString> folder = executableFolder();
    if (!folder || name.isEmpty())
        return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + name;
    // Any existing entry counts here, a folder too, unlike resourcePath, which wants a file.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

} // namespace mivo
