/*
 * Installs, once per process, an accessibility factory that decides how marked widgets are
 * presented to assistive technology. Widgets are marked by dynamic properties set through setRole,
 * setItemList and setPageTab. Each of these drops any interface already built, so the factory is
 * asked again. The factory checks those marks first, then gives combo boxes a PopUp interface, a
 * combo box's list an item-list interface, and plain container classes a ShownChildren interface
 * that leaves out hidden and helper children. CurrentRowTeller follows lists so that entering one
 * announces its current row after the list itself.
 */
#include "Views/ViewAccessibility.h"

#include "Styling/AtomAccessibility.h"
#include "Views/ItemListAccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFocusFrame>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QSplitterHandle>
#include <QWidget>
#include <mutex>

namespace mivo::ViewAccessibility {

namespace {

// Dynamic property names: the setters write them and the factory reads them, so both must use
// these same constants.
constexpr const char* kRole = "mivoAccessibleRole";
constexpr const char* kPageTab = "mivoAccessiblePageTab";
constexpr const char* kItemRole = "mivoAccessibleItemRole";
constexpr const char* kTellsCurrentRow = "mivoTellsCurrentRow";

// Roles listed here are treated as having no children, so ShownChildren reports none for them even
// when the widget holds child widgets.
bool isLeaf(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Animation:
    case QAccessible::ProgressBar:
    case QAccessible::Indicator:
    case QAccessible::Separator:
        return true;
    default:
        return false;
    }
}

// A widget that lists, of its children, only those that show: not hidden, not
// a window of their own, not decoration, not the toolkit's own helpers (nor
// a splitter's handle, which only the pointer moves).
class ShownChildren : public QAccessibleWidget {
public:
    ShownChildren(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
        , m_leaf(isLeaf(role))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // A tool bar is named by its title, as a window is.
        if (t == QAccessible::Name && text.isEmpty() && role() == QAccessible::ToolBar)
            text = widget()->windowTitle();
        return text;
    }

