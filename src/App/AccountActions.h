#pragma once

#include "State/SettingsStore.h"
#include "Transport/WireVocabulary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace mivo {

class AutomationConsent;
class HelperSession;
class SyncStore;

// The accounts the helper holds for the user: the Spotify sign-in, the tokens
// handed over and removed, and the Music app's consent. Each change of an
// account is settled by a read of the configuration (SettingsStore::changeAccount).
class AccountActions : public QObject {
    Q_OBJECT

public:
    AccountActions(SyncStore& sync, HelperSession& session, AutomationConsent& automationPermission);

    // Lets the helper run the Spotify sign-in, then reads the configuration and
    // the playlists again. Never throws: a failure shows in the sync banner. While
    // a sign-in is under way a second one returns at once and sends nothing.
    QCoro::Task<void> connectSpotify();
    bool isSigningIn(AccountService service) const { return m_signingIn.contains(service); }
    // Never throws; without a helper link it is refused as "not available".
    QCoro::Task<SettingsStore::WriteOutcome> handOverToken(
        AccountService service, QString token, std::optional<QString> clientId);
    // handOverToken(); throws the error of a hand-over that was not saved.
    QCoro::Task<void> storeAccountToken(
        AccountService service, QString token, std::optional<QString> clientId);
    QCoro::Task<SettingsStore::WriteOutcome> disconnectAccount(AccountService service);
    // Asks for consent to read the Music app and, when it is given, lists that
    // app's playlists at once. Never throws.
    QCoro::Task<void> requestMusicAppAccess();

    static constexpr std::chrono::seconds kConnectSpotifyTimeout { 300 };

signals:
    void signingInChanged();

private:
    void setSigningIn(AccountService service, bool signingIn);

    SyncStore& m_sync;
    HelperSession& m_session;
    AutomationConsent& m_automationPermission;
    QList<AccountService> m_signingIn;
};

} // namespace mivo
