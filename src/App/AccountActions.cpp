/*
 * Carries out the user's account actions by passing each one to the settings store or library
 * store of the current helper link, then reacting to the outcome. Each coroutine first looks up
 * those stores on the session, because they are absent until a client is attached. Without them it
 * returns a refused outcome, or nothing. After each wait, a QPointer to the object is checked
 * before any member is touched. The Spotify sign-in is guarded by the signing-in list, which
 * setSigningIn keeps free of duplicates and announces on every change.
 */
#include "App/AccountActions.h"

#include "App/HelperSession.h"
#include "State/AutomationConsent.h"
#include "State/SyncStore.h"
#include "Transport/HelperError.h"
#include "Transport/Request.h"

#include <QPointer>
#include <utility>

namespace mivo {

AccountActions::AccountActions(
    SyncStore& sync, HelperSession& session, AutomationConsent& automationPermission)
    : m_sync(sync)
    , m_session(session)
    , m_automationPermission(automationPermission)
{
}

QCoro::Task<void> AccountActions::connectSpotify()
{
    SettingsStore* settings = m_session.settings();
    // Bails out before marking anything, so a second sign-in while one is listed sends no request.
    if (!m_session.client() || !settings || isSigningIn(AccountService::spotify))
        co_return;
    setSigningIn(AccountService::spotify, true);
    // Taken before the first wait: the task cannot be cancelled, so the object may be gone when
    // the wait ends.
    const QPointer<AccountActions> self(this);
    // The configuration is read again once the helper answered, or, when its
    // answer was lost, once it can tell whether the account is connected.
    QCoro::Task<SettingsStore::WriteOutcome> connected = settings->changeAccount(Request::connectSpotify(),
        kConnectSpotifyTimeout, [](const SafeConfig& config) { return config.spotifyConnected; });
    const SettingsStore::WriteOutcome outcome = co_await std::move(connected);
    if (!self)
        co_return;
    // A refused outcome's error supplies the banner text; other outcomes besides saved show
    // nothing.
    if (outcome.outcome == SettingsStore::Outcome::refused) {
        m_sync.setBanner(SyncBanner { SyncBanner::Kind::error,
            QStringLiteral("Spotify connection failed: ") + outcome.error->userText(), std::nullopt });
    } else if (LibraryStore* library = m_session.library();
               outcome.outcome == SettingsStore::Outcome::saved && library) {
        // Refreshes only after a saved outcome, and only when a library store exists; no single
        // source is named.
        QCoro::Task<void> listed = library->refresh(std::nullopt);
        // The flag is cleared only after this refresh, so isSigningIn covers the reread playlists
        // too.
        co_await std::move(listed);
    }
    // Not confirmed: the helper went away for good, which the session says.
    if (self)
        self->setSigningIn(AccountService::spotify, false);
}

QCoro::Task<SettingsStore::WriteOutcome> AccountActions::handOverToken(
    AccountService service, QString token, std::optional<QString> clientId)
{
    SettingsStore* settings = m_session.settings();
    // No settings store means no helper link: the call is refused with the unavailable error
    // rather than thrown.
    if (!settings)
        co_return SettingsStore::WriteOutcome { SettingsStore::Outcome::refused,
            HelperError::helperUnavailable() };
    QCoro::Task<SettingsStore::WriteOutcome> stored
        = settings->storeAccountToken(service, std::move(token), std::move(clientId), /*readAfter=*/false);
    co_return co_await std::move(stored);
}

QCoro::Task<void> AccountActions::storeAccountToken(
    AccountService service, QString token, std::optional<QString> clientId)
{
    QCoro::Task<SettingsStore::WriteOutcome> stored
        = handOverToken(service, std::move(token), std::move(clientId));
    const SettingsStore::WriteOutcome outcome = co_await std::move(stored);
    // Turns every outcome other than saved into a thrown HelperError, taken from the outcome.
    if (outcome.outcome != SettingsStore::Outcome::saved)
        throw *outcome.error;
}

QCoro::Task<SettingsStore::WriteOutcome> AccountActions::disconnectAccount(AccountService service)
{
    SettingsStore* settings = m_session.settings();
    // Same refusal as handOverToken when no helper link exists.
    if (!settings)
        co_return SettingsStore::WriteOutcome { SettingsStore::Outcome::refused,
            HelperError::helperUnavailable() };
    QCoro::Task<SettingsStore::WriteOutcome> removed = settings->disconnectAccount(service);
    co_return co_await std::move(removed);
}

QCoro::Task<void> AccountActions::requestMusicAppAccess()
{
    const QPointer<AccountActions> self(this);
    QCoro::Task<AutomationConsent::Status> asked = m_automationPermission.requestAccess();
    co_await std::move(asked);
    // Read again rather than taken from the answer: the monitor holds what counts now.
    if (!self || self->m_automationPermission.status() != AutomationConsent::Status::authorized)
        co_return;
    // Reached through self because the object may have been destroyed during the consent request.
    LibraryStore* library = self->m_session.library();
    if (!library)
        co_return;
    // Lists only the Music app's source again, not every source.
    QCoro::Task<void> listed = library->refresh(PlaylistSourceId::apple);
    co_await std::move(listed);
}

void AccountActions::setSigningIn(AccountService service, bool signingIn)
{
    // Setting the current value again returns early and emits nothing, so the list never holds a
    // service twice.
    if (isSigningIn(service) == signingIn)
        return;
    if (signingIn)
        m_signingIn.append(service);
    else
        m_signingIn.removeAll(service);
    emit signingInChanged();
}

} // namespace mivo
