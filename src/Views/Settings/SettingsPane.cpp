/*
 * Base for the settings panes: a scroll area whose content holds an optional reading indicator, an
 * optional read-failure notice, the body of sections that subclasses add, and a closing stretch.
 * An error line is pinned in a strip below the viewport. A subclass adds its sections, then calls
 * finishForm and then bindModel. bindModel makes refresh and updateReadNotice run again when a
 * store attaches, the configuration or read state changes, or the startup error changes. Edits go
 * through applyPatch or handOverSecret as coroutines, and showOutcome and setErrorText turn their
 * WriteOutcome into the error line's text and colour.
 */
#include "Views/Settings/SettingsPane.h"

#include "App/AppModel.h"
#include "Styling/ButtonStyling.h"
#include "Styling/FocusRing.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Styling/Typography.h"
#include "Views/LoadingNotice.h"
#include "Views/Settings/SettingsSection.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {

SettingsPane::SettingsPane(AppModel& model, QWidget* parent, Reads reads)
    : QScrollArea(parent)
    , m_model(model)
    , m_reads(reads)
    , m_form(nullptr)
    , m_body(new QWidget)
    , m_sections(new QVBoxLayout(m_body))
    , m_errorLabel(new TextLabel({}, TextStyle::callout, ThemeColor::red(), this))
{
    // The content follows the viewport's width and horizontal scrolling is off, so rows wrap
    // instead of scrolling sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FocusRing::passFocusThrough(this);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // m_form holds the whole page; m_body holds only the sections, so updateReadNotice can hide
    // them together.
    m_form = new QVBoxLayout(content);
    // The error line's strip below the form is the room at its bottom: a
    // margin of its own there would make a form that fits scroll by it.
    const int margin = Tokens::Space::lg;
    m_form->setContentsMargins(margin, margin, margin, 0);
    m_form->setSpacing(Tokens::Space::lg + Tokens::Space::xs);
    m_sections->setContentsMargins(0, 0, 0, 0);
    // Sections inside the body get the same gap as the form's own rows.
    m_sections->setSpacing(m_form->spacing());
    m_body->setAutoFillBackground(false);
    m_form->addWidget(m_body);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLabel->setAccessibleName(tr("Error"));
    m_errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Hidden until setErrorText receives a message.
    m_errorLabel->hide();
    // Only panes that read the configuration get the reading indicator. It goes first, with a
    // stretch of 1, so it can fill the height.
    if (m_reads == Reads::configuration) {
        m_reading = new LoadingNotice(tr("Reading settings\u2026"));
        m_form->insertWidget(0, m_reading, 1);
    }
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    // Placed here and again on every resize and font change, since its geometry is set by hand
    // rather than by a layout.
    placeErrorLine();
}

void SettingsPane::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeErrorLine();
}

void SettingsPane::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placeErrorLine();
}

void SettingsPane::placeErrorLine()
{
    // Room for two lines of the error's text; a longer message is cut there
    // and can be selected and copied whole.
    const int margin = Tokens::Space::lg;
    // Example: with a line spacing of 16, the strip is 32 plus Tokens::Space::sm.
    const int strip = 2 * m_errorLabel->fontMetrics().lineSpacing() + Tokens::Space::sm;
    // Shrinking the viewport by the strip keeps scrolled content from running under the label.
    setViewportMargins(0, 0, 0, strip);
    const QRect area = contentsRect();
    // The label covers the freed strip at the bottom of the frame. It is inset on the left by the
    // form margin plus xs, and on the right by the form margin.
    m_errorLabel->setGeometry(area.left() + margin + Tokens::Space::xs, area.bottom() + 1 - strip,
        area.width() - 2 * margin - Tokens::Space::xs, strip);
    // Raised so it draws above the viewport, which is another child of the scroll area.
    m_errorLabel->raise();
}

std::optional<SafeConfig> SettingsPane::config() const
{
    const SettingsStore* settings = m_model.settings();
    // Empty until a store exists and holds a configuration.
    return settings ? settings->config() : std::nullopt;
}

bool SettingsPane::awaitingConfig() const
{
    const SettingsStore* settings = m_model.settings();
    // Without a store, a helper that could not be started brings nothing.
    if (!settings)
        return !m_model.startupError();
    // With a store, the pane is still waiting while there is no configuration and the read has not
    // failed. A failed read ends the wait even without a configuration.
    return !settings->config() && settings->readState() != SettingsStore::ReadState::failed;
}

