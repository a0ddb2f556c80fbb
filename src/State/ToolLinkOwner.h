#pragma once

#include <QString>
#include <optional>

namespace mivo {

// Whose a symbolic link at a tool path is.
enum class ToolLinkOwner { helper, missing, someoneElse };

// Whether a symbolic link at a tool path leads to a copy of this
// application's helper: `destination` (the link's text, resolved against the
// folder of `link` when relative) is `helper`, or the same file, or a `mivo`
// in an application's Contents/Helpers folder or an installed tree's
// libexec/mivo folder, as written or once every link on the way is followed. A link to any other existing file is someone
// else's: it is never run, replaced or removed. A link whose destination is
// missing says nothing about whose it was and counts as ours to replace.
// Anything at `link` that is not a link is someone else's.
ToolLinkOwner ownerOfToolLink(const QString& link, const std::optional<QString>& helper);

} // namespace mivo
