/*
 * Finds out what sits at the `mivo` command paths and publishes it as Qt properties. detect() runs
 * inspect() to classify the first occupied path and inspectKept() to list the paths holding
 * someone else's file. It then starts a version question only for a link to this application's
 * helper, and a generation counter drops answers from superseded detections. beginWork() and
 * endWork() bracket an install or uninstall. Each setter emits only on a real change, and a change
 * of state or kept paths clears the last note.
 */
#include "State/CLIToolStore.h"

#include "Base/Bundle.h"
#include "State/ToolLinkOwner.h"
#include "Transport/HelperError.h"
#include "Transport/HelperLocator.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <filesystem>
#include <system_error>

namespace mivo {

namespace {

std::filesystem::path toFileSystemPath(const QString& path)
{
    // Goes through Qt's file-name encoding so that a name with non-ASCII characters reaches the
    // file system as the same bytes QFile would use.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const std::filesystem::path& path)
{
    // The reverse of toFileSystemPath, so a link's destination text can be compared with a QString
    // path.
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Whether there is anything at `path`, a link itself included, whether its
// destination exists or not.
bool entryExists(const std::filesystem::path& path)
{
    // symlink_status does not follow the link, so a dangling link still counts as present; an
    // error, such as an unsearchable folder, counts as nothing there.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found
        && !error;
}

} // namespace

CLIToolStore::Context CLIToolStore::Context::system()
{
    Context context;
    // Order matters: inspect() takes the first occupied path, and the fallback search looks only
    // at paths after it.
    context.toolPaths
        = { QStringLiteral("/usr/local/bin/mivo"), QDir::homePath() + QStringLiteral("/.local/bin/mivo") };
    // Located afresh on each call; a HelperError becomes nothing, so no destination can match the
    // helper's path.
    context.preferredTarget = []() -> std::optional<QString> {
        try {
            return HelperLocator::locate(Bundle::main(), HelperLocator::processEnvironment());
        } catch (const HelperError&) {
            return std::nullopt;
        }
    };
    return context;
}

CLIToolStore::CLIToolStore(QObject* parent)
    : CLIToolStore(Context::system(), parent)
{
}

CLIToolStore::CLIToolStore(Context context, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
{
}

std::optional<QString> CLIToolStore::preferredTarget() const
{
    // A context without this function gives nothing instead of throwing std::bad_function_call.
    return m_context.preferredTarget ? m_context.preferredTarget() : std::nullopt;
}

void CLIToolStore::detect()
{
    QString inspected;
    setState(inspect(inspected));
    const QStringList kept = inspectKept();
    if (m_keptPaths != kept) {
        m_keptPaths = kept;
        // What the last operation said is about the files it found.
        setLastNote(std::nullopt);
        emit keptPathsChanged();
    }
    // Bumped on every detection, even one that asks no version, so an answer still pending from an
    // earlier detection is dropped.
    const quint64 generation = ++m_detection;
    // Only a link to this application's helper is run: a file of someone
    // else's, or a link to another program, could do anything.
    std::optional<QString> ours;
    if (std::holds_alternative<State::InstalledSymlink>(m_state.value))
        ours = inspected;
    else if (const auto* fallback = std::get_if<State::FallbackInstalled>(&m_state.value))
        ours = fallback->path;
    if (!ours || !m_context.readVersion) {
        setDetectedVersion(std::nullopt);
        return;
    }
    // Not awaited: detect() returns while the question runs, and the answer arrives later through
    // setDetectedVersion.
    readVersion(*ours, generation);
}

bool CLIToolStore::beginWork()
{
    if (m_busy)
        return false;
    m_busy = true;
    // The previous operation's note goes before isBusyChanged, so no window shows an old note
    // while busy.
    setLastNote(std::nullopt);
    emit isBusyChanged();
    return true;
}

void CLIToolStore::endWork(std::optional<Note> note)
{
    // The note speaks of the state this detection finds.
    detect();
    // Set after detect(), whose state or kept-path changes would otherwise clear this note at
    // once.
    setLastNote(std::move(note));
    // An endWork() without a matching beginWork() still detects and sets the note, but emits no
    // busy change.
    if (!m_busy)
        return;
    m_busy = false;
    emit isBusyChanged();
}

QCoro::Task<void> CLIToolStore::readVersion(QString path, quint64 generation)
{
    // The store may be destroyed while the question runs; the guard turns that into a no-op.
    const QPointer<CLIToolStore> self(this);
    QCoro::Task<std::optional<QString>> asked = m_context.readVersion(path);
    std::optional<QString> version = co_await std::move(asked);
    if (self && self->m_detection == generation)
        self->setDetectedVersion(std::move(version));
}

CLIToolStore::State CLIToolStore::inspect(QString& inspected) const
{
    std::optional<std::filesystem::path> found;
    QString foundText;
    // Counts the paths before the found one; with the system paths, a file at /usr/local/bin/mivo
    // leaves 0, so only ~/.local/bin/mivo is searched for a fallback link.
    qsizetype foundIndex = 0;
    for (const QString& candidate : m_context.toolPaths) {
        const std::filesystem::path path = toFileSystemPath(candidate);
        if (entryExists(path)) {
            found = path;
            foundText = candidate;
            inspected = candidate;
            break;
        }
        ++foundIndex;
    }
    if (!found)
        return State::notInstalled();

    const std::optional<QString> helper = preferredTarget();
    std::error_code error;
    // Fails on anything that is not a link, so a plain file skips the switch and goes to the
    // fallback search.
    const std::filesystem::path destination = std::filesystem::read_symlink(*found, error);
    if (!error) {
        const QString destinationText = fromPath(destination);
        switch (ownerOfToolLink(foundText, helper)) {
        case ToolLinkOwner::helper:
            // The comparison is of the link's text as written, with no path normalisation; any
            // other destination that ownerOfToolLink gives to the helper is stale.
            if (helper && *helper == destinationText)
                return State::installedSymlink(destinationText);
            return State::installedSymlinkStale();
        case ToolLinkOwner::missing:
            return State::dangling();
        case ToolLinkOwner::someoneElse:
            // A link to another program is someone else's, like a file.
            break;
        }
    }

    // The installer keeps someone else's file and links the helper at a
    // later path instead.
    for (const QString& later : m_context.toolPaths.mid(foundIndex + 1)) {
        std::error_code laterError;
        const std::filesystem::path laterDestination
            = std::filesystem::read_symlink(toFileSystemPath(later), laterError);
        // Only a later link whose text equals the helper's path counts; another link or file there
        // is passed over.
        if (!laterError && helper && *helper == fromPath(laterDestination))
            return State::fallbackInstalled(later);
    }
    // No version is filled in: a foreign file is never run.
    return State::foreignCopy(foundText);
}

QStringList CLIToolStore::inspectKept() const
{
    const std::optional<QString> helper = preferredTarget();
    QStringList kept;
    // Unlike inspect(), every path is checked, not just the first occupied one.
    for (const QString& candidate : m_context.toolPaths) {
        // Anything that is not a link counts as someone else's too.
        if (entryExists(toFileSystemPath(candidate))
            && ownerOfToolLink(candidate, helper) == ToolLinkOwner::someoneElse)
            kept.append(candidate);
    }
    return kept;
}

void CLIToolStore::setState(State state)
{
    // Compares the variant's alternative and its fields, so the same state found again emits
    // nothing and keeps the note.
    if (m_state == state)
        return;
    m_state = std::move(state);
    // What the last operation said is about the state it left.
    setLastNote(std::nullopt);
    emit stateChanged();
}

void CLIToolStore::setDetectedVersion(std::optional<QString> version)
{
    if (m_detectedVersion == version)
        return;
    m_detectedVersion = std::move(version);
    emit detectedVersionChanged();
}

void CLIToolStore::setLastNote(std::optional<Note> note)
{
    if (m_lastNote == note)
        return;
    m_lastNote = std::move(note);
    emit lastNoteChanged();
}

} // namespace mivo
