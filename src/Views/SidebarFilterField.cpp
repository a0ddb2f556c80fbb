#include "Views/SidebarFilterField.h"

#include "Styling/Symbols.h"

#include <QAction>
#include <QKeyEvent>

namespace mivo {

SidebarFilterField::SidebarFilterField(QWidget* parent)
    : QLineEdit(parent)
    , m_clear(new QAction(tr("Clear"), this))
{
    setPlaceholderText(tr("Filter playlists"));
    setAccessibleName(tr("Filter playlists"));
    // The magnifier is a button of the field: it is named, and takes the keyboard into the field.
    QAction* search = addAction(Symbols::icon(QStringLiteral("magnifyingglass"), ThemeColor::secondary()),
        QLineEdit::LeadingPosition);
    search->setText(tr("Search"));
    connect(search, &QAction::triggered, this, [this] { setFocus(Qt::OtherFocusReason); });
    // The clear button keeps its place while the field is empty, drawn as nothing
    // and out of use, so that the text never moves under the pointer.
    addAction(m_clear, QLineEdit::TrailingPosition);
    connect(m_clear, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &SidebarFilterField::updateClearAction);
    updateClearAction();
}

void SidebarFilterField::updateClearAction()
{
    const bool clears = !text().isEmpty();
    if (clears == m_clear->isEnabled() && clears == !m_clear->icon().isNull())
        return;
    m_clear->setEnabled(clears);
    m_clear->setIcon(
        clears ? Symbols::icon(QStringLiteral("xmark.circle.fill"), ThemeColor::tertiary()) : QIcon());
}

void SidebarFilterField::keyPressEvent(QKeyEvent* event)
{
    if (!(event->modifiers() & ~Qt::KeypadModifier)) {
        if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Down && m_down && m_down()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace mivo
