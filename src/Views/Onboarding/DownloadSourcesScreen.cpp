/*
 * Builds the wizard page where the user turns download sources on and off, enters a SoundCloud
 * token for the source that needs one, and enters an optional VPN subscription address. A row's
 * switch is turned into a whole ordered selection by setSourceEnabled and handed to the
 * coordinator, while the token and the address text go straight to their coordinator setters.
 * refresh reads the selection back from the coordinator whenever it or the stored settings change,
 * and marks each row as stored while those settings are unknown. A red caption refuses an address
 * that SubscriptionAddress does not accept, shown when typing ends and hidden once the text is
 * fixed.
 */
#include "Views/Onboarding/DownloadSourcesScreen.h"

#include "Models/ServiceCatalog.h"
#include "Styling/GlassSurface.h"
#include "Styling/SourceLogo.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Support/SubscriptionAddress.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/SourceRow.h"
#include "Views/Onboarding/UnreadSettingsNotice.h"
#include "Views/Onboarding/WizardParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mivo {

DownloadSourcesScreen::DownloadSourcesScreen(SetupCoordinator& coordinator, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(&coordinator)
    , m_subscription(new QLineEdit)
    , m_refusal(new TextLabel(SubscriptionAddress::refusalText(), TextStyle::caption, ThemeColor::red()))
{
    setObjectName(QStringLiteral("downloadSourcesScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::md);

    column->addWidget(new UnreadSettingsNotice(coordinator));
    auto* list = new QVBoxLayout;
    list->setSpacing(Tokens::Space::sm);
    for (const ServiceCatalog::DownloadSourceInfo& info : ServiceCatalog::downloadSources()) {
        auto* row = new SourceRow(info);
        // The position is taken before the append, so it equals the new row's index in m_rows;
        // setSourceEnabled uses it to find the row's info.
        const int index = int(m_rows.size());
        m_rows.append(row);
        row->setEnabledSource(coordinator.selectedSources().contains(info.id));
        // Only a source whose key service is SoundCloud gets the token field filled and wired to
        // the coordinator.
        if (info.keyService == AccountService::soundcloud) {
            row->setToken(coordinator.soundcloudToken());
            connect(row, &SourceRow::tokenEdited, &coordinator, &SetupCoordinator::setSoundcloudToken);
        }
        // The index is captured by value; no row is ever removed from m_rows, so it stays valid
        // for the life of the screen.
        connect(row, &SourceRow::enabledChanged, this,
            [this, index](bool enabled) { setSourceEnabled(index, enabled); });
        list->addWidget(row);
    }
    column->addLayout(list);

    auto* privacy = new TextLabel(
        tr("Privacy").toUpper(), TextStyle::caption2, ThemeColor::secondary(), QFont::DemiBold);
    column->addWidget(privacy);

    GlassSurface* vpn
        = WizardParts::card(GlassRole::groupCard(), Qt::Vertical, Tokens::Space::md, Tokens::Space::sm);
    vpn->setObjectName(QStringLiteral("vpnCard"));
    auto* header = new QHBoxLayout;
    header->setSpacing(Tokens::Space::md);
    header->addWidget(new SourceLogo(QStringLiteral("ServiceVPN"), 22, ThemeColor::primary(), std::nullopt,
        QStringLiteral("lock.shield"), tr("Corvane VPN")));
    header->addWidget(
        new TextLabel(tr("Corvane VPN"), TextStyle::subheadline, ThemeColor::primary(), QFont::Medium), 1);
    WizardParts::layoutOf(vpn)->addLayout(header);
    m_subscription->setObjectName(QStringLiteral("vpnSubscription"));
    m_subscription->setEchoMode(QLineEdit::Password);
    m_subscription->setPlaceholderText(tr("Corvane VPN subscription URL (optional)"));
    // The field shows no label but this.
    m_subscription->setAccessibleName(m_subscription->placeholderText());
    m_subscription->setText(coordinator.proxySubscription());
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(Tokens::Space::xxl, 0, 0, 0);
    indented->addWidget(m_subscription);
    WizardParts::layoutOf(vpn)->addLayout(indented);
    m_refusal->setObjectName(QStringLiteral("vpnSubscriptionRefusal"));
    auto* refusal = new QHBoxLayout;
    refusal->setContentsMargins(Tokens::Space::xxl, 0, 0, 0);
    refusal->addWidget(m_refusal);
    WizardParts::layoutOf(vpn)->addLayout(refusal);
    // Every edit reaches the coordinator, a refused one too; the refusal caption only reports, it
    // blocks nothing.
    connect(m_subscription, &QLineEdit::textEdited, &coordinator, &SetupCoordinator::setProxySubscription);
    // Said once the user is done typing; gone as soon as the text is mended.
    connect(m_subscription, &QLineEdit::textEdited, this, [this] { showRefusal(false); });
    connect(m_subscription, &QLineEdit::editingFinished, this, [this] { showRefusal(true); });
    // Called with true so that a stored address that is already refused is pointed out as soon as
    // the screen is built.
    showRefusal(true);
    column->addWidget(vpn);
    column->addStretch(1);

    // The switches show the choice also when the configuration under it changes.
    connect(&coordinator, &SetupCoordinator::selectedSourcesChanged, this, &DownloadSourcesScreen::refresh);
    connect(&coordinator, &SetupCoordinator::storedSettingsChanged, this, &DownloadSourcesScreen::refresh);
    // Runs after all rows exist so that each one gets its switch and its as-stored mark.
    refresh();
}

void DownloadSourcesScreen::refresh()
{
    // The coordinator is held by a QPointer; once it is gone, there is nothing to read.
    if (!m_coordinator)
        return;
    // The list of sources is written whole: not known, it is not offered.
    const bool known = m_coordinator->hasStoredSettings();
    for (SourceRow* row : std::as_const(m_rows)) {
        row->setEnabledSource(m_coordinator->selectedSources().contains(row->info().id));
        // While the settings are unknown, every row is marked as stored, whatever its switch
        // shows.
        row->setAsStored(!known);
    }
}

void DownloadSourcesScreen::showRefusal(bool whenRefused)
{
    // Trimmed, so a text of blanks alone counts as empty and is never refused.
    const QString text = m_subscription->text().trimmed();
    const bool refused = !text.isEmpty() && !SubscriptionAddress::isAcceptable(text);
    // Edits call this with false: then the caption can stay or go, but never newly appears. Typing
    // into a refused address keeps the caption hidden until editing finishes; if it is showing, it
    // stays while the text is still refused and goes once the text is acceptable or empty.
    m_refusal->setVisible(refused && (whenRefused || !m_refusal->isHidden()));
}

// Builds the whole selection instead of toggling one entry, so the order always follows
// allCases<SourceId>() and not the order of clicks: with cases A, B, C, where B is on and A is
// turned on, the result is [A, B].
void DownloadSourcesScreen::setSourceEnabled(int row, bool enabled)
{
    if (!m_coordinator)
        return;
    const SourceId id = m_rows.at(row)->info().id;
    const QList<SourceId>& current = m_coordinator->selectedSources();
    QList<SourceId> ordered;
    for (const SourceId source : allCases<SourceId>()) {
        // The toggled source takes its new state, and every other source keeps whatever the
        // coordinator holds now.
        const bool chosen = source == id ? enabled : current.contains(source);
        if (chosen)
            ordered.append(source);
    }
    m_coordinator->setSelectedSources(ordered);
}

} // namespace mivo
