/*
 * Builds the application model from its options and forwards each user action to the part that
 * owns it. The constructors that take a client first build a complete model, then attach the
 * client to the session. Members are built in declaration order, so the sync store, the tool store
 * and the consent exist before the parts that hold references to them. The parts' change signals
 * are relayed as the model's own notify signals. When no consent is given, a built-in one stands
 * for a system without a Music app.
 */
#include "App/AppModel.h"

#include <utility>

namespace mivo {

namespace {

// The consent of a system without a Music app: nothing to ask, nothing decided.
class NoAutomationConsent final : public AutomationConsent {
public:
    Status status() const override { return Status::undetermined; }
    bool isAvailable() const override { return false; }
    void openAutomationSettings() const override { }
    void recheck() override { }
    // Returns at once without asking anyone, so requestMusicAppAccess stops at its status check
    // and lists nothing.
    QCoro::Task<Status> requestAccess() override { co_return Status::undetermined; }
};

AutomationConsent& noAutomationConsent()
{
    // A function-local static, created on first use and shared by every model built without a
    // consent, so the reference a model stores stays valid for the whole program.
    static NoAutomationConsent consent;
    return consent;
}

} // namespace

// Default Options give the system clock, the standard preview debounce, the system's tool context,
// and no consent or defaults.
AppModel::AppModel(QObject* parent)
    : AppModel(Options {}, parent)
{
}

AppModel::AppModel(Options options, QObject* parent)
    : AccountModel(parent)
    , m_options(std::move(options))
    , m_sync(new SyncStore(this))
    , m_cliTool(new CLIToolStore(m_options.cliTool, this))
    , m_automationPermission(
          m_options.automationPermission ? *m_options.automationPermission : noAutomationConsent())
    , m_session(*m_sync, *m_cliTool, *m_options.clock, m_options.previewDebounce)
    , m_syncControl(*m_sync, m_session)
    , m_review(*m_sync, m_syncControl)
    , m_onboarding(*this, m_session, defaults())
    , m_accounts(*m_sync, m_session, m_automationPermission)
    , m_preferencesBanner(defaults(), *m_sync)
{
    // Connected after every part exists; each connection relays a part's change as the matching
    // model property's notify signal.
    connect(&m_session, &HelperSession::attached, this, &AppModel::attached);
    connect(&m_session, &HelperSession::startupErrorChanged, this, &AppModel::startupErrorChanged);
    connect(&m_session, &HelperSession::isReadyChanged, this, &AppModel::isReadyChanged);
    connect(&m_session, &HelperSession::readingStartupConfigChanged, this,
        &AppModel::readingStartupConfigChanged);
    connect(&m_review, &ReviewFocus::focusedTrackIdChanged, this, &AppModel::focusedReviewTrackIdChanged);
    connect(
        &m_review, &ReviewFocus::isInspectorPresentedChanged, this, &AppModel::isInspectorPresentedChanged);
    connect(
        &m_onboarding, &OnboardingFlow::isPresentedChanged, this, &AppModel::isOnboardingPresentedChanged);
    connect(&m_onboarding, &OnboardingFlow::coordinatorChanged, this, &AppModel::setupCoordinatorChanged);
    connect(&m_accounts, &AccountActions::signingInChanged, this, &AppModel::signingInChanged);
}

AppModel::AppModel(std::unique_ptr<HelperClienting> client, QObject* parent)
    : AppModel(std::move(client), Options {}, parent)
{
}

AppModel::AppModel(std::unique_ptr<HelperClienting> client, Options options, QObject* parent)
    : AppModel(std::move(options), parent)
{
    // Attaches only after the delegated constructor has made the connections, so the session's
    // attached signal reaches the model's.
    m_session.attach(std::move(client));
}

QCoro::Task<void> AppModel::start()
{
    // Hands back the session's own task; no extra coroutine frame is made here.
    return m_session.start();
}

void AppModel::shutdown()
{
    m_session.shutdown();
}

std::optional<HelperProcess::Stop> AppModel::stopHelper()
{
    return m_session.stopHelper();
}

UserDefaults& AppModel::defaults() const
{
    // Chosen on every call, so a model without its own defaults always uses
    // UserDefaults::standard().
    return m_options.defaults ? *m_options.defaults : UserDefaults::standard();
}

// This and the actions after it only forward to SyncControl, ReviewFocus, OnboardingFlow or
// AccountActions, where the behaviour lives.
void AppModel::selectionChanged()
{
    m_syncControl.selectionChanged();
}

void AppModel::startSync()
{
    m_syncControl.startSync();
}

void AppModel::retryTrack(const QString& trackId)
{
    m_syncControl.retryTrack(trackId);
}

bool AppModel::canRetry() const
{
    return m_syncControl.canRetry();
}

void AppModel::cancelSync()
{
    m_syncControl.cancelSync();
}

void AppModel::submitReview(const QString& trackId, const ReviewDecision& decision)
{
    m_syncControl.submitReview(trackId, decision);
}

void AppModel::skipTrack(const QString& trackId)
{
    m_syncControl.skipTrack(trackId);
}

bool AppModel::canSkip(const QString& trackId) const
{
    return m_syncControl.canSkip(trackId);
}

void AppModel::focusReview(const QString& trackId)
{
    m_review.focus(trackId);
}

void AppModel::openReview()
{
    m_review.open();
}

std::shared_ptr<TrackModel> AppModel::resolvedFocusedReview() const
{
    return m_review.resolved();
}

bool AppModel::decideFocusedReview(const ReviewDecision& decision)
{
    return m_review.decide(decision);
}

void AppModel::stepReview(int step)
{
    m_review.step(step);
}

void AppModel::setFocusedReviewTrackId(std::optional<QString> trackId)
{
    m_review.setFocusedTrackId(std::move(trackId));
}

void AppModel::setInspectorPresented(bool presented)
{
    m_review.setInspectorPresented(presented);
}

void AppModel::beginOnboarding(std::optional<SetupCoordinator::Mode> mode)
{
    m_onboarding.begin(mode);
}

void AppModel::finishOnboarding()
{
    m_onboarding.finish();
}

void AppModel::setOnboardingPresented(bool presented)
{
    m_onboarding.setPresented(presented);
}

// The AccountActions task is returned unwrapped, so awaiting it awaits the sign-in itself.
QCoro::Task<void> AppModel::connectSpotify()
{
    return m_accounts.connectSpotify();
}

QCoro::Task<SettingsStore::WriteOutcome> AppModel::handOverToken(
    AccountService service, QString token, std::optional<QString> clientId)
{
    return m_accounts.handOverToken(service, std::move(token), std::move(clientId));
}

QCoro::Task<void> AppModel::storeAccountToken(
    AccountService service, QString token, std::optional<QString> clientId)
{
    return m_accounts.storeAccountToken(service, std::move(token), std::move(clientId));
}

QCoro::Task<SettingsStore::WriteOutcome> AppModel::disconnectAccount(AccountService service)
{
    return m_accounts.disconnectAccount(service);
}

// Forwarded as is; with the built-in consent this returns right after the undetermined answer.
QCoro::Task<void> AppModel::requestMusicAppAccess()
{
    return m_accounts.requestMusicAppAccess();
}

} // namespace mivo
