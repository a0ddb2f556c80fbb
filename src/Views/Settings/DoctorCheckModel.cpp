/*
 * Holds the helper's doctor checks as a flat list and presents each one through custom roles for
 * DoctorCheckDelegate and through accessible roles. Each status string maps to a symbol, a colour
 * and spoken text by exact comparison, with a neutral fallback for any other value. A Fix action
 * written through setData emits fixRequested instead of changing any data.
 */
#include "Views/Settings/DoctorCheckModel.h"

#include "Views/ItemListAccessible.h"

namespace mivo {

void DoctorCheckModel::setChecks(const QList<DoctorCheck>& checks)
{
    // An equal list skips the reset, so the view keeps its current row when the checks arrive
    // again unchanged.
    if (m_checks == checks)
        return;
    beginResetModel();
    m_checks = checks;
    endResetModel();
}

QString DoctorCheckModel::symbol(const QString& status)
{
    if (status == u"ok")
        return QStringLiteral("checkmark.circle.fill");
    if (status == u"warn")
        return QStringLiteral("exclamationmark.triangle.fill");
    if (status == u"fail")
        return QStringLiteral("xmark.circle.fill");
    return QStringLiteral("minus.circle");
}

ThemeColor DoctorCheckModel::colour(const QString& status)
{
    if (status == u"ok")
        return ThemeColor::green();
    if (status == u"warn")
        return ThemeColor::orange();
    if (status == u"fail")
        return ThemeColor::red();
    return ThemeColor::secondary();
}

QString DoctorCheckModel::statusText(const QString& status)
{
    if (status == u"ok")
        return tr("OK");
    if (status == u"warn")
        return tr("Warning");
    if (status == u"fail")
        return tr("Failed");
    return {};
}

QString DoctorCheckModel::fixAction()
{
    return tr("Fix");
}

int DoctorCheckModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_checks.size());
}

QVariant DoctorCheckModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_checks.size())
        return {};
    const DoctorCheck& check = m_checks[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        // A check without a title shows its id.
        return check.title.value_or(check.id);
    case Qt::AccessibleTextRole: {
        // The status the symbol shows is read with the name.
        const QString status = statusText(check.status);
        const QString title = check.title.value_or(check.id);
        // For example "Disk space, Warning"; a status the model does not know reads only the
        // title.
        return status.isEmpty() ? title : tr("%1, %2").arg(title, status);
    }
    case ItemListAccessible::ActionsRole:
        // Only a fixable check offers Fix to assistive technology.
        return check.fixable.value_or(false) ? QStringList { fixAction() } : QStringList {};
    case DetailRole:
    case Qt::AccessibleDescriptionRole:
        // A missing detail gives an invalid QVariant, which tells the delegate to skip the detail
        // line.
        return check.detail ? QVariant(*check.detail) : QVariant();
    case SymbolRole:
        return symbol(check.status);
    case FixableRole:
        return check.fixable.value_or(false);
    case IdRole:
        return check.id;
    default:
        return {};
    }
}

bool DoctorCheckModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A wrong role, any action text other than Fix, or a check that is not fixable returns false.
    // Nothing is stored either way.
    if (!index.isValid() || index.row() >= m_checks.size() || role != ItemListAccessible::ActionRole
        || value.toString() != fixAction() || !m_checks[index.row()].fixable.value_or(false))
        return false;
    emit fixRequested(m_checks[index.row()].id);
    return true;
}

} // namespace mivo
