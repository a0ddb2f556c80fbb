/*
 * Exposes an item view's rows to assistive technology. ItemListAccessible stands for the view, and
 * each row gets an ItemAccessible made on demand, registered with QAccessible and cached by
 * persistent index until the row goes away or the view's model changes. The actions a row lists
 * under ActionsRole become child RowActionButtons, cached per action name. Pressing either a
 * button or a row's own action writes the action name back to the model under ActionRole. Rows
 * remember their expanded, selected, checked and, when asked, text values. On dataChanged,
 * rowsChanged collects the differences from cached rows and posts state and text change events.
 */
#include "Views/ItemListAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>

namespace mivo {

namespace {

// The pop-up whose list `view` is, if it is one.
QComboBox* popUpOf(const QAbstractItemView* view)
{
    // The view's parent is taken as the pop-up's container, and the container's parent as the
    // combo box. Any other arrangement gives nullptr.
    const QWidget* container = view ? view->parentWidget() : nullptr;
    return container ? qobject_cast<QComboBox*>(container->parentWidget()) : nullptr;
}

std::optional<bool> checkedOf(const QModelIndex& index)
{
    // Empty when the row isn't user-checkable or has no check state. A partially checked row
    // counts as unchecked.
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsUserCheckable))
        return std::nullopt;
    const QVariant check = index.data(Qt::CheckStateRole);
    return check.isValid() ? std::optional<bool>(check.toInt() == Qt::Checked) : std::nullopt;
}

// One of a row's own actions as the button the row draws for it: pressing
// it does the action, as a click on the drawn button does.
class RowActionButton : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds the view by QPointer and the row by persistent index, so it reports invalid rather
    // than dangling when either goes away.
    RowActionButton(QAbstractItemView* view, const QModelIndex& index, const QString& action)
        : m_view(view)
        , m_index(index)
        , m_action(action)
    {
    }

    // Also invalid once the row stops listing this action under ActionsRole, so a cached button
    // for a dropped action goes quiet.
    bool isValid() const override
    {
        return m_view && m_index.isValid()
            && m_index.data(ItemListAccessible::ActionsRole).toStringList().contains(m_action);
    }
    // No QObject backs the button; ItemAccessible::indexOfChild uses that to recognise its
    // buttons.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        QAccessibleInterface* list = m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
        // The parent is the list's interface for the same row, looked up by row number.
        return list && m_index.isValid() ? list->child(m_index.row()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return m_action;
        case QAccessible::Description:
            // The row's display text, telling which row the button acts on.
            return m_index.data(Qt::DisplayRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // A delegate implementing RowActionButtons gives the drawn button's rectangle; otherwise
        // the whole row stands in. Viewport coordinates are then shifted to screen coordinates.
        const auto* buttons = dynamic_cast<const RowActionButtons*>(m_view->itemDelegateForIndex(m_index));
        const QRect drawn
            = buttons ? buttons->actionButtonRect(m_view, m_index, m_action) : m_view->visualRect(m_index);
        return drawn.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (!m_index.flags().testFlag(Qt::ItemIsEnabled) || !m_view->isEnabled())
            state.disabled = true;
        // Offscreen when the row's rectangle doesn't meet the viewport, as for a row scrolled
        // away.
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
            state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        // A disabled button offers no press, so doAction ignores it.
        if (!isValid() || state().disabled)
            return {};
        return { pressAction() };
    }

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        // The press reaches the model as a setData of the action name under ActionRole. The
        // const_cast is there because a persistent index only hands out a const model.
        const_cast<QAbstractItemModel*>(m_index.model())
            ->setData(m_index, m_action, ItemListAccessible::ActionRole);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QString& action() const { return m_action; }

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    QString m_action;
};

