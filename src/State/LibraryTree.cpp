/*
 * Answers the sidebar's questions over one fixed list of playlists. The constructor builds, once,
 * a parent-id → children index, the list of roots and each id's first index. The row and leaf
 * walks then follow that index depth-first instead of scanning the list. Every walk skips later
 * duplicates of an id through isShown and carries a visited set, so a playlist shows at most once
 * per walk and folder loops end. Filter::parse is separate from the tree: it only splits the
 * filter text into a source scope and a query.
 */
#include "State/LibraryTree.h"

#include "Transport/Vocabulary.h"

namespace mivo {

namespace {

// Compared against lower-cased text, so "Apple:" and "APPLE:" pick the same scope.
const QString kApplePrefix = QStringLiteral("apple:");
const QString kSpotifyPrefix = QStringLiteral("spotify:");

// Spaces and tabs off both ends; line breaks stay.
QString trimmedOfBlanks(const QString& text)
{
    // Example: " \tmix\n " gives "mix\n": the trailing space goes, but the walk from the end stops
    // at the line break.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The form names and queries are compared in: composed, in the locale's lower
// case. Lower case can decompose (a capital dotted I outside Turkish), so it is
// composed again.
QString matchKey(const QString& text, const QLocale& locale)
{
    return locale.toLower(text.normalized(QString::NormalizationForm_C))
        .normalized(QString::NormalizationForm_C);
}

} // namespace

LibraryTree::Filter LibraryTree::Filter::parse(const QString& text)
{
    Filter filter;
    // "SPOTIFY:rock" gives the spotify scope, because the prefix test runs on the lower-cased
    // text.
    const QString lower = text.toLower();
    if (lower.startsWith(kApplePrefix))
        filter.scope = PlaylistSourceId::apple;
    else if (lower.startsWith(kSpotifyPrefix))
        filter.scope = PlaylistSourceId::spotify;

    // The prefix is removed from the unlowered text by its length, so the query keeps its case:
    // "Spotify: Rock " becomes "Rock".
    QString rest = text;
    if (rest.toLower().startsWith(kApplePrefix))
        rest.remove(0, kApplePrefix.size());
    if (rest.toLower().startsWith(kSpotifyPrefix))
        rest.remove(0, kSpotifyPrefix.size());
    filter.query = trimmedOfBlanks(rest);
    return filter;
}

LibraryTree::LibraryTree(QList<PlaylistDTO> playlists)
    : m_playlists(std::move(playlists))
{
    // A playlist whose parentId names no playlist is neither a root nor reached from one, so it
    // appears in no section.
    m_firstIndex.reserve(m_playlists.size());
    for (qsizetype i = 0; i < m_playlists.size(); ++i) {
        const PlaylistDTO& p = m_playlists[i];
        if (p.parentId)
            m_children[*p.parentId].append(i);
        else
            m_roots.append(i);
    }
    // An id's first playlist is the one the tree shows.
    for (qsizetype i = m_playlists.size() - 1; i >= 0; --i)
        m_firstIndex[m_playlists[i].id] = i;
}

const PlaylistDTO* LibraryTree::playlist(const QString& id) const
{
    const auto found = m_firstIndex.constFind(id);
    // Points into this tree's own list, so it lives as long as the tree does.
    return found == m_firstIndex.cend() ? nullptr : &m_playlists[*found];
}

bool LibraryTree::isShown(qsizetype index) const
{
    // The default of -1 never equals an index, so only the first playlist of each id counts as
    // shown.
    return m_firstIndex.value(m_playlists[index].id, -1) == index;
}

QList<PlaylistSourceId> LibraryTree::sources() const
{
    QList<PlaylistSourceId> result;
    // Each source is added at most once, in the order allCases gives.
    for (const PlaylistSourceId source : allCases<PlaylistSourceId>()) {
        for (const PlaylistDTO& p : m_playlists) {
            if (p.source == source) {
                result.append(source);
                break;
            }
        }
    }
    return result;
}

qsizetype LibraryTree::playlistCount(PlaylistSourceId source) const
{
    qsizetype count = 0;
    // The bool adds 0 or 1.
    for (const PlaylistDTO& p : m_playlists)
        count += p.source == source && !p.isFolder;
    return count;
}

QList<LibraryTree::Row> LibraryTree::visibleRows(
    PlaylistSourceId source, const QString& query, const QSet<QString>& expanded) const
{
    QList<Row> rows;
    QSet<QString> visited;
    // The match key of the query is built once per call, not once per row.
    const QLocale locale;
    const QString key = matchKey(query, locale);
    // Only the roots are checked for the source; children are walked whatever their own source.
    for (const qsizetype root : m_roots) {
        if (m_playlists[root].source != source)
            continue;
        if (query.isEmpty())
            appendRows(root, 0, expanded, visited, rows);
        else
            appendMatches(root, 0, key, locale, visited, rows);
    }
    return rows;
}

void LibraryTree::appendRows(
    qsizetype index, int depth, const QSet<QString>& expanded, QSet<QString>& visited, QList<Row>& rows) const
{
    const PlaylistDTO& p = m_playlists[index];
    // Visited spans the whole section, so a playlist reached through two folders shows only under
    // the first one.
    if (!isShown(index) || visited.contains(p.id))
        return;
    visited.insert(p.id);
    rows.append({ index, depth });
    // A closed folder still gets its own row; only its children are left out.
    if (!p.isFolder || !expanded.contains(p.id))
        return;
    for (const qsizetype child : m_children.value(p.id))
        appendRows(child, depth + 1, expanded, visited, rows);
}

bool LibraryTree::appendMatches(qsizetype index, int depth, const QString& key, const QLocale& locale,
    QSet<QString>& visited, QList<Row>& rows) const
{
    const PlaylistDTO& p = m_playlists[index];
    if (!isShown(index) || visited.contains(p.id))
        return false;
    visited.insert(p.id);
    const bool nameMatches = matchKey(p.name, locale).contains(key);
    if (!p.isFolder) {
        if (nameMatches)
            rows.append({ index, depth });
        return nameMatches;
    }
    // The folder's row goes before its children's, which decide whether it shows.
    const qsizetype at = rows.size();
    rows.append({ index, depth });
    bool anyChild = false;
    for (const qsizetype child : m_children.value(p.id))
        anyChild |= appendMatches(child, depth + 1, key, locale, visited, rows);
    if (nameMatches || anyChild)
        return true;
    rows.remove(at, rows.size() - at);
    return false;
}

QStringList LibraryTree::descendantLeafIds(const QString& id) const
{
    QStringList leaves;
    // Seeding visited with the folder itself stops a folder that lists itself, or a loop back to
    // it.
    QSet<QString> visited { id };
    appendLeaves(id, visited, leaves);
    return leaves;
}

void LibraryTree::appendLeaves(const QString& id, QSet<QString>& visited, QStringList& leaves) const
{
    for (const qsizetype child : m_children.value(id)) {
        const PlaylistDTO& p = m_playlists[child];
        if (!isShown(child) || visited.contains(p.id))
            continue;
        visited.insert(p.id);
        if (p.isFolder)
            appendLeaves(p.id, visited, leaves);
        else
            leaves.append(p.id);
    }
}

QSet<QString> LibraryTree::expandFolders(const QSet<QString>& selection) const
{
    QSet<QString> result;
    result.reserve(selection.size());
    for (const QString& id : selection) {
        const PlaylistDTO* p = playlist(id);
        // A folder with no leaves adds nothing, so selecting an empty folder alone yields an empty
        // set.
        if (!p || !p->isFolder) {
            result.insert(id);
            continue;
        }
        const QStringList leaves = descendantLeafIds(id);
        for (const QString& leaf : leaves)
            result.insert(leaf);
    }
    return result;
}

QSet<QString> LibraryTree::selectedFolders(const QSet<QString>& selection) const
{
    QSet<QString> folders;
    for (const QString& id : selection) {
        const PlaylistDTO* p = playlist(id);
        // Ids that name no playlist are not counted as folders.
        if (p && p->isFolder)
            folders.insert(id);
    }
    return folders;
}

} // namespace mivo
