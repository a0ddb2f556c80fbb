#pragma once

#include "Views/Onboarding/SetupCoordinator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

namespace mivo {

class AppModel;
class HelperSession;
class UserDefaults;

// When the setup wizard opens and closes, and the coordinator it runs on: a
// wizard asked for while the start-up's configuration read is under way waits
// for that read; one opened later reads the configuration first when none has
// been read. Closing it reads the configuration and the playlists again.
class OnboardingFlow : public QObject {
    Q_OBJECT

public:
    OnboardingFlow(AppModel& model, HelperSession& session, UserDefaults& defaults);

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    SetupCoordinator* coordinator() const { return m_coordinator; }

    // Without a mode the wizard is a re-run once "didOnboard" is set, a first run
    // before. A wizard already shown is replaced. Returns at once.
    void begin(std::optional<SetupCoordinator::Mode> mode);
    // Hides the wizard and drops its coordinator, then reads the configuration
    // and the playlists again. "didOnboard" is left to the caller.
    void finish();

signals:
    void isPresentedChanged();
    void coordinatorChanged();

private:
    QCoro::Task<void> open(SetupCoordinator::Mode mode, bool readFirst);
    // start()'s configuration read has ended, whatever came of it.
    void startupConfigReadEnded();
    void setCoordinator(SetupCoordinator* coordinator);

    AppModel& m_model;
    HelperSession& m_session;
    UserDefaults& m_defaults;
    bool m_isPresented = false;
    // A child of the model; a replaced one is deleted once control returns to
    // the event loop, so a view that called in through it is not cut short.
    QPointer<SetupCoordinator> m_coordinator;
    // A wizard asked for during the start-up's configuration read opens then,
    // with the mode of the last request.
    std::optional<SetupCoordinator::Mode> m_afterStartup;
};

} // namespace mivo
