/*
 * Decides whether this launch is the first instance or should hand over to one already running. On
 * a connected session bus it exports an org.freedesktop.Application adaptor and tries to own the
 * application id as a bus name; when someone else owns it, it calls Activate on that owner.
 * Without a bus, or when the bus gives no usable answer, an exclusive flock on a file in the
 * runtime folder decides, and the lock holder listens on a local socket for one-line activate
 * requests. Either way, a request that reaches the first instance ends in activationRequested
 * carrying the desktop's activation token.
 */
#include "Services/SingleInstance.h"

#include "Base/Log.h"
#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mivo {

namespace {

const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");
const QString kActivationTokenKey = QStringLiteral("activation-token");
const QString kStartupIdKey = QStringLiteral("desktop-startup-id");
// The socket's one request and its answer, a line each.
const QByteArray kActivateRequest = QByteArrayLiteral("activate");
// Ends in a newline because the asking side compares it with readLine(), which keeps the newline.
const QByteArray kActivateAnswer = QByteArrayLiteral("ok\n");

// What the desktop handed this launch to activate a window with.
QVariantMap launchPlatformData()
{
    QVariantMap data;
    // Each key is added only when its variable is set and not empty, so the map may be empty.
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(kActivationTokenKey, token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(kStartupIdKey, id);
    return data;
}

} // namespace

SingleInstance::Context SingleInstance::Context::system()
{
    Context context;
    context.appId = QString::fromUtf8(build::kAppId);
    context.bus = QDBusConnection::sessionBus();
    context.runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return context;
}

SingleInstance::SingleInstance(Context context, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
{
}

SingleInstance::~SingleInstance()
{
    // Set only while the object is exported; claimOnBus clears it itself when it falls back to the
    // lock.
    if (m_registered) {
        m_context.bus.unregisterService(m_context.appId);
        m_context.bus.unregisterObject(objectPath());
    }
    if (m_server)
        m_server->close();
    // -1 means no lock is held; closing the descriptor releases the flock.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString SingleInstance::unansweredText()
{
    return QCoreApplication::translate("SingleInstance",
        "mivo is already running but does not answer. Quit it (or end it in a task manager) and open mivo "
        "again.");
}

QString SingleInstance::objectPath() const
{
    // Object paths allow only letters, digits and underscores between slashes:
    // "org.example.my-app" becomes "/org/example/my_app".
    QString path = QLatin1Char('/') + m_context.appId;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

SingleInstance::Claim SingleInstance::claim()
{
    // Without a session bus the lock decides straight away.
    if (m_context.bus.isConnected())
        return claimOnBus();
    return claimWithLock();
}

SingleInstance::Claim SingleInstance::claimOnBus()
{
    // The object answers before the name is ours, so that no request finds
    // the name without it.
    if (!m_registered) {
        // Parented to this object, so it is deleted with it.
        new SingleInstanceAdaptor(this);
        m_registered = m_context.bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
    }
    // Twice at most: the instance that held the name may end between the two steps.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
            = m_context.bus.interface()->registerService(m_context.appId,
                QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) {
            qCWarning(lcApp, "cannot take the application's name on the session bus: %s",
                qUtf8Printable(reply.error().message()));
            break;
        }
        // DontQueueService means any answer other than ServiceRegistered is a name someone else
        // holds.
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Claim::first;
        // Claim::first here means the owner vanished before answering, so the name is requested
        // again.
        const Claim asked = askOverBus();
        if (asked != Claim::first)
            return asked;
    }
    // A bus that will not say who runs: the lock decides.
    if (m_registered) {
        m_context.bus.unregisterObject(objectPath());
        m_registered = false;
    }
    return claimWithLock();
}

// The running instance's answer to Activate; `first` when nobody holds the
// name any more.
SingleInstance::Claim SingleInstance::askOverBus() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_context.appId, objectPath(), kApplicationInterface, QStringLiteral("Activate"));
    call << launchPlatformData();
    // Blocks for at most answerBound, given to the call in milliseconds.
    const QDBusMessage reply = m_context.bus.call(call, QDBus::Block, int(m_context.answerBound.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Claim::handedOver;
    const QString error = reply.errorName();
    // Both errors mean the owner went away between the failed registration and this call.
    if (error == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
        || error == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Claim::first;
    qCWarning(lcApp, "the running instance did not answer: %s", qUtf8Printable(reply.errorMessage()));
    // Any other error, a timeout included, counts as an instance that exists but does not answer.
    return Claim::unanswered;
}

SingleInstance::Claim SingleInstance::claimWithLock()
{
    // For example, runtime folder "/run/user/1000" gives "/run/user/1000/<appId>.lock" and
    // "/run/user/1000/<appId>.socket".
    const QString base = QDir(m_context.runtimeFolder).filePath(m_context.appId);
    const QString socketPath = base + QStringLiteral(".socket");
    if (!QDir().mkpath(m_context.runtimeFolder)) {
        qCWarning(lcApp, "no runtime folder at %s: running without a check for another instance",
            qUtf8Printable(m_context.runtimeFolder));
        // Failing here lets the application start anyway instead of refusing to run.
        return Claim::first;
    }
    const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
    // O_CLOEXEC keeps started programs from inheriting the descriptor and with it the lock.
    m_lockFile = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFile < 0) {
        qCWarning(
            lcApp, "cannot open %s: running without a check for another instance", lockPath.constData());
        return Claim::first;
    }
    // The system drops the lock of a process that ends in any way.
    if (::flock(m_lockFile, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFile);
        // Reset so the destructor does not close the descriptor a second time.
        m_lockFile = -1;
        return askOverSocket(socketPath);
    }
    // A socket left by an instance that was killed is in the way.
    QLocalServer::removeServer(socketPath);
    m_server = new QLocalServer(this);
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    // A failed listen is only logged: this launch still counts as first, and a later launch will
    // time out as unanswered.
    if (!m_server->listen(socketPath))
        qCWarning(lcApp, "cannot listen at %s: %s", qUtf8Printable(socketPath),
            qUtf8Printable(m_server->errorString()));
    return Claim::first;
}

// Asks the instance that holds the lock; it may still be on its way to
// listening, so connecting is tried again until the bound.
SingleInstance::Claim SingleInstance::askOverSocket(const QString& socketPath) const
{
    // One deadline covers connecting, writing and reading together.
    const QDeadlineTimer deadline(m_context.answerBound);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPath);
        // Clamped at zero: Qt takes -1 as waiting with no limit.
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return Claim::unanswered;
        // A short pause so retries do not spin while the first instance starts listening.
        QThread::msleep(50);
    }
    QByteArray request = kActivateRequest;
    const QVariantMap data = launchPlatformData();
    // The activation token is preferred, the startup id used when there is none; a request with a
    // token reads like "activate abc".
    const QString token = data.value(kActivationTokenKey, data.value(kStartupIdKey)).toString();
    if (!token.isEmpty())
        request += ' ' + token.toUtf8();
    socket.write(request + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired()
            || !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return Claim::unanswered;
    }
    // Anything but exactly "ok\n" counts as unanswered.
    return socket.readLine() == kActivateAnswer ? Claim::handedOver : Claim::unanswered;
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each connection is deleted once its peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for more data unless it has already grown past 4096 bytes.
            if (!socket->canReadLine()) {
                // One short line is all a request is.
                if (socket->bytesAvailable() > 4096)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine().trimmed();
            // Only the bare word or the word followed by a space and a token is accepted; anything
            // else closes the connection.
            if (line != kActivateRequest && !line.startsWith(kActivateRequest + ' ')) {
                socket->abort();
                return;
            }
            socket->write(kActivateAnswer);
            socket->flush();
            QVariantMap data;
            // "activate abc" has 12 bytes against 8, so the token is mid(9), "abc"; a startup id
            // sent over the socket is stored under the activation-token key too.
            if (line.size() > kActivateRequest.size())
                data.insert(kActivationTokenKey, QString::fromUtf8(line.mid(kActivateRequest.size() + 1)));
            activate(data);
        });
    }
}

void SingleInstance::activate(const QVariantMap& platformData)
{
    // The activation token wins over the startup id; with neither the signal carries an empty
    // string.
    emit activationRequested(
        platformData.value(kActivationTokenKey, platformData.value(kStartupIdKey)).toString());
}

SingleInstanceAdaptor::SingleInstanceAdaptor(SingleInstance* instance)
    : QDBusAbstractAdaptor(instance)
    , m_instance(instance)
{
}

void SingleInstanceAdaptor::Activate(const QVariantMap& platformData)
{
    m_instance->activate(platformData);
}

void SingleInstanceAdaptor::Open(const QStringList& uris, const QVariantMap& platformData)
{
    // The URIs are ignored: opening files reduces to an activation.
    Q_UNUSED(uris);
    m_instance->activate(platformData);
}

void SingleInstanceAdaptor::ActivateAction(
    const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData)
{
    // The action and its parameters are ignored: any action reduces to an activation.
    Q_UNUSED(actionName);
    Q_UNUSED(parameter);
    m_instance->activate(platformData);
}

} // namespace mivo
