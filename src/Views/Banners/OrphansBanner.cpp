/*
 * Shows a floating card for leftover files that are no longer in any playlist, with a count, Show,
 * Keep and Move to Trash buttons, an error line and a collapsible list of paths. State comes from
 * the OrphansStore that the AppModel holds: rebind picks up the current store and connects its
 * change signals to refresh, and refresh rebuilds every visible part from that store and the local
 * expanded flag. Activating a listed file runs the reveal coroutine, which reports a failure
 * through the sync banner. The read-only accessors return what is actually on screen, giving empty
 * values for hidden parts.
 */
#include "Views/Banners/OrphansBanner.h"

#include "App/AppModel.h"
#include "Services/FileManagerReveal.h"
#include "Styling/ButtonStyling.h"
#include "Styling/GlassSurface.h"
#include "Styling/Inflection.h"
#include "Styling/SymbolLabel.h"
#include "Styling/Tokens.h"
#include "Views/Banners/OrphanFileDelegate.h"
#include "Views/DisclosurePanel.h"
#include "Views/ElidedLabel.h"
#include "Views/FittedListView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace mivo {

namespace {

// The listed paths; assistive technology reads each row with what activating it does.
class ListedFiles : public QStringListModel {
public:
    using QStringListModel::QStringListModel;

    // Every valid row reports the same accessible description, the delegate's reveal label; all
    // other roles come from the plain string list.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::AccessibleDescriptionRole && index.isValid())
            return OrphanFileDelegate::revealLabel();
        return QStringListModel::data(index, role);
    }
};

// Auto-default is turned off so that pressing Enter elsewhere does not trigger one of the banner's
// buttons.
QPushButton* smallButton(const QString& title, ButtonStyle style, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    ButtonStyling::setStyle(button, style);
    ButtonStyling::setControlSize(button, ControlSize::small);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString OrphansBanner::summaryFor(qint64 count)
{
    // The count goes through Inflection::forTr so that tr can choose the singular or plural form
    // for %n.
    return tr("%n leftover file(s) no longer in your playlists", nullptr, Inflection::forTr(count));
}

QString OrphansBanner::moreFilesText(qint64 count)
{
    return tr("and %n more file(s)…", nullptr, Inflection::forTr(count));
}

// m_reveal is a callable that reveal awaits; by default it asks the shared FileManagerReveal to
// show the path, and reveal does nothing if it is empty.
OrphansBanner::OrphansBanner(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_reveal([](QString path) { return FileManagerReveal::shared().reveal(std::move(path)); })
{
    setObjectName(QStringLiteral("orphansBanner"));
    setAccessibleName(tr("Leftover files"));
    auto* margin = new QVBoxLayout(this);
    const int outer = Tokens::Space::md;
    margin->setContentsMargins(outer, outer, outer, outer);
    auto* card = new GlassSurface(GlassRole::floating(), this);
    margin->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(outer, outer, outer, outer);
    column->setSpacing(Tokens::Space::sm);

    auto* header = new QHBoxLayout;
    header->setSpacing(Tokens::Space::sm);
    m_summary = new SymbolLabel(
        QStringLiteral("trash.slash"), ThemeColor::orange(), TextStyle::callout, ThemeColor::primary(), card);
    m_summary->setSymbolScale(1.2);
    m_summary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->addWidget(m_summary, 1);
    m_show = smallButton(tr("Show"), ButtonStyle::borderless, card);
    m_keep = smallButton(tr("Keep"), ButtonStyle::glassAdaptive, card);
    m_trash = smallButton(tr("Move to Trash"), ButtonStyle::glassProminentAdaptive, card);
    ButtonStyling::setTint(m_trash, ThemeColor::red());
    header->addWidget(m_show);
    header->addWidget(m_keep);
    header->addWidget(m_trash);
    column->addLayout(header);

    m_error = new ElidedLabel(TextStyle::caption, ThemeColor::red(), 3, card);
    column->addWidget(m_error);

    m_list = new QWidget;
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(Tokens::Space::lg, 0, 0, 0);
    list->setSpacing(Tokens::Space::xxs);
    m_listed = new ListedFiles(this);
    m_files = new FittedListView(m_list);
    m_files->setAccessibleName(tr("Leftover files"));
    auto* delegate = new OrphanFileDelegate(m_files);
    m_files->setItemDelegate(delegate);
    m_files->setModel(m_listed);
    list->addWidget(m_files);
    m_more = new ElidedLabel(TextStyle::caption2, ThemeColor::tertiary(), 1, m_list);
    list->addWidget(m_more);
    // The disclosure panel holds the whole list column (paths plus the "more" line) and starts
    // collapsed.
    m_listReveal = new DisclosurePanel(m_list, false, card);
    column->addWidget(m_listReveal);

    const auto reveal = [this](const QString& path) { this->reveal(path); };
    connect(delegate, &OrphanFileDelegate::revealRequested, this, reveal);
    // Keyboard or double-click activation of a row reveals the same path the delegate's button
    // would.
    connect(m_files, &QListView::activated, this,
        [reveal](const QModelIndex& index) { reveal(index.data(Qt::DisplayRole).toString()); });
    connect(m_show, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_keep, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->setDismissed(true);
    });
    connect(m_trash, &QPushButton::clicked, this, &OrphansBanner::moveToTrash);
    // A newly attached model may carry a different orphans store, so the banner rebinds to it.
    connect(&model, &AppModel::attached, this, &OrphansBanner::rebind);
    rebind();
}

void OrphansBanner::rebind()
{
    // With no model, or with the same store already bound, only a refresh is needed; this also
    // stops the signals being connected twice to one store.
    if (!m_model || m_store == m_model->orphans())
        return refresh();
    m_store = m_model->orphans();
    if (m_store) {
        // Any change in the paths, their presence, trashing state or last error rebuilds the whole
        // card.
        for (const auto signal : { &OrphansStore::pathsChanged, &OrphansStore::hasOrphansChanged,
                 &OrphansStore::isTrashingChanged, &OrphansStore::lastErrorChanged })
            connect(m_store, signal, this, &OrphansBanner::refresh);
    }
    refresh();
}

void OrphansBanner::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    refresh();
}

