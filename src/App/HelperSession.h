#pragma once

#include "Base/MonotonicClock.h"
#include "State/DiagnosticsStore.h"
#include "State/LibraryStore.h"
#include "State/OrphansStore.h"
#include "State/PreviewStore.h"
#include "State/SettingsStore.h"
#include "State/ToolProvisioningStore.h"
#include "Transport/HelperClienting.h"
#include "Transport/HelperEvent.h"
#include "Transport/HelperEventStream.h"
#include "Transport/HelperProcess.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace mivo {

class CLIToolStore;
class SyncStore;

// The helper link of the application model: launching the helper, the client
// and the stores that work on it, the event bridge that hands every helper
// event to the sync store first and then to the one other store it concerns,
// and the end of the link. The stores exist from the attachment on, the same
// ones for the session's life.
class HelperSession : public QObject {
    Q_OBJECT

public:
    HelperSession(SyncStore& sync, CLIToolStore& cliTool, MonotonicClock& clock,
        MonotonicClock::Duration previewDebounce);
    ~HelperSession() override;

    // Locates and launches the helper, attaches it, marks the session ready and
    // reads the configuration, then the playlists. Never throws: a failure ends
    // in startupError. Returns at once when a client is already attached.
    QCoro::Task<void> start();
    // Makes the stores on the client, looks at the installed command-line tool
    // and starts the event bridge.
    void attach(std::unique_ptr<HelperClienting> client);
    // Stops routing the helper's events (they are still consumed, so none pile up).
    void shutdown();
    // Waits for the configuration writes still unanswered, stops routing and
    // stops the helper (HelperProcess::stop). Nothing without a helper of our own.
    std::optional<HelperProcess::Stop> stopHelper();
    // Reads the configuration, then the playlists of all sources, whatever came
    // of the first read.
    QCoro::Task<void> initialFetch();

    HelperClienting* client() const { return m_client.get(); }
    // The client; throws "not available" without one.
    HelperClienting& requireClient() const;
    LibraryStore* library() const { return m_library; }
    PreviewStore* preview() const { return m_preview; }
    SettingsStore* settings() const { return m_settings; }
    DiagnosticsStore* diagnostics() const { return m_diagnostics; }
    OrphansStore* orphans() const { return m_orphans; }
    ToolProvisioningStore* toolProvisioning() const { return m_toolProvisioning; }

    const std::optional<QString>& startupError() const { return m_startupError; }
    bool isReady() const { return m_isReady; }
    bool isReadingStartupConfig() const { return m_readingStartupConfig; }

signals:
    void attached();
    void startupErrorChanged();
    void isReadyChanged();
    void readingStartupConfigChanged();
    // start()'s configuration read ended, with a configuration or a failure.
    void startupConfigReadEnded();
    // The helper is up again after a launch; the stores have been told.
    void helperReady();

private:
    void startBridge();
    // Turns the event loop until the settings store has no write unanswered,
    // at most for `grace`; logs the fields of those still not known to be saved.
    void awaitSettingsWrites(std::chrono::milliseconds grace);
    QCoro::Task<void> runBridge(QPointer<HelperEventStream> stream, quint64 generation);
    bool isCurrentBridge(quint64 generation) const { return generation == m_bridgeGeneration; }
    // The event stream ended for good: the helper will not come back.
    void helperGone(StreamEnd reason);
    void route(const HelperEvent& event);
    void route(const ServerEvent& event);
    QCoro::Task<void> refreshSettings();
    void endStartupConfigRead();
    void setStartupError(std::optional<QString> error);
    void setReady(bool ready);

    SyncStore& m_sync;
    CLIToolStore& m_cliTool;
    MonotonicClock& m_clock;
    MonotonicClock::Duration m_previewDebounce;
    std::unique_ptr<HelperClienting> m_client;
    QPointer<LibraryStore> m_library;
    QPointer<PreviewStore> m_preview;
    QPointer<SettingsStore> m_settings;
    QPointer<DiagnosticsStore> m_diagnostics;
    QPointer<OrphansStore> m_orphans;
    QPointer<ToolProvisioningStore> m_toolProvisioning;
    std::optional<QString> m_startupError;
    bool m_isReady = false;
    // From the beginning of start() until its configuration read ended.
    bool m_readingStartupConfig = false;
    // Counts bridges: a bridge that is no longer the current one routes nothing.
    quint64 m_bridgeGeneration = 0;
};

} // namespace mivo
