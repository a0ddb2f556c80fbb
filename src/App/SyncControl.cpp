#include "App/SyncControl.h"

#include "App/HelperSession.h"
#include "Base/Log.h"
#include "State/StoreRequests.h"
#include "State/SyncStore.h"
#include "Transport/Request.h"

#include <QCollator>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <utility>

namespace mivo {

SyncControl::SyncControl(SyncStore& sync, HelperSession& session)
    : m_sync(sync)
    , m_session(session)
{
    connect(&m_sync, &SyncStore::cancelDue, this, [this](const QString& runId) { sendCancel(runId); });
    connect(&m_sync, &SyncStore::phaseChanged, this, [this] { restorePreview(false); });
    // The start event of a run that was cancelled before it was confirmed empties
    // the groups without a change of phase.
    connect(&m_sync, &SyncStore::groupsChanged, this, [this] { restorePreview(false); });
    // A preview asked for while the helper was down is asked for again.
    connect(&m_session, &HelperSession::helperReady, this, [this] { restorePreview(true); });
}

QList<PlaylistDTO> SyncControl::selectedPlaylists() const
{
    const LibraryStore& library = *m_session.library();
    QList<PlaylistDTO> playlists;
    for (const QString& id : library.selection()) {
        std::optional<PlaylistDTO> playlist = library.playlist(id);
        if (playlist && !playlist->isFolder)
            playlists.append(std::move(*playlist));
    }
    // Digits compare by their numeric value ("Set 2" before "Set 10"), letters
    // without regard to case. Equal names fall back to the id, so that the same
    // selection always gives the same order. The C locale has no collation of its
    // own (names would compare by code point, digits one by one): English rules
    // stand in for it.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(playlists.begin(), playlists.end(), [&collator](const PlaylistDTO& a, const PlaylistDTO& b) {
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    return playlists;
}

void SyncControl::selectionChanged()
{
    PreviewStore* preview = m_session.preview();
    if (!m_session.library() || !preview)
        return;
    if (m_sync.isRunning()) {
        preview->clear();
        return;
    }
    if (!m_sync.groups().isEmpty())
        m_sync.clearResults();
    preview->update(selectedPlaylists());
}

void SyncControl::startSync()
{
    if (!m_session.library())
        return;
    if (PreviewStore* preview = m_session.preview())
        preview->clear();
    // A start made while an earlier one still waits began from where that one did.
    if (!m_startPending || m_sync.phase() != SyncPhase::preparing)
        m_phaseBeforeStart = m_sync.phase();
    m_startPending = true;
    m_sync.markPreparing();
    runStart(++m_startGeneration);
}

QCoro::Task<void> SyncControl::runStart(quint64 attempt)
{
    const QPointer<SyncControl> self(this);
    bool started = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> request = m_session.library()->startSync(std::nullopt);
        started = co_await std::move(request);
    } catch (const std::exception& error) {
        failure = StoreRequests::errorText(error);
    }
    // A newer start has taken over: it writes the outcome.
    if (!self || attempt != self->m_startGeneration)
        co_return;
    m_startPending = false;
    if (started)
        co_return;
    // The helper confirmed this start with its run's start event (markPreparing
    // forgot the earlier run's id): the run is under way, or was cancelled, and
    // its own events tell how it goes. A reply that failed after that (timed
    // out, say) says nothing the user needs.
    if (failure && m_sync.runId()) {
        qCInfo(lcApp, "startSync failed after its run started: %s", qUtf8Printable(*failure));
        co_return;
    }
    const auto outcome = failure ? SyncStore::StartOutcome::failed : SyncStore::StartOutcome::declined;
    if (failure) {
        // Withdrawn again when the helper still starts the run (a late start event).
        m_sync.showStartFailure(*failure);
    } else {
        m_sync.setBanner(SyncBanner {
            SyncBanner::Kind::info, QStringLiteral("Select one or more playlists first."), std::nullopt });
    }
    // No run began: the phase returns to what it was, and the preview that the start
    // cleared comes back, unless the user or the helper has moved on meanwhile.
    m_sync.abandonStart(m_phaseBeforeStart, outcome);
    restorePreview(false);
}

void SyncControl::restorePreview(bool retryFailed)
{
    PreviewStore* preview = m_session.preview();
    // While a run is live, or while its groups are shown, the preview stays away.
    if (!m_session.library() || !preview || m_sync.isRunning() || !m_sync.groups().isEmpty())
        return;
    if (retryFailed && preview->failedCount() > 0)
        preview->clear();
    // The same selection already shown (or on its way) is left alone.
    preview->update(selectedPlaylists());
}

void SyncControl::retryTrack(const QString& trackId)
{
    Q_UNUSED(trackId);
    if (!canRetry()) {
        qCDebug(lcApp, "retry ignored: a sync is running");
        return;
    }
    startSync();
}

bool SyncControl::canRetry() const
{
    return m_session.library() && !m_sync.isRunning();
}

void SyncControl::cancelSync()
{
    if (!m_session.client())
        return;
    m_sync.markCancelled();
    // A start the helper has not confirmed yet is cancelled once its run id arrives.
    if (!m_sync.isCancelPending())
        sendCancel(m_sync.runId());
}

QCoro::Task<void> SyncControl::sendCancel(std::optional<QString> runId)
{
    try {
        QCoro::Task<void> sent = m_session.requireClient().notify(Request::cancelSync(std::move(runId)));
        co_await std::move(sent);
    } catch (const std::exception& error) {
        qCDebug(lcApp, "cancelSync not sent: %s", error.what());
    }
}

void SyncControl::submitReview(const QString& trackId, const ReviewDecision& decision)
{
    if (!m_session.client())
        return;
    // One decision per track and run: a track whose decision is on its way waits for
    // the helper to move it on.
    if (m_sync.trackState(trackId).isDecisionSent()) {
        qCDebug(lcApp, "review of %s already decided in this run", qUtf8Printable(trackId));
        return;
    }
    // A waiting row leaves the review queue now, before the helper answers.
    m_sync.markDecisionSent(trackId);
    sendReview(trackId, decision);
}

QCoro::Task<void> SyncControl::sendReview(QString trackId, ReviewDecision decision)
{
    try {
        QCoro::Task<void> sent = m_session.requireClient().notify(
            Request::reviewDecision(m_sync.reviewRunId(), trackId, decision));
        co_await std::move(sent);
    } catch (const std::exception& error) {
        qCDebug(lcApp, "reviewDecision not sent: %s", error.what());
    }
}

void SyncControl::skipTrack(const QString& trackId)
{
    if (!canSkip(trackId)) {
        qCDebug(lcApp, "skip ignored: %s is not a track of a live run", qUtf8Printable(trackId));
        return;
    }
    submitReview(trackId, ReviewDecision::skip());
}

bool SyncControl::canSkip(const QString& trackId) const
{
    if (!m_session.client() || !m_sync.runId() || !m_sync.holdsTrack(trackId))
        return false;
    const SyncPhase phase = m_sync.phase();
    if (phase == SyncPhase::running || phase == SyncPhase::finishing)
        return !m_sync.trackState(trackId).isDecisionSent();
    // A run that ended normally still takes the decisions it asked for.
    return phase == SyncPhase::done && m_sync.trackState(trackId).isAwaitingReview();
}

} // namespace mivo
