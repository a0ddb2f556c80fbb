/*
 * Builds and runs the context menu for a track row's Status cell. actions() chooses items from the
 * row as it is now: Retry always, Review only while the track awaits review, Skip only in a
 * sync-sourced list whose app allows skipping this track, and Copy Title last. menu() turns these
 * into QActions whose triggers check the row again before calling run(). run() checks its
 * conditions once more before acting through AppModel or the clipboard. popUp() maps a
 * context-menu event to a row and a screen position.
 */
#include "Views/Detail/TrackStatusMenu.h"

#include "App/AppModel.h"
#include "Views/Detail/LibraryDetailDelegate.h"
#include "Views/Detail/LibraryDetailList.h"
#include "Views/Detail/LibraryDetailModel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPersistentModelIndex>

namespace mivo {

namespace {

using Row = LibraryDetailModel::Row;
using RowKind = LibraryDetailModel::RowKind;

} // namespace

TrackStatusMenu::TrackStatusMenu(LibraryDetailList& list, LibraryDetailModel& model, AppModel& app)
    : m_list(list)
    , m_model(model)
    , m_app(app)
{
}

QList<TrackStatusMenu::Action> TrackStatusMenu::actions(int flatRow) const
{
    const Row row = m_model.row(flatRow);
    if (row.kind != RowKind::track)
        return {};
    // Retry is listed for every track row; menu() enables it only when the app can retry.
    QList<Action> actions { Action::retry };
    if (row.track->state().isAwaitingReview())
        actions.append(Action::review);
    if (m_model.source() == LibraryDetailModel::Source::sync && m_app.canSkip(row.track->id()))
        actions.append(Action::skip);
    actions.append(Action::copyTitle);
    return actions;
}

QMenu* TrackStatusMenu::menu(int flatRow)
{
    const QList<Action> items = actions(flatRow);
    if (items.isEmpty())
        return nullptr;
    // Parented to the list, so it goes away with the list at the latest. popUp() also marks it to
    // delete on close.
    auto* menu = new QMenu(&m_list);
    for (const Action action : items) {
        QString title;
        switch (action) {
        case Action::retry:
            title = tr("Retry");
            break;
        case Action::review:
            title = tr("Review…");
            break;
        case Action::skip:
            title = tr("Skip");
            break;
        case Action::copyTitle:
            // Copy Title is set apart from the track actions by a separator before it.
            menu->addSeparator();
            title = tr("Copy Title");
            break;
        }
        QAction* item = menu->addAction(title);
        if (action == Action::retry)
            item->setEnabled(m_app.canRetry());
        // The row is looked up again when chosen: the list may have changed meanwhile.
        const QPersistentModelIndex index = m_model.index(flatRow);
        // The id is compared as well as the persistent index, so a row that now holds another
        // track doesn't run the action.
        const QString trackId = m_model.row(flatRow).track->id();
        // With the list as the connection's context, the lambda is disconnected if the list is
        // destroyed first.
        QObject::connect(item, &QAction::triggered, &m_list, [this, index, trackId, action] {
            if (index.isValid() && m_model.row(index.row()).track
                && m_model.row(index.row()).track->id() == trackId)
                run(index.row(), action);
        });
    }
    return menu;
}

void TrackStatusMenu::run(int flatRow, Action action)
{
    const Row row = m_model.row(flatRow);
    if (row.kind != RowKind::track)
        return;
    const QString id = row.track->id();
    switch (action) {
    case Action::retry:
        m_app.retryTrack(id);
        break;
    case Action::review:
        // Conditions are checked again because run() is public and the track's state may have
        // moved on since the menu was built.
        if (row.track->state().isAwaitingReview())
            m_app.focusReview(id);
        break;
    case Action::skip:
        if (m_model.source() == LibraryDetailModel::Source::sync)
            m_app.skipTrack(id);
        break;
    case Action::copyTitle:
        QGuiApplication::clipboard()->setText(row.track->dto().title);
        break;
    }
}

void TrackStatusMenu::popUp(QContextMenuEvent* event)
{
    int row = -1;
    // From the keyboard, the current row is taken whatever its kind; menu() returns nullptr for
    // non-track rows.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = m_list.currentIndex().isValid() ? m_list.currentIndex().row() : -1;
    } else {
        // The menu belongs to the Status cell alone.
        const QModelIndex index = m_list.indexAt(event->pos());
        if (index.isValid()) {
            const QRectF status = LibraryDetailDelegate::statusRect(
                QRectF(m_list.visualRect(index)), m_model.row(index.row()));
            if (m_model.row(index.row()).kind == RowKind::track && status.contains(event->pos()))
                row = index.row();
        }
    }
    QMenu* shown = row >= 0 ? menu(row) : nullptr;
    if (!shown) {
        // Ignoring the event lets Qt pass it on to the parent widget.
        event->ignore();
        return;
    }
    shown->setAttribute(Qt::WA_DeleteOnClose);
    // From the keyboard the menu opens at the Status cell's bottom-left corner, mapped from the
    // viewport to the screen. A mouse event opens it at the pointer.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
        ? m_list.viewport()->mapToGlobal(
            LibraryDetailDelegate::statusRect(QRectF(m_list.visualRect(m_model.index(row))), m_model.row(row))
                .bottomLeft()
                .toPoint())
        : event->globalPos();
    shown->popup(at);
    event->accept();
}

} // namespace mivo