    // Recomputed on every call from the same filter as child and indexOfChild, so the count and
    // indices agree at the moment they are asked.
    int childCount() const override { return int(shown().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shown();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        // A widget that is not currently shown is not in the list, so indexOf gives -1, which
        // means "not a child".
        return int(shown().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shown() const
    {
        QList<QWidget*> result;
        if (m_leaf)
            return result;
        for (QObject* object : widget()->children()) {
            if (!object->isWidgetType())
                continue;
            auto* child = static_cast<QWidget*>(object);
            // A child counts only if it is visible, not its own window, not marked hidden for
            // accessibility, and not a focus frame, menu, splitter handle or rubber band.
            if (child->isWindow() || child->isHidden() || ViewAccessibility::isHidden(child)
                || qobject_cast<QFocusFrame*>(child) || qobject_cast<QMenu*>(child)
                || qobject_cast<QSplitterHandle*>(child)
                || child->objectName() == QLatin1String("qt_rubberband"))
                continue;
            result.append(child);
        }
        return result;
    }

    bool m_leaf;
};

// One tab of a row of tabs: selected while its button is checked; choosing it
// is pressing it.
class PageTab : public QAccessibleWidget {
public:
    explicit PageTab(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::PageTab)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // A button with no accessible name falls back to its text, with the '&' mnemonic markers
        // taken out.
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text().remove(QLatin1Char('&'));
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Checkable and checked are cleared so the button's checked state is reported only as
        // selection, as a tab's is.
        state.checkable = false;
        state.checked = false;
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        // A disabled tab ignores the press action rather than clicking.
        if (name == pressAction() && button()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Entering a list tells of its current row after the list: the toolkit tells
// of the list's focus once the list has handled it, so the row's turn comes on
// the next pass of the event loop, while the list still has the focus.
class CurrentRowTeller : public QObject {
public:
    static void follow(QAbstractItemView* view)
    {
        // The property guards against a second filter on a view that both setItemList and a PopUp
        // could follow.
        if (view->property(kTellsCurrentRow).toBool())
            return;
        view->setProperty(kTellsCurrentRow, true);
        // The filter is parented to the view, so it is deleted along with it.
        view->installEventFilter(new CurrentRowTeller(view));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The QPointer turns into null if the view is destroyed before the queued call runs,
            // and tell then returns early.
            const QPointer<QAbstractItemView> view(static_cast<QAbstractItemView*>(watched));
            QMetaObject::invokeMethod(
                this, [view] { tell(view); }, Qt::QueuedConnection);
        }
        // Returning false lets the list handle its focus event as usual; the filter only observes
        // it.
        return false;
    }

private:
    explicit CurrentRowTeller(QAbstractItemView* view)
        : QObject(view)
    {
    }

    static void tell(QAbstractItemView* view)
    {
        // If focus has left the list by the time the queued call runs, there is nothing to
        // announce.
        if (!view || !view->hasFocus())
            return;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface* row = list ? list->focusChild() : nullptr;
        // A list with no current row reports no focus child, or reports itself, and no row event
        // is sent.
        if (!row || row == list)
            return;
        QAccessibleEvent event(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
};

// A pop-up button: named by its label (the row's title) and giving its current
// choice as its value and its text (which screen readers read as a pop-up's
// choice); its list is the one child.
class PopUp : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PopUp(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        if (box->view())
            CurrentRowTeller::follow(box->view());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The choice as read-only text.
    QString text(int start, int end) const override { return box()->currentText().mid(start, end - start); }
    int characterCount() const override { return int(box()->currentText().size()); }
    // The text is read-only, so there is never a selection and the cursor stays at 0; the setters
    // below do nothing.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    QString text(QAccessible::Text t) const override
    {
        // The value is always the current choice, whatever name the widget has.
        if (t == QAccessible::Value)
            return box()->currentText();
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            // With no name of its own, the box borrows the name of the first widget that labels
            // it, such as a label whose buddy is the box.
            const auto labels = relations(QAccessible::Label);
            if (!labels.isEmpty() && labels.first().first)
                text = labels.first().first->text(QAccessible::Name);
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // The box counts as expanded exactly while its pop-up list is visible.
        const bool open = box()->view() && box()->view()->isVisible();
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }

    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return { showMenuAction(), pressAction() }; }
    void doAction(const QString& name) override
    {
        // Both actions open the pop-up, and only while the box is enabled.
        if ((name == showMenuAction() || name == pressAction()) && box()->isEnabled())
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessible::Role containerRole(const QString& className, const QWidget* widget)
{
    // Pop-up and tooltip top-levels are not reported as windows, so such a container falls back to
    // Client.
    const bool window
        = widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip;
    if (className == QLatin1String("QDialog"))
        return QAccessible::Dialog;
    if (className == QLatin1String("QToolBar"))
        return QAccessible::ToolBar;
    if (className == QLatin1String("QSplitter"))
        return QAccessible::Splitter;
    // A frame drawn as a horizontal or vertical line is reported as a separator, and isLeaf then
    // gives it no children.
    if (className == QLatin1String("QFrame")) {
        const auto shape = static_cast<const QFrame*>(widget)->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return QAccessible::Separator;
    }
    return window ? QAccessible::Window : QAccessible::Client;
}

bool isContainerClass(const QString& className)
{
    // Matched by exact class name. The toolkit asks the factory again with each superclass's name,
    // so a subclass not listed here can still match through one of its bases.
    static const QStringList names { QStringLiteral("QWidget"), QStringLiteral("QFrame"),
        QStringLiteral("QStackedWidget"), QStringLiteral("QScrollArea"),
        QStringLiteral("QAbstractScrollArea"), QStringLiteral("QToolBar"), QStringLiteral("QSplitter"),
        QStringLiteral("QMainWindow"), QStringLiteral("QDialog") };
    return names.contains(className);
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // What a widget was told it is decides before anything its classes say.
    if (className == QLatin1String(object->metaObject()->className())) {
        if (widget->property(kPageTab).toBool())
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                return new PageTab(button);
        const QVariant role = widget->property(kRole);
        const QVariant itemRole = widget->property(kItemRole);
        // A role together with an item role makes an item view an ItemListAccessible; a role
        // alone, on any widget, gives ShownChildren.
        if (role.isValid() && itemRole.isValid())
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                return new ItemListAccessible(
                    view, QAccessible::Role(role.toInt()), QAccessible::Role(itemRole.toInt()));
        if (role.isValid())
            return new ShownChildren(widget, QAccessible::Role(role.toInt()));
    }
    // Reached for a QComboBox or, through its superclass names, any subclass of it.
    if (className == QLatin1String("QComboBox"))
        return new PopUp(static_cast<QComboBox*>(widget));
    // A pop-up's list: its rows are chosen as a click chooses them, and only
    // the open list's current row has the focus.
    if (className == QLatin1String("QComboBoxListView"))
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            return new ItemListAccessible(view, QAccessible::List, QAccessible::ListItem);
    if (isContainerClass(className))
        return new ShownChildren(widget, containerRole(className, widget));
    return nullptr;
}

// Drops what the toolkit made of the widget before it was given its role (a
// widget tells of its name as it gets it, which makes its interface), so the
// next question is answered by the rules above.
void renew(QWidget* widget)
{
    // The interface the toolkit cached for this widget is deleted; the next query goes through the
    // factory, which now sees the new properties.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void install()
{
    static std::once_flag once;
    // call_once keeps the factory from being installed twice, even when install is first called
    // from several threads.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    install();
    // Stored as an int; the factory casts it back to a role.
    widget->setProperty(kRole, int(role));
    renew(widget);
}

void hide(QWidget* widget)
{
    install();
    AtomAccessibility::hide(widget);
}

bool isHidden(const QWidget* widget)
{
    return AtomAccessibility::isHidden(widget);
}

void setItemList(QAbstractItemView* view, QAccessible::Role role, QAccessible::Role itemRole)
{
    // Set before setRole because setRole renews the interface, and the factory needs both
    // properties present to build the item list.
    view->setProperty(kItemRole, int(itemRole));
    setRole(view, role);
    CurrentRowTeller::follow(view);
}

void setPageTab(QAbstractButton* tab)
{
    install();
    tab->setProperty(kPageTab, true);
    renew(tab);
    // A tab is heard as selected, not checked.
    QObject::connect(tab, &QAbstractButton::toggled, tab, [tab] {
        // With no assistive client active, no event is built.
        if (!QAccessible::isActive())
            return;
        QAccessible::State changed;
        // Only the selected flag is set in this change set, so clients are told that selection
        // changed whichever way the tab toggled.
        changed.selected = true;
        QAccessibleStateChangeEvent event(tab, changed);
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace mivo::ViewAccessibility
