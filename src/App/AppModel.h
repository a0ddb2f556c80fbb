#pragma once

#include "App/AccountActions.h"
#include "App/HelperSession.h"
#include "App/OnboardingFlow.h"
#include "App/PreferencesProblemBanner.h"
#include "App/ReviewFocus.h"
#include "App/SyncControl.h"
#include "Base/MonotonicClock.h"
#include "State/AccountModel.h"
#include "State/AutomationConsent.h"
#include "State/CLIToolStore.h"
#include "State/DiagnosticsStore.h"
#include "State/LibraryStore.h"
#include "State/OrphansStore.h"
#include "State/PreviewStore.h"
#include "State/SettingsStore.h"
#include "State/SyncPhase.h"
#include "State/SyncStore.h"
#include "State/ToolProvisioningStore.h"
#include "State/TrackModel.h"
#include "Support/UserDefaults.h"
#include "Transport/HelperClienting.h"
#include "Transport/HelperError.h"
#include "Transport/HelperEvent.h"
#include "Transport/HelperProcess.h"
#include "Transport/PlaylistRecords.h"
#include "Transport/Request.h"
#include "Transport/SyncRecords.h"
#include "Transport/WireVocabulary.h"
#include "Views/Onboarding/SetupCoordinator.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace mivo {

