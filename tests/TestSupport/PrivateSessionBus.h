/*
 * Starts a dbus-daemon under a configuration it generates and returns the address the daemon
 * listens on. A test checks available() first, calls start() once, and reads address() only after
 * start() returned an empty string. The temporary folder holds the configuration file and an empty
 * service folder, and lasts as long as the object. The destructor kills the daemon if it is still
 * running.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

namespace mivo::test {

// A session bus of the test's own (dbus-daemon), which starts no service of
// the system's. Its socket is an abstract one: nothing is left on disk and the
// temporary folder's path may be of any length.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    ~PrivateSessionBus()
    {
        // The daemon is killed rather than asked to quit, and the wait keeps the QProcess from
        // being destroyed while its process still runs.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
    }

    // Starts the daemon; the reason when it could not be.
    QString start()
    {
        // The QTemporaryDir could not be created, so there is nowhere to put the configuration.
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        const QString services = m_folder.filePath(QStringLiteral("services"));
        // The configuration names this folder as the service folder, so it is created before the
        // daemon starts.
        QDir().mkpath(services);
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return config.errorString();
        // %1 is a socket name from a fresh UUID, so each instance gets its own bus. %2 is
        // HTML-escaped because the path goes inside XML.
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>unix:abstract=%1</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <servicedir>%2</servicedir>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n")
                .arg(QStringLiteral("mivo-test-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                    services.toHtmlEscaped())
                .toUtf8());
        // Closing flushes the file before the daemon reads it.
        config.close();
        m_daemon.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
            { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address"),
                QStringLiteral("--nofork") });
        if (!m_daemon.waitForStarted())
            return m_daemon.errorString();
        // --print-address makes the daemon write its address as one line on stdout. The loop waits
        // until a whole line is there, allowing up to 10 s for each chunk of output.
        while (!m_daemon.canReadLine()) {
            if (!m_daemon.waitForReadyRead(10000))
                return QStringLiteral("dbus-daemon printed no address");
        }
        // trimmed() drops the trailing newline.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return QString();
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace mivo::test
