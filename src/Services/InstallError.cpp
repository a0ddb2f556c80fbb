/*
 * Builds the errors thrown when installing or removing the command-line tool, one factory per
 * kind, and turns a kind and its detail into the sentence shown to the user; escalationFailed and
 * ioFailed carry a message, noHelper and abandoned carry none.
 */
#include "Services/InstallError.h"

namespace mivo {

InstallError::InstallError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
    // Computed once here, so what() can return a pointer into a member that lives as long as the
    // error.
    m_what = userText().toUtf8();
}

InstallError InstallError::escalationFailed(QString message)
{
    return { Kind::escalationFailed, std::move(message) };
}

InstallError InstallError::ioFailed(QString message)
{
    return { Kind::ioFailed, std::move(message) };
}

InstallError InstallError::noHelper()
{
    return { Kind::noHelper, {} };
}

InstallError InstallError::abandoned()
{
    return { Kind::abandoned, {} };
}

QString InstallError::userText() const
{
    switch (m_kind) {
    case Kind::escalationFailed:
        return QStringLiteral("Administrator authorization failed: ") + m_detail;
    case Kind::ioFailed:
        return QStringLiteral("Could not install the CLI: ") + m_detail;
    case Kind::noHelper:
        return QStringLiteral("The bundled mivo helper could not be located.");
    case Kind::abandoned:
        return QStringLiteral("The command-line tool was left as it was because mivo quit.");
    }
    return {};
}

} // namespace mivo
