/*
 * Takes a VPN subscription URL in a masked field and hands it to the settings store. When the
 * field is empty and the helper already holds a URL, the same button tests the tunnel instead.
 * refresh derives every visible state from whether the field has text, whether the configuration
 * reports a stored proxy, and the m_isTesting and m_testResult members that runTest sets. Saving,
 * testing and forgetting are coroutines. Each guards itself with a QPointer so nothing is touched
 * if the pane is destroyed while the store answers, and each ends by calling refresh.
 */
#include "Views/Settings/ProxySettings.h"

#include "App/AppModel.h"
#include "Styling/ButtonStyling.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Support/SubscriptionAddress.h"
#include "Views/Settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {

namespace {

// Spaces and tabs, not line breaks, are what the field's ends may lose.
QString trimHorizontal(const QString& text)
{
    // Example: "  abc\n " becomes "abc\n"; the trailing space goes, but the line break stops the
    // scan from the end.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

ProxySettings::ProxySettings(AppModel& model, QWidget* parent)
    : SettingsPane(model, parent)
    , m_subscription(new QLineEdit)
    , m_refusal(new TextLabel(SubscriptionAddress::refusalText(), TextStyle::caption, ThemeColor::red()))
    , m_primary(new QPushButton(tr("Save")))
    , m_testing(new QProgressBar)
    , m_result(new TextLabel({}, TextStyle::caption))
    // As high as a line of the result's text, which says what it shows.
    , m_resultSymbol(new SymbolLabel({}, ThemeColor::green(), m_result->fontMetrics().height()))
    , m_forget(new QPushButton(tr("Forget")))
    , m_detail(new TextLabel({}, TextStyle::caption, ThemeColor::secondary()))
    , m_section(addSection(tr("Corvane VPN"), footerText(false)))
{
    // The URL is masked like a password as it is typed.
    m_subscription->setEchoMode(QLineEdit::Password);
    m_subscription->setPlaceholderText(tr("Subscription URL"));
    m_subscription->setAccessibleName(tr("Subscription URL"));
    m_section->addRow(m_subscription);
    // Any edit withdraws the refusal, which stands only for the text that was refused. It also
    // redraws, since the button's label and enabled state follow the field.
    connect(m_subscription, &QLineEdit::textChanged, this, [this] {
        m_refused = false;
        refresh();
    });
    // Return only saves; unlike the button, it never starts a test from an empty field.
    connect(m_subscription, &QLineEdit::returnPressed, this, [this] {
        if (hasInput())
            saveSubscription();
    });

    auto* buttons = new QHBoxLayout;
    ButtonStyling::setStyle(m_primary, ButtonStyle::bordered);
    buttons->addWidget(m_primary);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator, since a test reports no
    // progress.
    m_testing->setRange(0, 0);
    m_testing->setTextVisible(false);
    m_testing->setFixedWidth(60);
    m_testing->setAccessibleName(tr("Testing"));
    buttons->addWidget(m_testing);
    buttons->addStretch(1);
    auto* result = new QHBoxLayout;
    result->setSpacing(Tokens::Space::xs);
    result->addWidget(m_resultSymbol);
    result->addWidget(m_result);
    buttons->addLayout(result);
    ButtonStyling::setStyle(m_forget, ButtonStyle::bordered);
    ButtonStyling::setTint(m_forget, ThemeColor::red());
    buttons->addWidget(m_forget);
    m_section->addRow(buttons);
    connect(m_primary, &QPushButton::clicked, this, &ProxySettings::primaryClicked);
    connect(m_forget, &QPushButton::clicked, this, [this] { forget(); });

    // The refusal shows in a row of its own below the buttons, so that it
    // moves none of them and no room waits for it while there is none.
    m_refusal->setWordWrap(true);
    m_refusalRow = m_section->addRow(m_refusal);
    // Hidden until a save is refused; refresh then shows it from m_refused.
    m_refusalRow->hide();

    m_detail->setWordWrap(true);
    // Caps the detail at two lines plus two pixels, so a long helper message cannot push the rows
    // down. Example: a line spacing of 16 gives a height of 34.
    m_detail->setMaximumHeight(m_detail->fontMetrics().lineSpacing() * 2 + 2);
    m_detailRow = m_section->addRow(m_detail);

    finishForm();
    bindModel();
}

// Example: footerText(true) gives the stored-URL sentence followed by the routing and tunnel-drop
// sentences. Each earlier piece ends with a space, so the joined text reads as one paragraph.
QString ProxySettings::footerText(bool configured)
{
    return (configured ? tr("A subscription URL is stored by the mivo helper. Paste a new one to "
                            "replace it. ")
                       : tr("Paste your VPN subscription URL. The mivo helper keeps it; this app "
                            "stores no copy. "))
        + tr("Turn routing on or off from the VPN button in the toolbar. ")
        + tr("Soulseek is hard-stopped if the tunnel drops, so your IP is never exposed to peers.");
}

bool ProxySettings::hasInput() const
{
    // Only spaces and tabs count as blank, so a field holding just a line break still counts as
    // input.
    return !trimHorizontal(m_subscription->text()).isEmpty();
}

bool ProxySettings::configured() const
{
    const std::optional<SafeConfig> current = config();
    // False without a configuration, so nothing counts as stored before the first read.
    return current && current->proxy.configured;
}

void ProxySettings::refresh()
{
    const bool input = hasInput();
    const bool stored = configured();
    // The button saves whenever text is typed and tests only when the field is empty and a URL is
    // stored. Example: with an empty field, a stored URL and a test running, the button hides and
    // the busy bar shows in its place.
    const bool testMode = !input && stored;
    m_primary->setText(testMode ? tr("Test") : tr("Save"));
    // Any text enables Save. Test is disabled while a test runs. With neither text nor a stored
    // URL, the button is disabled.
    m_primary->setEnabled(input || (testMode && !m_isTesting));
    m_primary->setVisible(!(testMode && m_isTesting));
    m_testing->setVisible(testMode && m_isTesting);

    // A test result shows only while the field is empty. Typing hides it without discarding it, so
    // clearing the field brings it back.
    const bool showResult = !input && m_testResult.has_value();
    m_result->setVisible(showResult);
    m_resultSymbol->setVisible(showResult);
    if (showResult) {
        const bool ok = m_testResult->ok;
        const ThemeColor colour = ok ? ThemeColor::green() : ThemeColor::red();
        m_result->setText(ok ? tr("Connected") : tr("Failed"));
        m_result->setColor(colour);
        m_resultSymbol->setSymbol(
            ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.octagon.fill"), colour);
    }
    // The detail row appears only when a shown result carries a detail text that is not empty.
    const bool showDetail = showResult && m_testResult->detail && !m_testResult->detail->isEmpty();
    m_detail->setText(showDetail ? *m_testResult->detail : QString());
    m_detailRow->setVisible(showDetail);
    m_forget->setVisible(stored);
    // Follows m_refused, which saveSubscription sets and any edit clears.
    m_refusalRow->setVisible(m_refused);
    m_section->setFooterText(footerText(stored));
}

void ProxySettings::primaryClicked()
{
    // Same split as refresh: text saves, an empty field with a stored URL tests, and a click
    // during a test does nothing.
    if (hasInput())
        saveSubscription();
    else if (configured() && !m_isTesting)
        runTest();
}

QCoro::Task<void> ProxySettings::saveSubscription()
{
    const QString subscription = trimHorizontal(m_subscription->text());
    // Text made only of spaces or tabs is not sent.
    if (subscription.isEmpty())
        co_return;
    // Refused where it was typed, and kept there to be mended.
    if (!SubscriptionAddress::isAcceptable(subscription)) {
        m_refused = true;
        refresh();
        co_return;
    }
    // Without a store there is nothing to hand the URL to, and the text stays in the field.
    SettingsStore* settings = model().settings();
    if (!settings)
        co_return;
    // After the await, members are used only if self still points at the pane.
    const QPointer<ProxySettings> self(this);
    QCoro::Task<SettingsStore::WriteOutcome> saved = settings->setProxySubscription(subscription);
    const SettingsStore::WriteOutcome outcome = co_await std::move(saved);
    if (!self)
        co_return;
    showOutcome(outcome);
    // Kept to be sent again unless the helper holds it.
    if (outcome.outcome != SettingsStore::Outcome::saved)
        co_return;
    // Cleared only when it was taken; what was typed meanwhile stays.
    if (trimHorizontal(m_subscription->text()) == subscription)
        m_subscription->clear();
    // A result from testing the earlier URL no longer applies.
    m_testResult.reset();
    refresh();
}

QCoro::Task<void> ProxySettings::runTest()
{
    const QPointer<ProxySettings> self(this);
    // Set before the await, so refresh swaps the button for the busy bar and primaryClicked
    // refuses a second test.
    m_isTesting = true;
    refresh();
    // Stays empty when there is no store, and assigning it then clears any earlier result.
    std::optional<SettingsStore::ProxyTest> result;
    if (SettingsStore* settings = model().settings()) {
        QCoro::Task<SettingsStore::ProxyTest> test = settings->testProxy();
        result = co_await std::move(test);
    }
    // Returns without touching members when the pane was destroyed during the test.
    if (!self)
        co_return;
    m_testResult = result;
    m_isTesting = false;
    refresh();
}

QCoro::Task<void> ProxySettings::forget()
{
    const QPointer<ProxySettings> self(this);
    if (SettingsStore* settings = model().settings()) {
        QCoro::Task<SettingsStore::WriteOutcome> removed = settings->disconnectProxy();
        const SettingsStore::WriteOutcome outcome = co_await std::move(removed);
        if (!self)
            co_return;
        showOutcome(outcome);
    }
    // The field and the test result are cleared whatever the outcome was, and also when there is
    // no store at all.
    m_subscription->clear();
    m_testResult.reset();
    refresh();
}

} // namespace mivo
