#pragma once

#include <QCoreApplication>

class QAbstractItemView;

namespace mivo {

// How assistive technology reads the detail list: a list named "Tracks" whose
// items are its rows (ItemListAccessible; pressing a row presses its painted
// button), told of each row whose data changed.
class DetailListAccessibility {
    Q_DECLARE_TR_FUNCTIONS(DetailListAccessibility)

public:
    static void install(QAbstractItemView& list);
    // The data of one row changed: assistive technology reads that row again.
    static void rowChanged(QAbstractItemView& list, int row);
};

} // namespace mivo