// One row of a list, for as long as the row is there.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // States are captured at construction, so the first takeChanges() reports only what changed
    // after the row was first exposed. Texts are tracked only when the view's kTellsTextChanges
    // property is true.
    ItemAccessible(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role)
        : m_view(view)
        , m_index(index)
        , m_role(role)
        , m_expanded(expanded())
        , m_picked(picked())
        , m_checked(checkedOf(index))
        , m_tellsTexts(view->property(ItemListAccessible::kTellsTextChanges).toBool())
    {
        if (m_tellsTexts) {
            m_name = text(QAccessible::Name);
            m_description = text(QAccessible::Description);
        }
    }

    ~ItemAccessible() override
    {
        // Button interfaces registered by child() are deleted with their row.
        for (const QAccessible::Id id : std::as_const(m_buttons))
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }

    // The buttons of the row's own actions.
    int childCount() const override { return isValid() ? int(ownActions().size()) : 0; }
    // Buttons are made lazily and cached by action name, so asking for the same action again
    // returns the same interface even after its position in the list changes.
    QAccessibleInterface* child(int index) const override
    {
        const QStringList actions = isValid() ? ownActions() : QStringList();
        if (index < 0 || index >= actions.size())
            return nullptr;
        const QString& action = actions[index];
        if (const auto found = m_buttons.constFind(action); found != m_buttons.constEnd())
            return QAccessible::accessibleInterface(found.value());
        auto* button = new RowActionButton(m_view, m_index, action);
        // The id is kept so that the destructor can delete the interface.
        m_buttons.insert(action, QAccessible::registerAccessibleInterface(button));
        return button;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only object-less buttons whose parent is this row count. The index is the action's
        // current position in ownActions(), or -1 if the row no longer lists it.
        if (!child || child->object() || child->role() != QAccessible::Button || child->parent() != this)
            return -1;
        return int(ownActions().indexOf(static_cast<const RowActionButton*>(child)->action()));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Each button's screen rectangle is tested in order and the first one containing the point
        // wins. A point outside every button gives nullptr, not the row itself.
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface* button = child(index);
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QAccessible::Role role() const override { return m_role; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            // The accessible text role is preferred; an empty one falls back to the display text.
            const QString text = m_index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : text;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        case QAccessible::Help:
            return m_index.data(Qt::ToolTipRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = m_view->visualRect(m_index);
        return shown.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = m_index.flags();
        if (!flags.testFlag(Qt::ItemIsEnabled) || !m_view->isEnabled())
            state.disabled = true;
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
            state.offscreen = true;
        // Selectable rows are also focusable. The view's selection mode decides whether extended
        // or multi selection is reported.
        if (flags.testFlag(Qt::ItemIsSelectable)) {
            state.selectable = true;
            state.focusable = true;
            if (m_view->selectionMode() == QAbstractItemView::ExtendedSelection)
                state.extSelectable = true;
            if (m_view->selectionMode() == QAbstractItemView::MultiSelection)
                state.multiSelectable = true;
        }
        // A model value under SelectedRole overrides the selection model. Without it the view's
        // selection model decides, and with neither the row reads as unselected.
        if (const std::optional<bool> chosen = picked())
            state.selected = *chosen;
        else if (m_view->selectionModel())
            state.selected = m_view->selectionModel()->isSelected(m_index);
        // Focused only while the view itself has focus and this row is its current one.
        if (m_view->hasFocus() && m_view->currentIndex() == m_index)
            state.focused = true;
        if (const std::optional<bool> checked = checkedOf(m_index)) {
            state.checkable = true;
            state.checked = *checked;
        }
        // Expandable only when the model answers ExpandedRole; collapsed is then always the
        // opposite of expanded.
        if (const std::optional<bool> open = expanded()) {
            state.expandable = true;
            state.expanded = *open;
            state.collapsed = !*open;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        // A disabled view or row offers no actions at all, not even its own.
        if (!isValid() || !m_view->isEnabled() || !m_index.flags().testFlag(Qt::ItemIsEnabled))
            return {};
        QStringList names;
        // The order is press, toggle, set focus, then the row's own actions in model order.
        if (canPress())
            names << pressAction();
        if (checkedOf(m_index))
            names << toggleAction();
        if (m_index.flags().testFlag(Qt::ItemIsSelectable))
            names << setFocusAction();
        names << ownActions();
        return names;
    }

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        // Own actions are checked first, so an own action that shares a name with a standard one
        // goes to the model.
        if (ownActions().contains(name)) {
            const_cast<QAbstractItemModel*>(m_index.model())
                ->setData(m_index, name, ItemListAccessible::ActionRole);
            return;
        }
        if (name == pressAction()) {
            press();
        } else if (name == toggleAction()) {
            // As a click on the row's switch: the model is asked, and the row
            // shows what it then says.
            m_view->model()->setData(
                m_index, *checkedOf(m_index) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else if (name == setFocusAction()) {
            // The view takes focus before the row becomes current, after which focusChild()
            // reports this row.
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->setCurrentIndex(m_index);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QPersistentModelIndex& index() const { return m_index; }

    bool canPress() const
    {
        // Every row of a combo box's list can be pressed. In other views, the view must implement
        // PressableRows and accept this row.
        if (popUpOf(m_view))
            return true;
        const auto* pressable = dynamic_cast<const PressableRows*>(m_view.data());
        return pressable && pressable->canPressRow(m_index);
    }

    void press()
    {
        if (QComboBox* box = popUpOf(m_view)) {
            // Chosen as the keyboard chooses in the open list: the pop-up
            // closes and tells of the choice as it does after a click.
            if (!m_view->isVisible())
                box->showPopup();
            m_view->setCurrentIndex(m_index);
            // Sent straight to the view with sendEvent, so it is handled before press() returns.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(m_view, &enter);
            return;
        }
        if (auto* pressable = dynamic_cast<PressableRows*>(m_view.data()))
            pressable->pressRow(m_index);
    }

    QStringList ownActions() const { return m_index.data(ItemListAccessible::ActionsRole).toStringList(); }

    std::optional<bool> expanded() const
    {
        // Only a valid QVariant under ExpandedRole counts; a row the model says nothing about is
        // not expandable.
        const QVariant open = m_index.isValid() ? m_index.data(ItemListAccessible::ExpandedRole) : QVariant();
        return open.isValid() ? std::optional<bool>(open.toBool()) : std::nullopt;
    }

    std::optional<bool> picked() const
    {
        const QVariant chosen
            = m_index.isValid() ? m_index.data(ItemListAccessible::SelectedRole) : QVariant();
        return chosen.isValid() ? std::optional<bool>(chosen.toBool()) : std::nullopt;
    }

    // What of the row's model-given states changed since it was last asked,
    // and of its texts when its view tells of those.
    struct Changes {
        QAccessible::State states;
        bool name = false;
        bool description = false;
    };
    // Compares the current model values with the remembered ones, stores the new ones and reports
    // which differed. Expanded and collapsed are flagged together, since one flips with the other.
    // Example: a row going from unchecked to checked sets changed.checked, and a second call with
    // nothing changed in between reports nothing.
    Changes takeChanges()
    {
        Changes changes;
        QAccessible::State& changed = changes.states;
        const std::optional<bool> open = expanded();
        if (open != m_expanded) {
            changed.expanded = true;
            changed.collapsed = true;
        }
        const std::optional<bool> chosen = picked();
        if (chosen != m_picked)
            changed.selected = true;
        const std::optional<bool> checked = checkedOf(m_index);
        if (checked != m_checked)
            changed.checked = true;
        m_expanded = open;
        m_picked = chosen;
        m_checked = checked;
        // Without kTellsTextChanges the texts are never read here, so name and description stay
        // false.
        if (!m_tellsTexts)
            return changes;
        const QString name = text(QAccessible::Name);
        const QString description = text(QAccessible::Description);
        changes.name = name != m_name;
        changes.description = description != m_description;
        m_name = name;
        m_description = description;
        return changes;
    }

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    QAccessible::Role m_role;
    std::optional<bool> m_expanded;
    std::optional<bool> m_picked;
    std::optional<bool> m_checked;
    bool m_tellsTexts;
    QString m_name;
    QString m_description;
    // Mutable because the const child() fills it.
    mutable QHash<QString, QAccessible::Id> m_buttons;
};

ItemAccessible* asItem(QAccessibleInterface* iface)
{
    // Unchecked cast. Callers pass only interfaces taken from m_items, or ones indexOfChild has
    // first screened by object() and parent().
    return static_cast<ItemAccessible*>(iface);
}

} // namespace

// Starts following the view's model at once, so dataChanged is connected before any row is asked
// for.
ItemListAccessible::ItemListAccessible(
    QAbstractItemView* view, QAccessible::Role role, QAccessible::Role itemRole)
    : QAccessibleWidget(view, role)
    , m_itemRole(itemRole)
{
    follow();
}

ItemListAccessible::~ItemListAccessible()
{
    // The connection's context is the view, not this interface, so it is cut here before the rows
    // are deleted.
    QObject::disconnect(m_dataChanged);
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QAbstractItemView* ItemListAccessible::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

void ItemListAccessible::follow() const
{
    // Keeps the cache tied to the view's current model. A new model deletes every cached row and
    // moves the dataChanged connection to the new model. With no model, the list reads as empty.
    if (m_model == view()->model())
        return;
    QObject::disconnect(m_dataChanged);
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    m_items.clear();
    m_model = view()->model();
    if (!m_model)
        return;
    // Called from const methods, yet the lambda needs a non-const pointer to update rows.
    auto* self = const_cast<ItemListAccessible*>(this);
    m_dataChanged = QObject::connect(m_model, &QAbstractItemModel::dataChanged, view(),
        [self](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            self->rowsChanged(topLeft, bottomRight);
        });
}

void ItemListAccessible::forgetStaleItems() const
{
    // Rows whose persistent index became invalid, such as removed rows, are deleted and dropped.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it.key().isValid()) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_items.erase(it);
    }
}

QAccessibleInterface* ItemListAccessible::parent() const
{
    // A pop-up's list belongs to its pop-up, not to the window it opens in.
    if (QComboBox* box = popUpOf(view()))
        return QAccessible::queryAccessibleInterface(box);
    return QAccessibleWidget::parent();
}

int ItemListAccessible::childCount() const
{
    follow();
    // One child per row under the view's root index.
    return m_model ? m_model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface* ItemListAccessible::itemFor(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // Looked up by persistent index, so a row keeps the same interface when it moves.
    const auto found = m_items.constFind(QPersistentModelIndex(index));
    if (found != m_items.constEnd())
        return QAccessible::accessibleInterface(found.value());
    // Stale entries are swept only when the cache holds at least as many entries as the model has
    // rows, which keeps removed rows from piling up. Example: a 10-row model with 10 cached
    // entries sweeps before adding an eleventh.
    if (m_items.size() >= m_model->rowCount(view()->rootIndex()))
        forgetStaleItems();
    auto* item = new ItemAccessible(view(), index, m_itemRole);
    m_items.insert(QPersistentModelIndex(index), QAccessible::registerAccessibleInterface(item));
    return item;
}

QAccessibleInterface* ItemListAccessible::child(int index) const
{
    follow();
    if (!m_model || index < 0 || index >= m_model->rowCount(view()->rootIndex()))
        return nullptr;
    return itemFor(m_model->index(index, 0, view()->rootIndex()));
}

int ItemListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Object-less children whose parent is this list are taken as rows; their index is their
    // current row number. Buttons have a row as their parent, so they are excluded.
    if (!child || child->object() || child->parent() != this)
        return -1;
    const QPersistentModelIndex& index = asItem(const_cast<QAccessibleInterface*>(child))->index();
    return index.isValid() ? index.row() : -1;
}

QAccessibleInterface* ItemListAccessible::focusChild() const
{
    // Without view focus no row is reported focused, matching ItemAccessible::state().
    if (!view()->hasFocus())
        return nullptr;
    follow();
    return m_model ? itemFor(view()->currentIndex()) : nullptr;
}

QAccessibleInterface* ItemListAccessible::childAt(int x, int y) const
{
    follow();
    // Screen coordinates are mapped into the viewport, where indexAt works. A point over no row
    // gives an invalid index and so nullptr.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    return m_model ? itemFor(view()->indexAt(local)) : nullptr;
}

void ItemListAccessible::rowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Each row of the range is looked up at column 0 under the range's parent. Rows never exposed
    // have no cached interface and are skipped.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const auto found = m_items.constFind(QPersistentModelIndex(m_model->index(row, 0, topLeft.parent())));
        if (found == m_items.constEnd())
            continue;
        QAccessibleInterface* item = QAccessible::accessibleInterface(found.value());
        if (!item)
            continue;
        const auto [changed, name, description] = asItem(item)->takeChanges();
        // A single state-change event carries all the flagged states together.
        if (changed.expanded || changed.selected || changed.checked) {
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        }
        // Name and description changes each get their own event.
        for (const auto& [changedText, type] : { std::pair { name, QAccessible::NameChanged },
                 std::pair { description, QAccessible::DescriptionChanged } }) {
            if (!changedText)
                continue;
            QAccessibleEvent event(item, type);
            QAccessible::updateAccessibility(&event);
        }
    }
}

} // namespace mivo
