#pragma once

#include "State/SyncPhase.h"
#include "Transport/PlaylistRecords.h"
#include "Transport/SyncRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace mivo {

class HelperSession;
class SyncStore;

// The user's control of a sync: the preview of the selected playlists, the
// start of a run with its outcome when the helper declines or fails it, the
// cancel, and the decisions and skips sent for the tracks of the live run. The
// run itself is the sync store's; this part tells the helper and settles a
// start that came to nothing.
class SyncControl : public QObject {
    Q_OBJECT

public:
    SyncControl(SyncStore& sync, HelperSession& session);

    // The sidebar's selection changed: previews the selected playlists, sorted by
    // name; while a sync runs it only clears the preview, and after a run it first
    // clears the run's results.
    void selectionChanged();
    // Starts a sync of the selected playlists. A start that is declined (nothing
    // selected) or fails shows a banner and returns to the phase held before.
    void startSync();
    // Runs the sync of the current selection again, unless a run is live.
    void retryTrack(const QString& trackId);
    bool canRetry() const;
    // Marks the run cancelled at once and tells the helper; a run not confirmed yet
    // is stopped as soon as its id arrives.
    void cancelSync();
    // Tells the helper the user's decision for a track awaiting review, once per
    // track and run; the track leaves the review queue at once.
    void submitReview(const QString& trackId, const ReviewDecision& decision);
    // Skips a track of the live run; any other track has no run to be skipped in.
    void skipTrack(const QString& trackId);
    bool canSkip(const QString& trackId) const;
    // A start cleared the preview; when the run is over (or never began) without a
    // playlist of it reported, the detail would show nothing: the selection's
    // preview comes back. With `retryFailed`, playlists whose tracks could not be
    // fetched are asked for again.
    void restorePreview(bool retryFailed);

private:
    // The selected playlists that are not folders, each id resolved to its first
    // playlist, sorted by name as the user's locale orders names.
    QList<PlaylistDTO> selectedPlaylists() const;
    QCoro::Task<void> runStart(quint64 attempt);
    QCoro::Task<void> sendCancel(std::optional<QString> runId);
    QCoro::Task<void> sendReview(QString trackId, ReviewDecision decision);

    SyncStore& m_sync;
    HelperSession& m_session;
    // Counts starts of a sync: only the newest one writes its outcome.
    quint64 m_startGeneration = 0;
    // Whether a start waits for its answer, and the phase before the first of the
    // starts waiting: a start that comes to nothing goes back to that phase.
    bool m_startPending = false;
    SyncPhase m_phaseBeforeStart = SyncPhase::idle;
};

} // namespace mivo
