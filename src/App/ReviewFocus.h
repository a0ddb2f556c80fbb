#pragma once

#include "Transport/SyncRecords.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace mivo {

class SyncControl;
class SyncStore;
class TrackModel;

// Which track the review inspector shows, and whether it is shown: the focus
// moves through the tracks waiting for review, follows a decision to the next
// track still waiting, and is dropped with the inspector when the run dies.
class ReviewFocus : public QObject {
    Q_OBJECT

public:
    ReviewFocus(SyncStore& sync, SyncControl& control);

    const std::optional<QString>& focusedTrackId() const { return m_focusedTrackId; }
    void setFocusedTrackId(std::optional<QString> trackId);
    bool isInspectorPresented() const { return m_isInspectorPresented; }
    void setInspectorPresented(bool presented);

    // Focuses that track and shows the inspector.
    void focus(const QString& trackId);
    // Shows the inspector on the focused track, or on the first one waiting.
    void open();
    // The waiting track that has the focus; none when the focus is stale, the run
    // that asked for the review died, or the track's decision was sent.
    std::shared_ptr<TrackModel> resolved() const;
    // Sends the decision on the focused track when it is on offer for it, then
    // focuses the first track still waiting, or closes the inspector when none
    // is left. Returns whether the decision was taken.
    bool decide(const ReviewDecision& decision);
    // Moves the focus by `step` through the tracks waiting, wrapping around.
    void step(int step);

signals:
    void focusedTrackIdChanged();
    void isInspectorPresentedChanged();

private:
    SyncStore& m_sync;
    SyncControl& m_control;
    std::optional<QString> m_focusedTrackId;
    bool m_isInspectorPresented = false;
};

} // namespace mivo
