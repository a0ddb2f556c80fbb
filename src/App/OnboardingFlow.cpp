#include "App/OnboardingFlow.h"

#include "App/AppModel.h"
#include "App/HelperSession.h"
#include "Support/UserDefaults.h"

#include <utility>

namespace mivo {

OnboardingFlow::OnboardingFlow(AppModel& model, HelperSession& session, UserDefaults& defaults)
    : m_model(model)
    , m_session(session)
    , m_defaults(defaults)
{
    connect(
        &m_session, &HelperSession::startupConfigReadEnded, this, &OnboardingFlow::startupConfigReadEnded);
}

void OnboardingFlow::begin(std::optional<SetupCoordinator::Mode> mode)
{
    const SetupCoordinator::Mode chosen = mode.value_or(
        m_defaults.didOnboard() ? SetupCoordinator::Mode::reRun : SetupCoordinator::Mode::firstRun);
    // A wizard made before the start-up read ended would show defaults, and
    // finishing it would write them over what the helper holds.
    if (m_session.isReadingStartupConfig()) {
        // The first run decided by "didOnboard" is not turned into a re-run by
        // a later request (one that would skip the welcome and the source warning).
        if (m_afterStartup != SetupCoordinator::Mode::firstRun)
            m_afterStartup = chosen;
        return;
    }
    open(chosen, true);
}

void OnboardingFlow::startupConfigReadEnded()
{
    // The read that was waited for counts as the wizard's own, whatever came of it.
    if (const std::optional<SetupCoordinator::Mode> mode = std::exchange(m_afterStartup, std::nullopt))
        open(*mode, false);
}

QCoro::Task<void> OnboardingFlow::open(SetupCoordinator::Mode mode, bool readFirst)
{
    const QPointer<OnboardingFlow> self(this);
    SettingsStore* settings = m_session.settings();
    if (readFirst && settings && !settings->config())
        co_await settings->refresh();
    if (!self)
        co_return;
    // The coordinator reads the configuration from the settings store for as
    // long as the wizard is open; it keeps no copy of its own.
    setCoordinator(new SetupCoordinator(mode, &m_model, &m_model));
    setPresented(true);
}

void OnboardingFlow::finish()
{
    setPresented(false);
    setCoordinator(nullptr);
    m_session.initialFetch();
}

void OnboardingFlow::setCoordinator(SetupCoordinator* coordinator)
{
    if (m_coordinator == coordinator)
        return;
    if (m_coordinator)
        m_coordinator->deleteLater();
    m_coordinator = coordinator;
    emit coordinatorChanged();
}

void OnboardingFlow::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    emit isPresentedChanged();
}

} // namespace mivo
