/*
 * Builds the Accounts settings pane: an Apple Music section with the account row and a row for the
 * local Music app's Automation permission, then a Spotify section with its account row. Each
 * account button reads the current config when clicked. If the account is connected it calls
 * disconnect, which goes through the model and shows the write outcome. Otherwise it starts the
 * matching auth service, whose failures appear elsewhere. The pane's labels, pills, button texts,
 * enablement and tints are set only in refresh. Refresh reruns whenever the automation status or
 * the signing-in state changes.
 */
#include "Views/Settings/AccountsSettings.h"

#include "App/AppModel.h"
#include "Services/AppleMusicAuthService.h"
#include "Services/SpotifyAuthService.h"
#include "State/AutomationConsent.h"
#include "Styling/ButtonStyling.h"
#include "Styling/SourceLogo.h"
#include "Styling/StatusPill.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/Settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace mivo {

namespace {

// Used for both source logos and the computer symbol, so the leading icon of every row has the
// same size.
constexpr qreal kLogoSize = 18;

// Every button in this pane goes through here, so all four share the bordered, small look.
QPushButton* smallButton(const QString& title)
{
    auto* button = new QPushButton(title);
    ButtonStyling::setStyle(button, ButtonStyle::bordered);
    ButtonStyling::setControlSize(button, ControlSize::small);
    return button;
}

// An account row: the logo, the name, and at the trailing end the
// "Connected" pill (shown only while connected) and one button.
QHBoxLayout* accountRow(PlaylistSourceId source, StatusPill* pill, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new SourceLogo(source, kLogoSize));
    row->addWidget(new TextLabel(Tokens::Source::displayName(source)));
    // The stretch pushes the pill and button to the trailing edge whatever the name's width.
    row->addStretch(1);
    row->addWidget(pill);
    row->addWidget(button);
    return row;
}

} // namespace

// Uses the shared Apple Music service; the other constructor takes any service, so the pane can be
// built with a different one.
AccountsSettings::AccountsSettings(AppModel& model, QWidget* parent)
    : AccountsSettings(model, AppleMusicAuthService::shared(), parent)
{
}

AccountsSettings::AccountsSettings(AppModel& model, AppleMusicAuthService& appleMusic, QWidget* parent)
    : SettingsPane(model, parent)
    , m_appleMusic(appleMusic)
    , m_appleSection(nullptr)
    , m_musicAppStatus(new StatusPill(StatusRole::skipped, tr("Not available")))
    , m_openAutomationSettings(smallButton(tr("Open Settings…")))
    , m_grantAccess(smallButton(tr("Grant Access…")))
    , m_appleConnected(new StatusPill(StatusRole::done, tr("Connected")))
    , m_appleButton(smallButton(tr("Connect")))
    , m_spotifyConnected(new StatusPill(StatusRole::done, tr("Connected")))
    , m_spotifyButton(smallButton(tr("Connect")))
{
    SettingsSection* apple = addSection(tr("Apple Music"));
    // Kept because refresh sets this section's footer through it; refresh dereferences it, so it
    // must be assigned before anything can call refresh.
    m_appleSection = apple;
    apple->addRow(accountRow(PlaylistSourceId::apple, m_appleConnected, m_appleButton));
    connect(m_appleButton, &QPushButton::clicked, this, [this] {
        // An empty config counts as not connected. Connecting also requires the service to be
        // available, even though refresh already disables the button when it is not and there is
        // no connected account.
        if (config() && config()->appleMusicConnected)
            disconnect(AccountService::applemusic);
        else if (m_appleMusic.isAvailable())
            connectApple();
    });

    auto* musicApp = new QHBoxLayout;
    // The row's name says what the symbol shows.
    musicApp->addWidget(
        new SymbolLabel(QStringLiteral("desktopcomputer"), ThemeColor::secondary(), int(kLogoSize)));
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(new TextLabel(tr("Music app on this computer"), TextStyle::callout));
    names->addWidget(new TextLabel(tr("Local backup"), TextStyle::caption, ThemeColor::secondary()));
    musicApp->addLayout(names);
    musicApp->addStretch(1);
    musicApp->addWidget(m_musicAppStatus);
    musicApp->addWidget(m_openAutomationSettings);
    musicApp->addWidget(m_grantAccess);
    apple->addRow(musicApp);
    // The Music app row depends only on the Automation status, so any status change redraws the
    // pane.
    connect(&model.automationPermission(), &AutomationConsent::statusChanged, this,
        &AccountsSettings::refresh);
    connect(m_openAutomationSettings, &QPushButton::clicked, this,
        [this] { this->model().automationPermission().openAutomationSettings(); });
    connect(m_grantAccess, &QPushButton::clicked, this, [this] { this->model().requestMusicAppAccess(); });

    SettingsSection* spotify
        = addSection(tr("Spotify"), tr("Authorize mivo in your browser to read your Spotify playlists."));
    spotify->addRow(accountRow(PlaylistSourceId::spotify, m_spotifyConnected, m_spotifyButton));
    connect(m_spotifyButton, &QPushButton::clicked, this, [this] {
        if (config() && config()->spotifyConnected)
            disconnect(AccountService::spotify);
        else
            connectSpotify();
    });
    // Lets the Spotify button switch to "Connecting…" and back while a sign-in runs.
    connect(&model, &AppModel::signingInChanged, this, &AccountsSettings::refresh);

    finishForm();
    bindModel();
}