// The root of the application's observable state. It holds the sync store and the
// command-line tool's store, and hands each of its jobs to a part of its own: the
// helper link with the stores that need it (HelperSession), the control of a sync
// (SyncControl), the review inspector's focus (ReviewFocus), the setup wizard
// (OnboardingFlow), the accounts (AccountActions) and the banner of preferences
// that cannot be stored (PreferencesProblemBanner). The windows call the user
// actions below; they never talk to the helper client themselves.
//
// Lives on the main thread. Work that talks to the helper runs in tasks that cannot
// be cancelled: each checks that its part still exists after every wait, and work
// superseded by newer work (a newer start of a sync) writes nothing.
class AppModel : public AccountModel {
    Q_OBJECT
    Q_PROPERTY(mivo::HelperClienting* client READ client NOTIFY attached)
    Q_PROPERTY(mivo::LibraryStore* library READ library NOTIFY attached)
    Q_PROPERTY(mivo::PreviewStore* preview READ preview NOTIFY attached)
    Q_PROPERTY(mivo::SettingsStore* settings READ settings NOTIFY attached)
    Q_PROPERTY(mivo::DiagnosticsStore* diagnostics READ diagnostics NOTIFY attached)
    Q_PROPERTY(mivo::OrphansStore* orphans READ orphans NOTIFY attached)
    Q_PROPERTY(mivo::ToolProvisioningStore* toolProvisioning READ toolProvisioning NOTIFY attached)
    Q_PROPERTY(std::optional<QString> startupError READ startupError NOTIFY startupErrorChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(std::optional<QString> focusedReviewTrackId READ focusedReviewTrackId WRITE
            setFocusedReviewTrackId NOTIFY focusedReviewTrackIdChanged)
    Q_PROPERTY(bool isInspectorPresented READ isInspectorPresented WRITE setInspectorPresented NOTIFY
            isInspectorPresentedChanged)
    Q_PROPERTY(bool isOnboardingPresented READ isOnboardingPresented WRITE setOnboardingPresented NOTIFY
            isOnboardingPresentedChanged)
    Q_PROPERTY(mivo::SetupCoordinator* setupCoordinator READ setupCoordinator NOTIFY setupCoordinatorChanged)
    Q_PROPERTY(bool isReadingStartupConfig READ isReadingStartupConfig NOTIFY readingStartupConfigChanged)

public:
    // What the model builds its parts with; tests replace the clock, the preview's
    // quiet period and the places where the command-line tool is looked for.
    struct Options {
        MonotonicClock* clock = &MonotonicClock::system();
        MonotonicClock::Duration previewDebounce = PreviewStore::kDebounce;
        CLIToolStore::Context cliTool = CLIToolStore::Context::system();
        // The Music app's automation consent (main() gives the platform's
        // monitor); none is that of a system without the Music app.
        AutomationConsent* automationPermission = nullptr;
        // Where "didOnboard" is read; none is the user's own defaults.
        UserDefaults* defaults = nullptr;
    };

    // A model without a helper link; start() makes one.
    explicit AppModel(QObject* parent = nullptr);
    explicit AppModel(Options options, QObject* parent = nullptr);
    // A model on a given client (such as the design-time substitute), attached at
    // once: start() then returns at once, launching and fetching nothing.
    explicit AppModel(std::unique_ptr<HelperClienting> client, QObject* parent = nullptr);
    AppModel(std::unique_ptr<HelperClienting> client, Options options, QObject* parent = nullptr);

    // Locates and launches the helper, attaches it, marks the model ready and reads
    // the configuration, then the playlists. Never throws: a failure ends in
    // startupError. Returns at once when a client is already attached.
    QCoro::Task<void> start();
    // Stops routing the helper's events (they are still consumed, so none pile up).
    // The helper keeps running and nothing is cleared.
    void shutdown();
    // The application's way out, after its windows have closed: stops routing
    // events, then leaves the helper its end of input and a bounded time to end by
    // itself before it is terminated, and only then killed (HelperProcess::stop).
    // Blocks until the helper has ended. Nothing without a helper of our own.
    // Before its input is closed, configuration writes still unanswered get
    // the same grace to be answered; one that is not is logged with its fields.
    std::optional<HelperProcess::Stop> stopHelper();

    HelperClienting* client() const { return m_session.client(); }
    SyncStore& sync() override { return *m_sync; }
    CLIToolStore& cliTool() { return *m_cliTool; }
    AutomationConsent& automationPermission() { return m_automationPermission; }
    // Where "didOnboard" is kept: the options' defaults, else the user's own.
    UserDefaults& defaults() const;
    // The clock the model and its views measure time on.
    MonotonicClock& clock() const { return *m_options.clock; }
    // Absent until a client is attached; then the same stores for the model's life.
    LibraryStore* library() const { return m_session.library(); }
    PreviewStore* preview() const { return m_session.preview(); }
    SettingsStore* settings() const override { return m_session.settings(); }
    DiagnosticsStore* diagnostics() const { return m_session.diagnostics(); }
    OrphansStore* orphans() const { return m_session.orphans(); }
    ToolProvisioningStore* toolProvisioning() const { return m_session.toolProvisioning(); }

    // The user-facing text of the failure that kept the helper link from starting,
    // or that ended it for good (a clean exit, restarts given up, a failed
    // relaunch); isReady is then false. A later successful start clears it.
    const std::optional<QString>& startupError() const { return m_session.startupError(); }
    bool isReady() const { return m_session.isReady(); }

    const std::optional<QString>& focusedReviewTrackId() const { return m_review.focusedTrackId(); }
    void setFocusedReviewTrackId(std::optional<QString> trackId);
    bool isInspectorPresented() const { return m_review.isInspectorPresented(); }
    void setInspectorPresented(bool presented);
    bool isOnboardingPresented() const { return m_onboarding.isPresented(); }
    void setOnboardingPresented(bool presented);

    // The setup wizard's state while the wizard is shown; none otherwise.
    SetupCoordinator* setupCoordinator() const { return m_onboarding.coordinator(); }
    // Shows the setup wizard: reads the configuration first when none has been
    // read yet (until a read brought it or failed), then makes a new
    // coordinator, which follows the settings store's configuration while the
    // wizard is open, and presents the wizard. Without a mode the
    // wizard is a re-run once "didOnboard" is set, a first run before. While
    // start() has yet to finish its own configuration read, the wizard waits for
    // that read to end instead; a first run waiting so stays a first run, whatever
    // is asked for meanwhile. A wizard already shown is replaced. Returns at once.
    void beginOnboarding(std::optional<SetupCoordinator::Mode> mode = std::nullopt);
    // From the beginning of start() until its configuration read ended, with a
    // configuration or a failure (also when a newer read took its place).
    bool isReadingStartupConfig() const { return m_session.isReadingStartupConfig(); }
    // The wizard's last step: hides it and drops its coordinator, then reads the
    // configuration and the playlists of all sources again. Returns at once;
    // "didOnboard" is left to the caller.
    void finishOnboarding();

    // The sidebar's selection changed: previews the selected playlists, sorted by
    // name; while a sync runs it only clears the preview, and after a run it first
    // clears the run's results.
    void selectionChanged();
    // Starts a sync of the selected playlists. A start that is declined (nothing
    // selected) or fails shows a banner and returns to the phase held before.
    void startSync();
    // Runs the sync of the current selection again; the track id is not used. Does
    // nothing while a run is live: a second start mid-run would only be refused.
    void retryTrack(const QString& trackId);
    // Whether retryTrack() would start a run now.
    bool canRetry() const;
    // Marks the run cancelled at once and tells the helper; a run not confirmed yet
    // is stopped as soon as its id arrives, and never shows as running.
    void cancelSync();
    // Tells the helper the user's decision for a track awaiting review; the helper's
    // events then move the track on. Until they do, the track is out of the review
    // queue, and a second decision for it in the same run is not sent.
    void submitReview(const QString& trackId, const ReviewDecision& decision);
    // Skips a track of the live run; any other track (a preview row, a row of a run
    // that has ended) has no run to be skipped in, and nothing is sent.
    void skipTrack(const QString& trackId);
    // Whether skipTrack() would tell the helper.
    bool canSkip(const QString& trackId) const;
    // Focuses that track in the review inspector and shows the inspector.
    void focusReview(const QString& trackId);
    // Shows the review inspector on the focused track, or on the first one waiting.
    void openReview();
    // The waiting track that has the focus; none when the focus is stale, the run
    // that asked for the review died, or the track's decision was sent.
    std::shared_ptr<TrackModel> resolvedFocusedReview() const;
    // The user's decision on the focused review. Sends it when it is on offer for
    // that track (ReviewOffer), then focuses the first track still waiting, the
    // decided one aside, or, when none is left, clears the focus and closes the
    // inspector. Returns whether the decision was taken: without a focused review,
    // or for a decision not on offer, nothing is sent and nothing changes.
    bool decideFocusedReview(const ReviewDecision& decision);
    // Moves the focus by `step` through the tracks waiting for review, wrapping around.
    void stepReview(int step);

    // Lets the helper run the Spotify sign-in, then reads the configuration and the
    // playlists again. Never throws: a failure shows in the sync banner. A sign-in
    // whose answer was lost is settled by the next read of the configuration
    // (SettingsStore::changeAccount). While a sign-in is under way a second one
    // returns at once and sends nothing.
    QCoro::Task<void> connectSpotify() override;
    // Whether a sign-in to that service is under way (from the request until the
    // configuration and playlists were read again); signingInChanged() tells.
    bool isSigningIn(AccountService service) const { return m_accounts.isSigningIn(service); }
    // The helper's Spotify sign-in parameters, decoded as T. Throws HelperError.
    template <class T> QCoro::Task<T> requestSpotifyAuthParams();
    // Hands an account token to the helper; one whose answer was lost is
    // settled by a read of the configuration (see SettingsStore::changeAccount).
    // Never throws; without a helper link it is refused as "not available".
    QCoro::Task<SettingsStore::WriteOutcome> handOverToken(
        AccountService service, QString token, std::optional<QString> clientId = std::nullopt);
    // handOverToken(); throws the error of a hand-over that was not saved.
    QCoro::Task<void> storeAccountToken(
        AccountService service, QString token, std::optional<QString> clientId = std::nullopt) override;
    // Removes an account from the helper, then reads the configuration again,
    // as handOverToken() does.
    QCoro::Task<SettingsStore::WriteOutcome> disconnectAccount(AccountService service);
    // Asks for consent to read the Music app (the system may ask the user) and,
    // when it is given, lists that app's playlists at once. Never throws.
    QCoro::Task<void> requestMusicAppAccess();

    static constexpr std::chrono::seconds kConnectSpotifyTimeout = AccountActions::kConnectSpotifyTimeout;

signals:
    // The client and the stores that need it were created.
    void attached();
    void startupErrorChanged();
    void isReadyChanged();
    void focusedReviewTrackIdChanged();
    void isInspectorPresentedChanged();
    void isOnboardingPresentedChanged();
    void setupCoordinatorChanged();
    void readingStartupConfigChanged();
    void signingInChanged();

private:
    Options m_options;
    SyncStore* m_sync;
    CLIToolStore* m_cliTool;
    AutomationConsent& m_automationPermission;
    HelperSession m_session;
    SyncControl m_syncControl;
    ReviewFocus m_review;
    OnboardingFlow m_onboarding;
    AccountActions m_accounts;
    PreferencesProblemBanner m_preferencesBanner;
};

template <class T> QCoro::Task<T> AppModel::requestSpotifyAuthParams()
{
    HelperClienting& client = m_session.requireClient();
    QCoro::Task<T> reply
        = client.template request<T>(Request::getSpotifyAuthParams(), HelperClienting::kDefaultTimeout);
    co_return co_await std::move(reply);
}

} // namespace mivo
