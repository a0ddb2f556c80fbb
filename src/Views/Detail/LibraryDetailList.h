#pragma once

#include "Views/Detail/DetailArtwork.h"
#include "Views/Detail/DetailRowButtons.h"
#include "Views/Detail/LibraryDetailModel.h"
#include "Views/Detail/PaintedButtons.h"
#include "Views/Detail/TrackStatusMenu.h"
#include "Views/ItemListAccessible.h"

#include <QListView>
#include <memory>

class QMenu;

namespace mivo {

class AppModel;
class GroupFoldAnimation;
class LibraryDetailDelegate;
class RowSpinners;

// The one scrolling list of the library detail: every group's header card and
// track table as rows of one model, painted by one delegate. The painted buttons
// (collapse, Review, Retry) are hit-tested, hover and press like real buttons and
// are reached from the keyboard: the arrow keys move between headers and tracks,
// Space or Return presses the current row's button, the menu key opens a track's
// Status menu. One timer repaints the spinners of the rows on screen, and only
// while one of them turns. A group folds open and shut with the expand spring
// (at once under reduce motion): one animation moves the fold row's height.
// Assistive technology reads it as a list of its rows; pressing a row presses
// its button. Each of these jobs has a class of its own: DetailRowButtons,
// TrackStatusMenu, RowSpinners, GroupFoldAnimation and DetailListAccessibility.
class LibraryDetailList : public QListView, public PressableRows {
    Q_OBJECT

public:
    using StatusAction = TrackStatusMenu::Action;

    explicit LibraryDetailList(AppModel& model, QWidget* parent = nullptr);
    ~LibraryDetailList() override;

    LibraryDetailModel& detailModel() { return *m_model; }
    const PaintedButtons& buttons() const { return *m_buttons; }
    const DetailArtwork& artwork() const { return *m_artwork; }

    // Read by the delegate while painting.
    bool reduceMotion() const;
    int spinnerStep() const;
    int hoveredButtonRow() const { return m_rowButtons->hoveredRow(); }
    // Whether the current row shows where the keyboard is (after keyboard use only).
    bool showsKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }
    int pressedButtonRow() const { return m_rowButtons->pressedRow(); }
    // Whether the row's painted button does something now ("Retry" waits for the run to end).
    bool isButtonEnabled(const LibraryDetailModel::Row& row) const { return m_rowButtons->isEnabled(row); }

    // Presses the painted button of a row, as a click or the keyboard does.
    void activateButton(int flatRow) { m_rowButtons->activate(flatRow); }
    bool canPressRow(const QModelIndex& index) const override { return m_rowButtons->canPress(index); }
    void pressRow(const QModelIndex& index) override { activateButton(index.row()); }
    // The Status menu's items for a track row, in order; none for other rows.
    QList<StatusAction> statusActions(int flatRow) const { return m_statusMenu->actions(flatRow); }
    // Builds the Status menu of a track row; the caller owns it.
    QMenu* statusMenu(int flatRow) { return m_statusMenu->menu(flatRow); }
    void runStatusAction(int flatRow, StatusAction action) { m_statusMenu->run(flatRow, action); }

    // The spinner timer runs while a row on screen shows a turning spinner.
    bool isAnimating() const;
    // Whether a group is folding open or shut now.
    bool isFolding() const;

    // While a group folds, what follows its fold row is drawn (and hit) moved
    // up by what the fold lacks of the height it keeps in the layout.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;

    // Used by the delegate's editorEvent.
    void buttonPressed(int flatRow) { m_rowButtons->press(flatRow); }
    void buttonReleased(int flatRow, bool inside) { m_rowButtons->release(flatRow, inside); }

protected:
    // A row's own change repaints that row only (the list view would repaint them all).
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Those classes reach the rows through these.
    friend class DetailRowButtons;
    friend class RowSpinners;

    void updateRow(int row);
    // The next row the keyboard can land on (a header or a track), or -1.
    int nextFocusableRow(int from, int step) const;
    // The rows on screen, top to bottom.
    QList<int> visibleRows() const;
    void artworkReady(const QString& key);

    LibraryDetailModel* m_model;
    LibraryDetailDelegate* m_delegate;
    std::unique_ptr<PaintedButtons> m_buttons;
    DetailArtwork* m_artwork;
    GroupFoldAnimation* m_fold;
    RowSpinners* m_spinners = nullptr;
    std::unique_ptr<DetailRowButtons> m_rowButtons;
    std::unique_ptr<TrackStatusMenu> m_statusMenu;
    bool m_keyboardFocus = false;
};

} // namespace mivo
