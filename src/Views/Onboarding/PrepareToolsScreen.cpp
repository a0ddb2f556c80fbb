/*
 * Shows the tool preparation's progress from the model's ToolProvisioningStore: a list over the
 * store's tools model, a failure block with "Try Again", a ready line and the last log line.
 * Provisioning starts the first time the screen is shown if the store is idle, or when a store
 * attaches after that first showing. refresh brings visibility, keyboard focus, the accessible
 * texts and the spinner timer in line with the store's phase. tick repaints only the rows whose
 * spinner turns. fitList sizes the list to its rows, so it never scrolls.
 */
#include "Views/Onboarding/PrepareToolsScreen.h"

#include "App/AppModel.h"
#include "State/ToolProvisioningStore.h"
#include "Styling/ButtonStyling.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/ActivityIndicator.h"
#include "Views/ItemListAccessible.h"
#include "Views/Onboarding/ToolProgressRow.h"
#include "Views/ViewAccessibility.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mivo {

namespace {

// The store's tools as the screen's list reads them: each row named by its
// tool and described by its state and progress, as the row shows them.
class SpokenTools : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the accessible description of a valid index is replaced; every other role and index
    // passes through to the store's model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::AccessibleDescriptionRole && index.isValid())
            return ToolProgressRow::spokenState(ToolProgressRow::rowAt(index));
        return QIdentityProxyModel::data(index, role);
    }
};

// A symbol and a text side by side; the text wraps.
QWidget* labelWithSymbol(const QString& symbol, TextLabel* text, const ThemeColor& symbolColor)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::xs + Tokens::Space::xxs);
    // The icon is as tall as one line of the text, and it is held at the top, so it sits beside
    // the first line when the text wraps.
    const int side = text->fontMetrics().height();
    auto* icon = new SymbolLabel(symbol, symbolColor, side);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

} // namespace

PrepareToolsScreen::PrepareToolsScreen(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_list(new QListView)
    , m_failure(new QWidget)
    , m_failureText(new TextLabel(QString(), TextStyle::callout, ThemeColor::secondary()))
    , m_tryAgain(new QPushButton(tr("Try Again")))
    , m_log(new TextLabel(QString(), TextStyle::caption2, ThemeColor::tertiary()))
    , m_spinnerTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("prepareToolsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::md);

    auto* intro = new TextLabel(tr("mivo needs a couple of small open-source tools (yt-dlp and ffmpeg) to "
                                   "download and convert audio."),
        TextStyle::callout, ThemeColor::secondary());
    column->addWidget(intro->wrapping());

    m_list->setObjectName(QStringLiteral("toolList"));
    // Parented to the list, so the delegate is deleted with it.
    m_list->setItemDelegate(new ToolProgressRow(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The keyboard reaches the rows and hears each tool's state; it is here
    // while nothing else on the screen takes it.
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setAccessibleName(tr("Tools"));
    ViewAccessibility::setItemList(m_list, QAccessible::List, QAccessible::ListItem);
    // A tool's row tells of each step, as it comes.
    m_list->setProperty(ItemListAccessible::kTellsTextChanges, true);
    // No scroll bars, since fitList makes the list exactly as tall as its rows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows can differ in height, such as a failed tool whose text wraps, so each row is measured
    // on its own.
    m_list->setUniformItemSizes(false);
    // A failure's text wraps at the list's width: the rows follow it.
    m_list->setResizeMode(QListView::Adjust);
    // Both the list and its viewport paint no background, so the screen's own background shows
    // through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_list);

    // The failure block.
    auto* failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(Tokens::Space::sm);
    m_failureLine = labelWithSymbol(
        QStringLiteral("exclamationmark.triangle"), m_failureText->wrapping(), ThemeColor::secondary());
    failureColumn->addWidget(m_failureLine);
    m_hint = new TextLabel(tr("Check your internet connection, or install yt-dlp and ffmpeg with your "
                              "distribution's package manager, then try again."),
        TextStyle::caption, ThemeColor::secondary());
    failureColumn->addWidget(m_hint->wrapping());
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    ButtonStyling::setStyle(m_tryAgain, ButtonStyle::glassAdaptive);
    failureColumn->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    column->addWidget(m_failure);

    auto* readyText = new TextLabel(PrepareToolsScreen::readyText(), TextStyle::callout, ThemeColor::green());
    m_ready = labelWithSymbol(QStringLiteral("checkmark.circle"), readyText, ThemeColor::green());
    m_ready->setObjectName(QStringLiteral("toolsReady"));
    column->addWidget(m_ready);

    m_log->setObjectName(QStringLiteral("toolLog"));
    QFont mono = m_log->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_log->setFont(mono);
    // Middle eliding keeps both ends of a long log line in view.
    m_log->eliding(Qt::ElideMiddle);
    column->addWidget(m_log);
    column->addStretch(1);

    // "Try Again" does nothing until a store is attached.
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->provision();
    });
    // The same interval as ActivityIndicator, so the rows' spinners turn at the same rate as the
    // other spinners.
    m_spinnerTimer->setInterval(ActivityIndicator::kIntervalMs);
    connect(m_spinnerTimer, &QTimer::timeout, this, &PrepareToolsScreen::tick);

    // A store that arrives after the first showing starts at once; before it, showEvent starts it.
    connect(&model, &AppModel::attached, this, [this] {
        attachStore();
        if (m_shown)
            startIfIdle();
    });
    // Attaches now if the model already has a store; if not, this only refreshes, which hides the
    // list.
    attachStore();
}

QString PrepareToolsScreen::readyText()
{
    return tr("All components are ready.");
}

void PrepareToolsScreen::attachStore()
{
    // A store is attached at most once; once one is held, or while the model has none, this only
    // refreshes.
    if (m_store || !m_model || !m_model->toolProvisioning())
        return refresh();
    m_store = m_model->toolProvisioning();
    // The proxy is parented to the list, so it is deleted with it.
    auto* spoken = new SpokenTools(m_list);
    spoken->setSourceModel(m_store->toolsModel());
    m_list->setModel(spoken);
    connect(m_store, &ToolProvisioningStore::phaseChanged, this, &PrepareToolsScreen::refresh);
    connect(m_store, &ToolProvisioningStore::lastErrorChanged, this, &PrepareToolsScreen::refresh);
    connect(m_store, &ToolProvisioningStore::lastLogChanged, this, &PrepareToolsScreen::refresh);
    connect(m_store, &ToolProvisioningStore::toolsChanged, this, &PrepareToolsScreen::refresh);
    refresh();
}

void PrepareToolsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // std::exchange returns the old value, so only the first showing goes on to start
    // provisioning; later showings return here.
    if (std::exchange(m_shown, true))
        return;
    startIfIdle();
}