void OrphansBanner::refresh()
{
    // The card is shown only when a store is bound and reports orphans; otherwise it hides and the
    // expanded flag is reset.
    const bool visible = m_store && m_store->hasOrphans();
    if (!visible) {
        // The card comes back collapsed.
        m_expanded = false;
        hide();
        m_listReveal->setRevealed(false);
        return;
    }
    const QList<QString>& paths = m_store->paths();
    m_summary->setText(summaryFor(paths.size()));
    m_show->setText(m_expanded ? tr("Hide") : tr("Show"));
    m_trash->setEnabled(!m_store->isTrashing());
    m_error->setText(m_store->lastError().value_or(QString()));
    m_error->setVisible(m_store->lastError().has_value());
    // Only the first kListedFiles paths are listed; the model is reset only when that slice really
    // differs, to avoid needless list resets.
    const QStringList listed = paths.mid(0, kListedFiles);
    if (m_listed->stringList() != listed)
        m_listed->setStringList(listed);
    // For example, 25 paths with 20 listed gives 5, so the extra line reads "and 5 more files…";
    // at 0 the line is cleared and hidden.
    const qint64 more = paths.size() - listed.size();
    m_more->setText(more > 0 ? moreFilesText(more) : QString());
    m_more->setVisible(more > 0);
    show();
    m_listReveal->setRevealed(m_expanded);
    updateGeometry();
}

QCoro::Task<void> OrphansBanner::reveal(QString path)
{
    if (!m_reveal)
        co_return;
    // The banner can be destroyed while the reveal is awaited, so the guard is checked before
    // touching members afterwards.
    const QPointer<OrphansBanner> self(this);
    // The file name is taken before the path is moved into the reveal call, for use in the failure
    // message.
    const QString name = QFileInfo(path).fileName();
    QCoro::Task<bool> revealing = m_reveal(std::move(path));
    const bool shown = co_await std::move(revealing);
    if (self && m_model && !shown)
        m_model->sync().setBanner(
            SyncBanner { SyncBanner::Kind::error, FileManagerReveal::failureText(name), std::nullopt });
}

void OrphansBanner::moveToTrash()
{
    // Trashes every path in the store, not only the listed ones, and ignores clicks while a trash
    // is already running.
    if (m_store && !m_store->isTrashing())
        m_store->trash(m_store->paths());
}

QString OrphansBanner::summaryText() const
{
    return m_summary->text();
}

QString OrphansBanner::moreText() const
{
    return m_more->isHidden() ? QString() : m_more->text();
}

QString OrphansBanner::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

QStringList OrphansBanner::listedPaths() const
{
    // Empty while the disclosure panel is hidden, even though the model still holds the slice.
    return m_listReveal->isHidden() ? QStringList() : m_listed->stringList();
}

} // namespace mivo
