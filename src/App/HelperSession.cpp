#include "App/HelperSession.h"

#include "Base/Log.h"
#include "Base/Overloaded.h"
#include "State/CLIToolStore.h"
#include "State/StoreRequests.h"
#include "State/SyncStore.h"
#include "Transport/HelperClient.h"
#include "Transport/HelperError.h"

#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <utility>

namespace mivo {

namespace {

// The engine error code of an expired Spotify sign-in.
const QString kSpotifyAuthExpired = QStringLiteral("spotify_auth_expired");

} // namespace

HelperSession::HelperSession(
    SyncStore& sync, CLIToolStore& cliTool, MonotonicClock& clock, MonotonicClock::Duration previewDebounce)
    : m_sync(sync)
    , m_cliTool(cliTool)
    , m_clock(clock)
    , m_previewDebounce(previewDebounce)
{
}

HelperSession::~HelperSession() = default;

QCoro::Task<void> HelperSession::start()
{
    if (m_client)
        co_return;
    const QPointer<HelperSession> self(this);
    if (!std::exchange(m_readingStartupConfig, true))
        emit readingStartupConfigChanged();
    std::optional<QString> failure;
    try {
        // Locating the helper fails with helperMissing; the session then stays
        // without a client, and the next start() tries again.
        auto client = std::make_unique<HelperClient>(
            HelperProcess::create({ QStringLiteral("serve") }, m_clock), m_clock);
        HelperClient* helperClient = client.get();
        attach(std::move(client));
        // A failed launch is not retried: the client stays attached.
        QCoro::Task<void> launched = helperClient->start();
        co_await std::move(launched);
    } catch (const std::exception& error) {
        failure = StoreRequests::errorText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        setStartupError(*failure);
        qCWarning(lcApp, "startup failed: %s", qUtf8Printable(*failure));
        endStartupConfigRead();
        co_return;
    }
    setStartupError(std::nullopt);
    setReady(true);
    co_await initialFetch();
}

void HelperSession::shutdown()
{
    ++m_bridgeGeneration;
}

std::optional<HelperProcess::Stop> HelperSession::stopHelper()
{
    auto* helper = qobject_cast<HelperClient*>(m_client.get());
    if (helper)
        awaitSettingsWrites(HelperProcess::kStopGrace);
    shutdown();
    if (!helper)
        return std::nullopt;
    return helper->process().stop(HelperProcess::kStopGrace, HelperProcess::kTerminateGrace);
}

void HelperSession::awaitSettingsWrites(std::chrono::milliseconds grace)
{
    if (!m_settings)
        return;
    // The helper's input stays open until the changes the user made are
    // answered, or the grace is over.
    if (m_settings->hasUnansweredWrites()) {
        QEventLoop loop;
        QTimer::singleShot(grace, &loop, &QEventLoop::quit);
        connect(m_settings, &SettingsStore::writeSettled, &loop, [this, &loop] {
            if (!m_settings->hasUnansweredWrites())
                loop.quit();
        });
        loop.exec();
    }
    const QStringList fields = m_settings->fieldsInFlight();
    if (!fields.isEmpty())
        qCWarning(lcApp, "quitting with settings changes not known to be saved: %s",
            qUtf8Printable(fields.join(QStringLiteral(", "))));
}

void HelperSession::attach(std::unique_ptr<HelperClienting> client)
{
    m_client = std::move(client);
    HelperClienting& helper = *m_client;
    m_library = new LibraryStore(helper, this);
    m_preview = new PreviewStore(helper, m_previewDebounce, m_clock, this);
    m_settings = new SettingsStore(helper, this);
    m_diagnostics = new DiagnosticsStore(helper, this);
    m_orphans = new OrphansStore(helper, this);
    m_toolProvisioning = new ToolProvisioningStore(helper, this);
    // The installed command-line tool is looked at before the helper is launched.
    m_cliTool.detect();
    emit attached();
    startBridge();
}

HelperClienting& HelperSession::requireClient() const
{
    if (!m_client)
        throw HelperError::helperUnavailable();
    return *m_client;
}

void HelperSession::startBridge()
{
    const quint64 generation = ++m_bridgeGeneration;
    runBridge(&m_client->events(), generation);
}

QCoro::Task<void> HelperSession::runBridge(QPointer<HelperEventStream> stream, quint64 generation)
{
    const QPointer<HelperSession> self(this);
    std::optional<StreamEnd> end;
    while (stream) {
        QCoro::Task<std::optional<HelperEvent>> next = stream->next();
        std::optional<HelperEvent> event = co_await std::move(next);
        if (!event) {
            end = stream ? stream->endReason() : std::nullopt;
            break;
        }
        // Once the session is gone or the bridge was stopped, events are consumed and dropped.
        if (self && self->isCurrentBridge(generation))
            self->route(*event);
    }
    if (!self || !self->isCurrentBridge(generation))
        co_return;
    self->helperGone(end.value_or(StreamEnd::clientReleased));
}

void HelperSession::helperGone(StreamEnd reason)
{
    // No event of a run still under way can arrive any more.
    m_sync.eventStreamEnded(reason);
    // The helper will not come back: every later action would fail on its own, so
    // the session says so once, where the windows look.
    const HelperError error
        = reason == StreamEnd::gaveUp ? HelperError::helperCrashed() : HelperError::helperUnavailable();
    qCWarning(lcApp, "helper gone: %s", qUtf8Printable(error.userText()));
    if (m_settings)
        m_settings->helperGone();
    setReady(false);
    setStartupError(error.userText());
}

QCoro::Task<void> HelperSession::initialFetch()
{
    const QPointer<HelperSession> self(this);
    // The playlists are asked for only once the configuration has been read,
    // whatever came of that.
    if (m_settings)
        co_await m_settings->refresh();
    if (!self)
        co_return;
    self->endStartupConfigRead();
    if (self->m_library)
        co_await self->m_library->refresh(std::nullopt);
}

void HelperSession::endStartupConfigRead()
{
    if (!std::exchange(m_readingStartupConfig, false))
        return;
    emit readingStartupConfigChanged();
    emit startupConfigReadEnded();
}

void HelperSession::route(const HelperEvent& event)
{
    m_sync.route(event);
    std::visit(Overloaded {
                   [this](const HelperEvent::Server& server) { route(server.event); },
                   [](const HelperEvent::HelperCrashed&) {},
                   [this](const HelperEvent::HelperReady&) {
                       setStartupError(std::nullopt);
                       setReady(true);
                       // Changes whose answer a crash took are read back.
                       if (m_settings)
                           m_settings->helperReady();
                       emit helperReady();
                   },
               },
        event.value);
}

void HelperSession::route(const ServerEvent& event)
{
    std::visit(Overloaded {
                   [this](const ServerEvent::ToolProgress& e) {
                       if (m_toolProvisioning)
                           m_toolProvisioning->apply(e.tool, e.phase, e.percent, e.detail);
                   },
                   [this](const ServerEvent::Log& e) {
                       if (m_diagnostics)
                           m_diagnostics->appendLog(e.level, e.message);
                       // Kept only while tools are being provisioned.
                       if (m_toolProvisioning)
                           m_toolProvisioning->note(e.message);
                   },
                   [this](const ServerEvent::OrphansFound& e) {
                       // With or without a playlist id.
                       if (m_orphans)
                           m_orphans->accumulate(e.paths);
                   },
                   [this](const ServerEvent::Error& e) {
                       if (e.code == kSpotifyAuthExpired)
                           refreshSettings();
                   },
                   [](const auto&) {},
               },
        event.value);
}

QCoro::Task<void> HelperSession::refreshSettings()
{
    if (m_settings)
        co_await m_settings->refresh();
}

void HelperSession::setStartupError(std::optional<QString> error)
{
    if (m_startupError == error)
        return;
    m_startupError = std::move(error);
    emit startupErrorChanged();
}

void HelperSession::setReady(bool ready)
{
    if (m_isReady == ready)
        return;
    m_isReady = ready;
    emit isReadyChanged();
}

} // namespace mivo