void PrepareToolsScreen::startIfIdle()
{
    // Only an idle store starts. A failed run is not restarted by showing the screen again; only
    // "Try Again" does that.
    if (m_store && m_store->phase() == ToolProvisioningStore::Phase::idle)
        m_store->provision();
}

void PrepareToolsScreen::refresh()
{
    using Phase = ToolProvisioningStore::Phase;
    // Without a store, the phase counts as idle, and the list, failure block, ready line and log
    // all stay hidden.
    const bool hasStore = m_store;
    const Phase phase = hasStore ? m_store->phase() : Phase::idle;
    m_list->setVisible(hasStore);
    // Rows seeded afresh keep a current one for the keyboard to be on.
    if (m_list->model() && m_list->model()->rowCount() > 0 && !m_list->currentIndex().isValid())
        m_list->setCurrentIndex(m_list->model()->index(0, 0));
    const bool failed = hasStore && phase == Phase::failed;
    // "Try Again" going away with the failure hands the keyboard to the rows
    // (not on along the window's chain, to Back).
    const QWidget* focused = QApplication::focusWidget();
    if (!failed && focused && m_failure->isAncestorOf(focused))
        m_list->setFocus(Qt::OtherFocusReason);
    // True only on the step into failure, while the block is still hidden, so "Try Again" takes
    // focus once and not on every refresh while the failure lasts.
    const bool failing = failed && m_failure->isHidden();
    m_failure->setVisible(failed);
    const std::optional<QString> error = hasStore ? m_store->lastError() : std::nullopt;
    // A failed tool's row says what went wrong with it; the block below says
    // only what no row says already.
    bool saidByARow = false;
    // If a failed tool's row already shows the same text as the store's error, the error line is
    // hidden; the hint and "Try Again" still show.
    if (error && hasStore) {
        for (const ToolProgress& tool : m_store->tools())
            saidByARow = saidByARow
                || (tool.phase == ToolPhase::error && ToolProgressRow::detailText(tool) == *error);
    }
    m_failureLine->setVisible(error.has_value() && !saidByARow);
    m_failureText->setText(error.value_or(QString()));
    // The failure is said where the keyboard goes: "Try Again" takes it from
    // the rows (or from nothing), with what went wrong as its description.
    QStringList failure;
    if (error && !error->isEmpty())
        failure << *error;
    failure << m_hint->text();
    // The description is the error, when it is not empty, then the hint, joined by a space.
    m_tryAgain->setAccessibleDescription(failure.join(u' '));
    // Focus is taken only from the list, from nothing, or from a hidden or disabled widget, so
    // focus on any other visible control stays where it is.
    if (failing && isVisible()
        && (!focused || focused == m_list || !focused->isVisible() || !focused->isEnabled()))
        m_tryAgain->setFocus(Qt::OtherFocusReason);
    m_ready->setVisible(hasStore && phase == Phase::ready);
    const std::optional<QString> log = hasStore ? m_store->lastLog() : std::nullopt;
    // The log shows only while a run is in progress and there is a line to show.
    m_log->setVisible(hasStore && phase == Phase::running && log.has_value());
    m_log->setFullText(log.value_or(QString()));
    // Rows may have changed height with their state, so the list is fitted again.
    fitList();

    bool spinning = false;
    if (hasStore) {
        for (const ToolProgress& tool : m_store->tools())
            spinning = spinning || ToolProgressRow::isSpinning(tool);
    }
    // The timer runs only while some tool spins; it is started only when inactive, because start
    // restarts a running timer and repeated refreshes would keep delaying the next tick.
    if (spinning && !m_spinnerTimer->isActive())
        m_spinnerTimer->start();
    else if (!spinning)
        m_spinnerTimer->stop();
}

void PrepareToolsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width rewraps the rows' texts, which can change their heights.
    fitList();
}

void PrepareToolsScreen::fitList()
{
    int height = 0;
    if (QAbstractItemModel* rows = m_list->model()) {
        // Adds up each row's size hint and takes off one kGap; three rows of 40 give 120 minus
        // kGap.
        for (int row = 0; row < rows->rowCount(); ++row)
            height += m_list->sizeHintForRow(row);
        if (height > 0)
            height -= int(ToolProgressRow::kGap);
    }
    // Clamped, so the height is never negative when the rows' sum is smaller than kGap.
    m_list->setFixedHeight(std::max(height, 0));
}

void PrepareToolsScreen::tick()
{
    QAbstractItemModel* rows = m_list->model();
    // Nothing is repainted while there is no model or the list is hidden.
    if (!rows || !m_list->isVisible())
        return;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        if (ToolProgressRow::isSpinning(ToolProgressRow::rowAt(index)))
            m_list->viewport()->update(m_list->visualRect(index));
    }
}

} // namespace mivo