bool SettingsPane::showsReadFailure() const
{
    // False before the notice is first built.
    return m_readNotice && !m_readNotice->isHidden();
}

bool SettingsPane::showsReading() const
{
    return m_reading && !m_reading->isHidden();
}

void SettingsPane::buildReadNotice()
{
    // One row: a warning symbol, what happened with the helper's words under
    // it, and the button that reads again.
    m_readNotice = new SettingsSection;
    auto* row = new QHBoxLayout;
    row->setSpacing(Tokens::Space::md);
    // The symbol is as tall as a line of the headline title beside it.
    const int side = QFontMetrics(Typography::font(TextStyle::headline, font())).height();
    auto* symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), ThemeColor::orange(), side);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(Tokens::Space::xs);
    auto* title = new TextLabel(tr("mivo could not read its settings from the helper."), TextStyle::headline);
    title->setWordWrap(true);
    words->addWidget(title);
    m_readNoticeDetail = new TextLabel({}, TextStyle::callout, ThemeColor::secondary());
    m_readNoticeDetail->setWordWrap(true);
    m_readNoticeDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    words->addWidget(m_readNoticeDetail);
    row->addLayout(words, 1);
    auto* retry = new QPushButton(tr("Try Again"));
    ButtonStyling::setStyle(retry, ButtonStyle::bordered);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    m_readNotice->addRow(row);
    // Retry only asks the store, if there is one, to read again; the pane itself does not change
    // here.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (SettingsStore* settings = m_model.settings())
            settings->refresh();
    });
    // Inserted at index 0, above the reading indicator that the constructor placed there.
    m_form->insertWidget(0, m_readNotice);
}

void SettingsPane::updateReadNotice()
{
    // Panes that do not read the configuration have neither indicator nor notice, and their body
    // is never hidden here.
    if (m_reads != Reads::configuration)
        return;
    const SettingsStore* settings = m_model.settings();
    const bool reading = awaitingConfig();
    // A failure counts only once waiting is over, so the indicator and the notice never show
    // together.
    const bool failed = !reading && settings && settings->readState() == SettingsStore::ReadState::failed;
    m_reading->setVisible(reading);
    // While reading, the notice takes the pane's whole height and sits in its middle.
    if (m_formEnd >= 0)
        m_form->setStretch(m_formEnd, reading ? 0 : 1);
    // Made when first needed.
    if (failed && !m_readNotice)
        buildReadNotice();
    if (m_readNotice) {
        // The helper's message shows under the title when there is one; an empty message hides the
        // detail line.
        m_readNoticeDetail->setText(failed ? settings->readError().value_or(QString()) : QString());
        m_readNoticeDetail->setVisible(!m_readNoticeDetail->text().isEmpty());
        m_readNotice->setVisible(failed);
    }
    // Without a configuration the sections would show made-up values.
    m_body->setVisible(!reading && (!failed || settings->config().has_value()));
}

SettingsSection* SettingsPane::addSection(const QString& header, const QString& footer)
{
    auto* section = new SettingsSection(header, footer);
    // Sections stack in the order they are added.
    m_sections->addWidget(section);
    return section;
}

void SettingsPane::finishForm()
{
    // The stretch after the body pushes the sections to the top; its index is kept for
    // updateReadNotice.
    m_form->addStretch(1);
    m_formEnd = m_form->count() - 1;
    updateReadNotice();
}

void SettingsPane::bindModel()
{
    // When a store attaches later, the same steps run again. Each UniqueConnection in
    // connectSettingsStore stops a second call with the same store from adding a duplicate
    // connection.
    connect(&m_model, &AppModel::attached, this, [this] {
        connectSettingsStore();
        bindStores();
        updateReadNotice();
        refresh();
    });
    connect(&m_model, &AppModel::startupErrorChanged, this, &SettingsPane::updateReadNotice);
    connectSettingsStore();
    bindStores();
    updateReadNotice();
    refresh();
}

