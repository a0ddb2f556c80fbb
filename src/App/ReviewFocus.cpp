#include "App/ReviewFocus.h"

#include "App/SyncControl.h"
#include "State/ReviewOffer.h"
#include "State/SyncStore.h"
#include "State/TrackModel.h"

#include <utility>

namespace mivo {

ReviewFocus::ReviewFocus(SyncStore& sync, SyncControl& control)
    : m_sync(sync)
    , m_control(control)
{
    // A run that died has nothing left to review.
    connect(&m_sync, &SyncStore::runStopped, this, [this] {
        setInspectorPresented(false);
        setFocusedTrackId(std::nullopt);
    });
}

void ReviewFocus::focus(const QString& trackId)
{
    setFocusedTrackId(trackId);
    setInspectorPresented(true);
}

std::shared_ptr<TrackModel> ReviewFocus::resolved() const
{
    // Only rows still waiting are in the queue: a run that died has none, and a
    // track whose decision was sent has left it.
    if (!m_focusedTrackId)
        return nullptr;
    for (const auto& track : m_sync.reviewQueue()) {
        if (track->id() == *m_focusedTrackId)
            return track;
    }
    return nullptr;
}

bool ReviewFocus::decide(const ReviewDecision& decision)
{
    const std::shared_ptr<TrackModel> track = resolved();
    if (!track)
        return false;
    const auto* waiting = std::get_if<TrackState::AwaitingReview>(&track->state().value);
    const std::optional<ReviewDecision> offered
        = ReviewOffer::validated(waiting ? waiting->candidates : QList<CandidateDTO>(), decision);
    if (!offered)
        return false;
    m_control.submitReview(track->id(), *offered);
    // The helper has not moved the decided track on yet: it is still in the queue.
    // The focus goes to the earliest track still waiting, not to the next one.
    for (const auto& next : m_sync.reviewQueue()) {
        if (next->id() != track->id()) {
            setFocusedTrackId(next->id());
            return true;
        }
    }
    setFocusedTrackId(std::nullopt);
    setInspectorPresented(false);
    return true;
}

void ReviewFocus::open()
{
    if (!m_focusedTrackId || !resolved()) {
        const QList<std::shared_ptr<TrackModel>> queue = m_sync.reviewQueue();
        setFocusedTrackId(queue.isEmpty() ? std::nullopt : std::optional(queue.first()->id()));
    }
    setInspectorPresented(m_sync.anyReviewPending() || m_focusedTrackId.has_value());
}

void ReviewFocus::step(int step)
{
    const QList<std::shared_ptr<TrackModel>> queue = m_sync.reviewQueue();
    if (queue.isEmpty()) {
        setFocusedTrackId(std::nullopt);
        return;
    }
    const qsizetype count = queue.size();
    qsizetype position = 0;
    if (m_focusedTrackId) {
        for (qsizetype i = 0; i < count; ++i) {
            if (queue[i]->id() == *m_focusedTrackId) {
                position = i;
                break;
            }
        }
    }
    // Wraps around at both ends, whatever the size of the step.
    const qsizetype target = ((position + step) % count + count) % count;
    setFocusedTrackId(queue[target]->id());
}

void ReviewFocus::setFocusedTrackId(std::optional<QString> trackId)
{
    if (m_focusedTrackId == trackId)
        return;
    m_focusedTrackId = std::move(trackId);
    emit focusedTrackIdChanged();
}

void ReviewFocus::setInspectorPresented(bool presented)
{
    if (m_isInspectorPresented == presented)
        return;
    m_isInspectorPresented = presented;
    emit isInspectorPresentedChanged();
}

} // namespace mivo