QString AccountsSettings::appleMusicUnavailableText()
{
    return tr("Apple Music sign-in and the Music app's library aren't available on this system.");
}

QString AccountsSettings::cloudUnavailableText()
{
    return tr("Apple Music sign-in is not available on this system.");
}

QString AccountsSettings::musicAppUnavailableText()
{
    return tr("The Music app and its Automation permission are not available on this system.");
}

void AccountsSettings::refresh()
{
    const std::optional<SafeConfig> current = config();
    const bool appleConnected = current && current->appleMusicConnected;
    const bool cloudAvailable = m_appleMusic.isAvailable();
    const bool musicAppAvailable = model().automationPermission().isAvailable();
    // Connected beats whatever this system lacks: the account is there.
    const bool cloudMissing = !cloudAvailable && !appleConnected;
    // With the cloud missing and the Music app unavailable, one combined text is shown; with only
    // one of them missing, that one's text. With both present, or the account connected and the
    // Music app available, the footer is empty.
    m_appleSection->setFooterText(cloudMissing && !musicAppAvailable ? appleMusicUnavailableText()
            : cloudMissing                                           ? cloudUnavailableText()
            : !musicAppAvailable                                     ? musicAppUnavailableText()
                                                                     : QString());
    using Status = AutomationConsent::Status;
    const Status automation = model().automationPermission().status();
    // Unavailability comes first, so a stale status never shows on a system without the Music app;
    // any status other than authorized or denied reads "Not enabled".
    if (!musicAppAvailable) {
        m_musicAppStatus->setRole(StatusRole::skipped);
        m_musicAppStatus->setText(tr("Not available"));
    } else if (automation == Status::authorized) {
        m_musicAppStatus->setRole(StatusRole::done);
        m_musicAppStatus->setText(tr("Enabled"));
    } else if (automation == Status::denied) {
        m_musicAppStatus->setRole(StatusRole::failed);
        m_musicAppStatus->setText(tr("Denied"));
    } else {
        m_musicAppStatus->setRole(StatusRole::review);
        m_musicAppStatus->setText(tr("Not enabled"));
    }
    // At most one of the two buttons shows: Open Settings only after a denial, Grant Access only
    // while undetermined, neither when authorized or unavailable.
    m_openAutomationSettings->setVisible(musicAppAvailable && automation == Status::denied);
    m_grantAccess->setVisible(musicAppAvailable && automation == Status::undetermined);
    m_appleConnected->setVisible(appleConnected);
    m_appleButton->setText(appleConnected ? tr("Disconnect") : tr("Connect"));
    // Disconnecting is always allowed; connecting also needs the cloud service and an attached
    // client.
    m_appleButton->setEnabled(appleConnected || (cloudAvailable && model().client()));
    // Red marks the button as destructive while it disconnects; otherwise it takes the source's
    // own colour.
    ButtonStyling::setTint(m_appleButton, appleConnected ? ThemeColor::red() : Tokens::Source::apple());

    const bool spotifyConnected = current && current->spotifyConnected;
    const bool signingIn = model().isSigningIn(AccountService::spotify);
    m_spotifyConnected->setVisible(spotifyConnected);
    // Connected wins over signing in, so a finished sign-in shows "Disconnect" even if the
    // signing-in flag has not yet cleared.
    m_spotifyButton->setText(spotifyConnected ? tr("Disconnect")
            : signingIn                       ? tr("Connecting…")
                                              : tr("Connect"));
    // Nothing can sign in before the helper link is attached.
    m_spotifyButton->setEnabled(spotifyConnected || (!signingIn && model().client()));
    ButtonStyling::setTint(m_spotifyButton, spotifyConnected ? ThemeColor::red() : Tokens::Source::spotify());
}

QCoro::Task<void> AccountsSettings::disconnect(AccountService service)
{
    // The pane may be destroyed while the disconnect is awaited; the guard lets the write still
    // finish but shows its outcome only if the pane survives.
    const QPointer<AccountsSettings> self(this);
    QCoro::Task<SettingsStore::WriteOutcome> removed = model().disconnectAccount(service);
    const SettingsStore::WriteOutcome outcome = co_await std::move(removed);
    if (self)
        self->showOutcome(outcome);
}

QCoro::Task<void> AccountsSettings::connectApple()
{
    // A failure is shown by the main window's banner.
    QCoro::Task<void> connected = m_appleMusic.connect(model());
    co_await std::move(connected);
}

QCoro::Task<void> AccountsSettings::connectSpotify()
{
    // A failure is shown by the main window's banner.
    QCoro::Task<void> connected = SpotifyAuthService::shared().connect(model());
    co_await std::move(connected);
}

} // namespace mivo