void SettingsPane::connectSettingsStore()
{
    SettingsStore* settings = m_model.settings();
    if (!settings)
        return;
    connect(settings, &SettingsStore::configChanged, this, &SettingsPane::refresh, Qt::UniqueConnection);
    // A progress indicator shows only while a read is on its way.
    connect(settings, &SettingsStore::readStateChanged, this, &SettingsPane::refresh, Qt::UniqueConnection);
    if (m_reads == Reads::configuration) {
        connect(settings, &SettingsStore::configChanged, this, &SettingsPane::updateReadNotice,
            Qt::UniqueConnection);
        connect(settings, &SettingsStore::readStateChanged, this, &SettingsPane::updateReadNotice,
            Qt::UniqueConnection);
        connect(settings, &SettingsStore::readErrorChanged, this, &SettingsPane::updateReadNotice,
            Qt::UniqueConnection);
    }
    // A successful read clears what an earlier failure left.
    connect(settings, &SettingsStore::lastErrorChanged, this, [this, settings] {
        // Only clearing is mirrored here; a new error reaches the line through showOutcome.
        if (!settings->lastError())
            setErrorText(std::nullopt);
    });
}

void SettingsPane::applyPatch(ConfigPatch patch)
{
    // A part of a record is only written over a configuration the pane was drawn from.
    if (!m_model.settings() || !config())
        return;
    // Example: a switch flipped before the first read is not sent at all.
    runApply(std::move(patch));
}

QCoro::Task<void> SettingsPane::runApply(ConfigPatch patch)
{
    // If the pane is deleted while the write is awaited, the outcome is simply not shown.
    const QPointer<SettingsPane> self(this);
    QCoro::Task<SettingsStore::WriteOutcome> write = m_model.settings()->applyChange(std::move(patch));
    const SettingsStore::WriteOutcome outcome = co_await std::move(write);
    if (self)
        self->showOutcome(outcome);
}

QCoro::Task<bool> SettingsPane::handOverSecret(AccountService service, QString text)
{
    // All surrounding whitespace, line breaks included, is trimmed. A blank token returns false
    // without calling the model.
    const QString token = text.trimmed();
    if (token.isEmpty())
        co_return false;
    const QPointer<SettingsPane> self(this);
    QCoro::Task<SettingsStore::WriteOutcome> stored = m_model.handOverToken(service, token, std::nullopt);
    const SettingsStore::WriteOutcome outcome = co_await std::move(stored);
    if (self)
        self->showOutcome(outcome);
    // True only when the helper saved the token; refused and unconfirmed both give false.
    co_return outcome.outcome == SettingsStore::Outcome::saved;
}

void SettingsPane::showOutcome(bool succeeded, const std::optional<QString>& failure)
{
    // Example: showOutcome(false, std::nullopt) shows the generic could-not-be-saved text in red.
    if (succeeded)
        setErrorText(std::nullopt);
    else
        setErrorText(failure.value_or(tr("The change could not be saved.")));
}

void SettingsPane::showOutcome(const SettingsStore::WriteOutcome& outcome)
{
    switch (outcome.outcome) {
    case SettingsStore::Outcome::saved:
        setErrorText(std::nullopt);
        break;
    case SettingsStore::Outcome::refused: {
        // What the store keeps is the newest failure's; the write's own comes first.
        const SettingsStore* settings = m_model.settings();
        showOutcome(false,
            outcome.error  ? std::optional(outcome.error->userText())
                : settings ? settings->lastError()
                           : std::nullopt);
        break;
    }
    case SettingsStore::Outcome::unconfirmed:
        // Unconfirmed shows in orange, with the write's reason after "Not confirmed: ", or an
        // empty reason when the write carries none.
        setErrorText(notConfirmedText(outcome.error ? outcome.error->userText() : QString()), false);
        break;
    }
}

QString SettingsPane::notConfirmedText(const QString& reason)
{
    // Example: the reason "timed out" gives "Not confirmed: timed out".
    return tr("Not confirmed: %1").arg(reason);
}

void SettingsPane::setErrorText(std::optional<QString> error, bool confirmed)
{
    // The colour is set before the equality check, so the same text can switch between red and
    // orange.
    m_errorLabel->setColor(confirmed ? ThemeColor::red() : ThemeColor::orange());
    // An unchanged message leaves the label's text as it is.
    if (m_error == error)
        return;
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    // std::nullopt hides the line, while an empty string still shows it.
    m_errorLabel->setVisible(m_error.has_value());
}

} // namespace mivo
