/*
 * Sets up how assistive technology reads the detail list and tells it when a single row's data
 * changes.
 */
#include "Views/Detail/DetailListAccessibility.h"

#include "Views/ViewAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace mivo {

void DetailListAccessibility::install(QAbstractItemView& list)
{
    list.setAccessibleName(tr("Tracks"));
    // Its rows have the focus only while the list has it.
    ViewAccessibility::setItemList(&list, QAccessible::List, QAccessible::ListItem);
}

void DetailListAccessibility::rowChanged(QAbstractItemView& list, int row)
{
    // Nothing is sent when no assistive technology is active, so the event is not built for
    // nothing.
    if (!QAccessible::isActive())
        return;
    // The event covers exactly one cell, the given row in column 0.
    QAccessibleTableModelChangeEvent event(&list, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(row);
    event.setLastRow(row);
    event.setFirstColumn(0);
    event.setLastColumn(0);
    QAccessible::updateAccessibility(&event);
}

} // namespace mivo
