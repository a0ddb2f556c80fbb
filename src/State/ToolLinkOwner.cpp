#include "State/ToolLinkOwner.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace mivo {

namespace {

std::filesystem::path toolLinkPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Whether `path` names a `mivo` in a Contents/Helpers folder, or in the
// libexec/mivo folder of an installed tree.
bool isHelperPlace(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    if (path.filename() != "mivo")
        return false;
    return (folder.filename() == "Helpers" && folder.parent_path().filename() == "Contents")
        || (folder.filename() == "mivo" && folder.parent_path().filename() == "libexec");
}

} // namespace

ToolLinkOwner ownerOfToolLink(const QString& link, const std::optional<QString>& helper)
{
    namespace fs = std::filesystem;
    const fs::path linkPath = toolLinkPath(link);
    std::error_code error;
    const fs::path destination = fs::read_symlink(linkPath, error);
    if (error)
        return ToolLinkOwner::someoneElse;
    // A relative destination is relative to the link's folder, as the system
    // resolves it.
    const fs::path resolved = destination.is_absolute() ? destination : linkPath.parent_path() / destination;
    if (!fs::exists(resolved, error))
        return ToolLinkOwner::missing;
    if (helper) {
        std::error_code sameError;
        if (QFile::decodeName(QByteArray::fromStdString(destination.native())) == *helper
            || fs::equivalent(resolved, toolLinkPath(*helper), sameError))
            return ToolLinkOwner::helper;
    }
    const fs::path canonical = fs::canonical(resolved, error);
    if (isHelperPlace(resolved.lexically_normal()) || (!error && isHelperPlace(canonical)))
        return ToolLinkOwner::helper;
    return ToolLinkOwner::someoneElse;
}

} // namespace mivo
