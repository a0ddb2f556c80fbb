#pragma once

#include <QListView>

namespace mivo {

// The sidebar's rows walked like a tree on a flat list view. The source headers
// are titles of their sections, never the current row: the keys step over
// them and a click on one changes nothing. Towards the text's end (Right, in a
// left-to-right layout) opens a closed folder and goes into an open one, towards
// its start closes an open folder and goes out of anything else to its folder;
// a press on a folder's chevron opens or closes it. Remembers whether the user's
// last selection command replaced the whole selection (a plain click, an arrow
// key) or changed part of it. The model is a SidebarModel.
class SidebarListView : public QListView {
    Q_OBJECT

public:
    explicit SidebarListView(QWidget* parent = nullptr);

    // Whether the last selection command replaced the whole selection; asking forgets it.
    bool takeReplaced();

    // The nearest row that is not a header, looking `step` rows at a time from
    // `from` (itself included); invalid when there is none that way.
    QModelIndex rowFrom(int from, int step) const;

    // Makes the row current and the only one selected, as a plain arrow key does.
    void selectAlone(const QModelIndex& index);

    // Moves a current row that is a header (the rows around it went away) to the
    // nearest row below it, else above it; the selection stays as it is.
    void keepCurrentOffHeaders();

signals:
    // A click or key is about to replace the whole selection, also where the
    // rows it selects were all that was selected already.
    void selectionReplaced();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Whether the key goes towards the folder's inside (Right in a left-to-right layout).
    bool goesIn(bool right) const { return right != isRightToLeft(); }
    bool toggledByKey(QKeyEvent* event);
    QModelIndex movedInTree(CursorAction action) const;
    bool tookPress(QMouseEvent* event);

    mutable bool m_replaced = false;
    bool m_pressTaken = false; // the last press was on a header or a chevron
};

} // namespace mivo
