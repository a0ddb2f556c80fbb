#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>

class QLocalServer;

namespace mivo {

// One running application per desktop session. The first launch owns the
// application id on the session bus and answers the desktop's
// org.freedesktop.Application interface there; a later launch asks it to
// activate and ends. Where there is no session bus, a lock on a file in the
// user's runtime folder decides the first instance and a local socket beside
// it carries the request. A killed instance never blocks the next one: the
// bus drops the name, the system the lock, of a process that is gone. Another
// user or session has a bus (or runtime folder) of its own, and so an
// instance of its own.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Everything taken from the system; tests give a private bus and folder.
    struct Context {
        QString appId;
        // The session bus; a connection that is not connected where there is none.
        QDBusConnection bus { QStringLiteral("mivo-no-session-bus") };
        // The folder of the fallback's lock file and socket.
        QString runtimeFolder;
        // How long a later launch waits for the running instance to answer.
        std::chrono::milliseconds answerBound { 4000 };

        // The session bus and the user's runtime folder, for the application id.
        static Context system();
    };

    enum class Claim {
        // This process is the session's instance.
        first,
        // The running instance took the launch over: this one ends with success.
        handedOver,
        // An instance is running but did not answer in time (stopped or stuck).
        unanswered,
    };

    explicit SingleInstance(Context context, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the session's instance, or hands this launch over to the running
    // one: then waits for its answer, up to the context's bound. Called once,
    // before any window shows; the desktop's activation token of this launch
    // (Wayland's XDG_ACTIVATION_TOKEN, X11's DESKTOP_STARTUP_ID) goes along.
    Claim claim();

    // What a later launch prints when the running instance did not answer.
    static QString unansweredText();

    // Asks for the application, as a later launch or the desktop does.
    void activate(const QVariantMap& platformData);

signals:
    // The application is asked for: its main window should come forward.
    // `activationToken` is the desktop's token for doing so, empty when none.
    void activationRequested(const QString& activationToken);

private:
    QString objectPath() const;
    Claim claimOnBus();
    Claim claimWithLock();
    Claim askOverBus() const;
    Claim askOverSocket(const QString& socketPath) const;
    void serveConnection();

    Context m_context;
    bool m_registered = false;
    int m_lockFile = -1;
    QLocalServer* m_server = nullptr;
};

// The org.freedesktop.Application interface of the running instance.
class SingleInstanceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit SingleInstanceAdaptor(SingleInstance* instance);

public slots:
    void Activate(const QVariantMap& platformData);
    // mivo opens no files or addresses: asked to, it comes forward.
    void Open(const QStringList& uris, const QVariantMap& platformData);
    // mivo has no actions of its own: asked for one, it comes forward.
    void ActivateAction(
        const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    SingleInstance* m_instance;
};

} // namespace mivo
