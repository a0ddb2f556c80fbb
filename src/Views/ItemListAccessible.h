#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemModel;
class QAbstractItemView;

namespace mivo {

// A view whose rows carry a painted button of their own: an assistive press
// of the row presses that button, as a click on it does.
class PressableRows {
public:
    virtual bool canPressRow(const QModelIndex& index) const = 0;
    virtual void pressRow(const QModelIndex& index) = 0;

protected:
    ~PressableRows() = default;
};

// A delegate that paints a row's own actions (ItemListAccessible::ActionsRole)
// as buttons says where, in the view's viewport, it draws each.
class RowActionButtons {
public:
    virtual QRect actionButtonRect(
        const QAbstractItemView* view, const QModelIndex& index, const QString& action) const = 0;

protected:
    ~RowActionButtons() = default;
};

// A list of painted rows as assistive technology reads it: each row of the
// model's first column is one item, named by the model's Qt::AccessibleTextRole
// (else its display text) and described by Qt::AccessibleDescriptionRole, with
// the states the row shows: selected, focused (the current row of a focused
// list), checked (Qt::CheckStateRole of a checkable row) and, where the model
// answers ExpandedRole, expanded or collapsed. A model that answers SelectedRole
// says which rows are selected instead of the view's selection (a row picked as
// the one to use). A row's actions are a click's: a checkable row toggles, a
// row of a pop-up's list is chosen, a row of a view that is PressableRows
// presses its button; any selectable row can be made the current one. A model
// that answers ActionsRole offers those actions on the row besides, and each as
// a push button of its own, a child of the row, named by the action and
// described by the row's display text (drawn where the view's delegate says,
// when it is RowActionButtons); doing one, or pressing its button, sets its
// name on the row as ActionRole, so the model does what the row's button or
// key does.
//
// A row tells of its states changing (opened, closed, picked, checked); on a
// view whose kTellsTextChanges property is true, also of its name or its
// description changing. That suits rows whose text says a step that changes
// now and then (a tool installing), not rows whose text follows a running
// count, which a screen reader would read out at every step.
class ItemListAccessible : public QAccessibleWidget {
public:
    static constexpr const char* kTellsTextChanges = "mivoTellsRowTextChanges";

    // bool; absent for a row that does not fold.
    static constexpr int ExpandedRole = Qt::UserRole + 0x4d00;
    // bool; absent where the view's selection decides.
    static constexpr int SelectedRole = Qt::UserRole + 0x4d01;
    // QStringList: the row's own actions, in the order offered.
    static constexpr int ActionsRole = Qt::UserRole + 0x4d02;
    // Written with the name of the action done (setData).
    static constexpr int ActionRole = Qt::UserRole + 0x4d03;

    ItemListAccessible(QAbstractItemView* view, QAccessible::Role role, QAccessible::Role itemRole);
    ~ItemListAccessible() override;

    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QAbstractItemView* view() const;

private:
    QAccessibleInterface* itemFor(const QModelIndex& index) const;
    void forgetStaleItems() const;
    void follow() const;
    // Tells of the rows that opened, closed, were picked, checked or unchecked
    // (and, where asked for, of those whose texts changed).
    void rowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QAccessible::Role m_itemRole;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QHash<QPersistentModelIndex, QAccessible::Id> m_items;
    mutable QMetaObject::Connection m_dataChanged;
};

} // namespace mivo
