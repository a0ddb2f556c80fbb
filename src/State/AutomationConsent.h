#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

namespace mivo {

// The Music app's consent to be driven by this application, as the model and
// the setup wizard read it. The platform's monitor implements it; main() hands
// it to the application model. `statusChanged` is emitted only when the state
// actually differs.
class AutomationConsent : public QObject {
    Q_OBJECT
    Q_PROPERTY(mivo::AutomationConsent::Status status READ status NOTIFY statusChanged)

public:
    enum class Status { authorized, denied, undetermined };

    using QObject::QObject;

    virtual Status status() const = 0;
    // Whether this system has a Music app whose consent could be asked for.
    virtual bool isAvailable() const = 0;
    // Opens the system settings page where the consent is granted or revoked.
    virtual void openAutomationSettings() const = 0;
    // Reads the consent state again, without prompting.
    virtual void recheck() = 0;
    // Asks for consent (the system may prompt the user), keeps the answer and
    // returns it.
    virtual QCoro::Task<Status> requestAccess() = 0;

signals:
    void statusChanged();
};

} // namespace mivo
