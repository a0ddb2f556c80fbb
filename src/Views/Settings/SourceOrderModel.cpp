/*
 * A flat list model of the download sources in their chosen order, where each row's check state
 * comes from a separate list of enabled sources. setOrder and setEnabled bring that state in from
 * outside. A view toggling a check does not change the model itself: it only emits
 * enableRequested. Rows move through drag and drop via moveRows, or through the accessible Move Up
 * and Move Down actions, which go through moveRow to moveRows; every successful move emits
 * reordered.
 */
#include "Views/Settings/SourceOrderModel.h"

#include "Models/ServiceCatalog.h"
#include "Views/ItemListAccessible.h"

namespace mivo {

// The order used until setOrder is first called.
SourceOrderModel::SourceOrderModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_order { SourceId::soulseek, SourceId::bandcamp, SourceId::soundcloud, SourceId::youtube }
{
}

void SourceOrderModel::setOrder(const QList<SourceId>& order)
{
    // An equal order skips the reset, so views keep their selection and scroll position.
    if (m_order == order)
        return;
    beginResetModel();
    m_order = order;
    endResetModel();
}

void SourceOrderModel::setEnabled(const QList<SourceId>& enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Only the check state depends on the enabled list, so every row is reported as changed
    // instead of resetting the model. An empty order has no valid range to report.
    if (!m_order.isEmpty())
        emit dataChanged(index(0), index(int(m_order.size()) - 1), { Qt::CheckStateRole });
}

int SourceOrderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant SourceOrderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.size())
        return {};
    const SourceId source = m_order[index.row()];
    const ServiceCatalog::DownloadSourceInfo& info = ServiceCatalog::downloadSource(source);
    switch (role) {
    case Qt::DisplayRole:
        return info.name;
    case Qt::AccessibleTextRole:
        // The row is read as its switch.
        return tr("Enable %1").arg(info.name);
    case Qt::AccessibleDescriptionRole:
    case BlurbRole:
        return info.blurb;
    case AssetRole:
        return info.assetName;
    case SourceRole:
        return int(source);
    case Qt::CheckStateRole:
        return isEnabled(source) ? Qt::Checked : Qt::Unchecked;
    // An action is offered only where the move is possible: the first row has no Move Up and the
    // last row has no Move Down.
    case ItemListAccessible::ActionsRole: {
        QStringList actions;
        if (index.row() > 0)
            actions.append(moveUpAction());
        if (index.row() + 1 < m_order.size())
            actions.append(moveDownAction());
        return actions;
    }
    default:
        return {};
    }
}

bool SourceOrderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.isValid() && role == ItemListAccessible::ActionRole) {
        const QString action = value.toString();
        if (action == moveUpAction())
            return moveRow(index.row(), -1);
        if (action == moveDownAction())
            return moveRow(index.row(), 1);
        return false;
    }
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // This only asks for the change. The check state updates when setEnabled brings in a new list.
    emit enableRequested(m_order[index.row()], value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags SourceOrderModel::flags(const QModelIndex& index) const
{
    // The invalid index is the root, so drops are accepted between rows and after the last one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable;
}

QString SourceOrderModel::moveUpAction()
{
    return tr("Move Up");
}

QString SourceOrderModel::moveDownAction()
{
    return tr("Move Down");
}

bool SourceOrderModel::moveRow(int row, int direction)
{
    // Worked examples: row 1 moving down gives to = 2 and destination 3, which moveRows turns into
    // insertion at 2. Row 2 moving up gives destination 1.
    const int to = row + direction;
    if (row < 0 || row >= m_order.size() || to < 0 || to >= m_order.size())
        return false;
    // A row goes in front of the row it passes; down, that is behind the next one.
    return moveRows({}, row, 1, {}, direction < 0 ? to : to + 1);
}

Qt::DropActions SourceOrderModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool SourceOrderModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
    const QModelIndex& destinationParent, int destinationChild)
{
    // Only top-level rows can move. The destination may equal the size, which means after the last
    // row.
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0
        || sourceRow + count > m_order.size() || destinationChild < 0 || destinationChild > m_order.size())
        return false;
    // Moving a block onto itself or just behind itself changes nothing.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    // beginMoveRows can refuse a move, so this check comes before m_order is touched.
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    const QList<SourceId> moved = m_order.mid(sourceRow, count);
    m_order.remove(sourceRow, count);
    // A destination after the block shifts down by the removed count. For example, with four
    // sources, moving row 0 to destination 3 removes it, then inserts it at 2, just before the
    // source that was row 3. A destination before the block is unaffected by the removal.
    const qsizetype insertAt = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (qsizetype i = 0; i < moved.size(); ++i)
        m_order.insert(insertAt + i, moved[i]);
    endMoveRows();
    // Emitted after endMoveRows, so listeners read the new order.
    emit reordered();
    return true;
}

} // namespace mivo
