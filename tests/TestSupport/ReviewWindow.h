#pragma once

#include "TestSupport/Records.h"
#include "TestSupport/ScriptedMainWindow.h"

#include <QtTest>

namespace mivo::test {

// The main window, shown and active, over a run of one playlist "pl" of
// `trackCount` tracks ("pl#0", "pl#1", ...) in which the tracks of `reviews`
// wait for review with their candidates, in that order.
struct ReviewWindow : ScriptedMainWindow {
    using Review = std::pair<QString, QList<CandidateDTO>>;

    ReviewWindow(int trackCount, const QList<Review>& reviews)
    {
        QList<TrackDTO> tracks;
        for (int row = 0; row < trackCount; ++row)
            tracks.append(TrackDTO { QStringLiteral("pl#%1").arg(row), QStringLiteral("Track %1").arg(row),
                QStringLiteral("Artist"), QStringLiteral("Album"), 180, ArtworkRef::none() });
        QList<HelperEvent> events { server(ServerEvent::SyncStarted { "c", "run-1", 1 }),
            server(ServerEvent::PlaylistStarted { "c", "pl", 0, "Playlist", tracks }) };
        for (const auto& [id, candidates] : reviews)
            events.append(server(ServerEvent::NeedsReview { "c", id, id, std::nullopt, candidates }));
        for (const HelperEvent& event : events)
            client->events().yield(event);
        if (!QTest::qWaitFor([&] { return model->sync().reviewCount() == int(reviews.size()); }))
            qFatal("the run's events were not routed");

        showActive();
    }
};

} // namespace mivo::test
