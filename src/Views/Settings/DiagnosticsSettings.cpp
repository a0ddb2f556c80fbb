/*
 * Builds the Diagnostics pane: a header with a Run All button that asks the diagnostics store to
 * run the doctor, a placeholder row, and a list of checks painted by DoctorCheckDelegate over a
 * DoctorCheckModel. Fix requests come from two places, the delegate for clicks and keys and the
 * model for an assistive action, and both go through fix, which makes that check the current row
 * before passing its id to the store. The store's checksChanged and lastErrorChanged signals call
 * refresh, which reloads the model, keeps the current check and the focus, swaps placeholder and
 * list, and shows the store's last error.
 */
#include "Views/Settings/DiagnosticsSettings.h"

#include "App/AppModel.h"
#include "Styling/ButtonStyling.h"
#include "Styling/TextLabel.h"
#include "Views/FittedListView.h"
#include "Views/Settings/DoctorCheckDelegate.h"
#include "Views/Settings/DoctorCheckModel.h"
#include "Views/Settings/SettingsSection.h"
#include "Views/ViewAccessibility.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

namespace mivo {

DiagnosticsSettings::DiagnosticsSettings(AppModel& model, QWidget* parent)
    : SettingsPane(model, parent, Reads::nothing)
    , m_checks(new DoctorCheckModel(this))
    , m_list(new FittedListView)
    , m_runAll(new QPushButton(tr("Run All")))
    , m_placeholder(new TextLabel(
          tr("Run the checks to see your setup status."), TextStyle::body, ThemeColor::secondary()))
{
    SettingsSection* section = addSection();
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new TextLabel(tr("Checks"));
    title->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    ButtonStyling::setStyle(m_runAll, ButtonStyle::bordered);
    ButtonStyling::setControlSize(m_runAll, ControlSize::small);
    headerRow->addWidget(m_runAll);
    section->setHeaderWidget(header);
    // The store is looked up at each click, so a click does nothing while the model has no
    // diagnostics store.
    connect(m_runAll, &QPushButton::clicked, this, [this] {
        if (DiagnosticsStore* diagnostics = this->model().diagnostics())
            diagnostics->runDoctor();
    });

    // addRow wraps the label in a row widget; refresh hides and shows that row through
    // parentWidget(), not the label itself.
    section->addRow(m_placeholder);
    // Details wrap, so each check is as tall as it is at the list's width.
    m_list->setUniformItemSizes(false);
    auto* delegate = new DoctorCheckDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setModel(m_checks);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Checks"));
    // Rows read with their status, and a fixable one offers its Fix.
    ViewAccessibility::setItemList(m_list, QAccessible::List, QAccessible::ListItem);
    QWidget* listRow = section->addRow(m_list);
    // The list's row has no margins, so the list fills the whole row.
    listRow->layout()->setContentsMargins(0, 0, 0, 0);
    // Both connections end in the same slot, so a fix behaves the same however it was asked for.
    connect(delegate, &DoctorCheckDelegate::fixRequested, this, &DiagnosticsSettings::fix);
    connect(m_checks, &DoctorCheckModel::fixRequested, this, &DiagnosticsSettings::fix);

    finishForm();
    bindModel();
}

void DiagnosticsSettings::bindStores()
{
    // Without a store nothing is connected, and refresh then runs only when called directly.
    DiagnosticsStore* diagnostics = model().diagnostics();
    if (!diagnostics)
        return;
    // Qt::UniqueConnection keeps a repeated bindStores from connecting refresh twice, which would
    // run it twice per signal.
    connect(diagnostics, &DiagnosticsStore::checksChanged, this, &DiagnosticsSettings::refresh,
        Qt::UniqueConnection);
    connect(diagnostics, &DiagnosticsStore::lastErrorChanged, this, &DiagnosticsSettings::refresh,
        Qt::UniqueConnection);
}

void DiagnosticsSettings::fix(const QString& id)
{
    // As a click on its button would, the fix puts the keyboard on its row,
    // which stays the current one when the checks come again.
    for (int row = 0; row < m_checks->rowCount(); ++row) {
        // The loop has no break, so if two checks share an id the last of them becomes current.
        if (m_checks->checks()[row].id == id)
            m_list->setCurrentIndex(m_checks->index(row));
    }
    // The focus moves only to a shown list, and only when it is elsewhere.
    if (m_list->isVisible() && !m_list->hasFocus())
        m_list->setFocus(Qt::OtherFocusReason);
    if (DiagnosticsStore* diagnostics = model().diagnostics())
        diagnostics->fix(id);
}

void DiagnosticsSettings::refresh()
{
    const DiagnosticsStore* diagnostics = model().diagnostics();
    // No store gives an empty list, which shows the placeholder and hides the list.
    const QList<DoctorCheck> checks = diagnostics ? diagnostics->checks() : QList<DoctorCheck> {};
    // A new list of checks keeps the keyboard on the check it was on.
    const QModelIndex current = m_list->currentIndex();
    // The id is read before setChecks, because a model reset invalidates the current index; the id
    // is what survives it.
    const QString currentId
        = current.isValid() ? current.data(DoctorCheckModel::IdRole).toString() : QString();
    const bool hadFocus = m_list->hasFocus();
    m_checks->setChecks(checks);
    // An empty id means there was no current row and the search is skipped; a check that has gone
    // leaves no current row.
    for (int row = 0; !currentId.isEmpty() && row < checks.size(); ++row) {
        if (checks[row].id == currentId) {
            m_list->setCurrentIndex(m_checks->index(row));
            break;
        }
    }
    // Exactly one of the two rows is visible at a time.
    m_placeholder->parentWidget()->setVisible(checks.isEmpty());
    m_list->parentWidget()->setVisible(!checks.isEmpty());
    // The focus is given back only when the list held it before and can take it now, that is,
    // while it is shown.
    if (hadFocus && !m_list->hasFocus() && m_list->isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
    // With no store the error is cleared.
    setErrorText(diagnostics ? diagnostics->lastError() : std::nullopt);
}

} // namespace mivo
