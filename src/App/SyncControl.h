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

    // The user's actions on the sync, as AppModel offers them (see there).
    void selectionChanged();
    void startSync();
    void retryTrack(const QString& trackId);
    bool canRetry() const;
    void cancelSync();
    void submitReview(const QString& trackId, const ReviewDecision& decision);
    void skipTrack(const QString& trackId);
    bool canSkip(const QString& trackId) const;

private:
    // A start cleared the preview; when the run is over (or never began) without a
    // playlist of it reported, the detail would show nothing: the selection's
    // preview comes back. With `retryFailed`, playlists whose tracks could not be
    // fetched are asked for again.
    void restorePreview(bool retryFailed);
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
