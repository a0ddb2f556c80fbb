#pragma once

#include <QLineEdit>
#include <functional>

class QAction;

namespace mivo {

// The sidebar's filter field: a magnifier before the text that takes the
// keyboard into the field, and a clear button after it that shows and acts
// only while there is text to clear. Escape empties the field; what Down does
// is the sidebar's.
class SidebarFilterField : public QLineEdit {
    Q_OBJECT

public:
    explicit SidebarFilterField(QWidget* parent = nullptr);

    // What Down does in the field; it answers whether it took the key.
    void setDownAction(std::function<bool()> action) { m_down = std::move(action); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateClearAction();

    QAction* m_clear;
    std::function<bool()> m_down;
};

} // namespace mivo
