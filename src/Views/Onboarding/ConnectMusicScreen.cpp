/*
 * The setup wizard's screen for connecting music sources. It builds an Apple Music card with a
 * cloud row and a local row, a Spotify card, a notice about unread settings and a matching card,
 * each control created once. Afterwards refresh() only shows, hides, recolours or retexts those
 * controls. It reads the model's stored config, the automation consent status and the
 * coordinator's identity settings, and it runs again whenever any of them signals a change. The
 * Connect buttons start coroutines that set a connecting flag, refresh to show a spinner, await
 * the service, then clear the flag and refresh again. The matching controls write the user's edits
 * straight into the coordinator.
 */
#include "Views/Onboarding/ConnectMusicScreen.h"

#include "App/AppModel.h"
#include "Services/AppleMusicAuthService.h"
#include "Services/SpotifyAuthService.h"
#include "State/AutomationConsent.h"
#include "Styling/GlassSurface.h"
#include "Styling/SourceLogo.h"
#include "Styling/StatusPill.h"
#include "Styling/SwitchButton.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/ActivityIndicator.h"
#include "Views/DisclosurePanel.h"
#include "Views/Onboarding/Hairline.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/UnreadSettingsNotice.h"
#include "Views/Onboarding/WizardParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {

namespace {

using Status = AutomationConsent::Status;

constexpr int kCardPadding = Tokens::Space::md;
// Left margin of the matching details, so the check box and key field sit indented under the
// card's header.
constexpr int kIndent = Tokens::Space::xxl;
// A spinner at the small control size.
constexpr qreal kConnectSpinnerSide = 16;

// The controls at a row's trailing edge, of which one shows at a time.
QHBoxLayout* controlRow(std::initializer_list<QWidget*> widgets)
{
    // Every widget is added, and refresh() decides which one is visible. A hidden widget takes no
    // room in a Qt layout, so the row is as wide as the one that shows.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::sm);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return row;
}

// Null while there is no model, no settings store (before the model is attached) or no config yet
// read; refresh() treats null as "neither service connected". The pointer is used only within one
// refresh() call.
const SafeConfig* configOf(const AppModel* model)
{
    if (!model || !model->settings() || !model->settings()->config())
        return nullptr;
    return &*model->settings()->config();
}

} // namespace

// Default Services: both auth services fall back to their shared instances.
ConnectMusicScreen::ConnectMusicScreen(AppModel& model, SetupCoordinator& coordinator, QWidget* parent)
    : ConnectMusicScreen(model, coordinator, Services {}, parent)
{
}

// A service passed in Services is used in place of the shared one for the screen's whole life;
// refresh() and the connect coroutines both go through these references.
ConnectMusicScreen::ConnectMusicScreen(
    AppModel& model, SetupCoordinator& coordinator, Services services, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_coordinator(&coordinator)
    , m_appleMusic(services.appleMusic ? *services.appleMusic : AppleMusicAuthService::shared())
    , m_spotify(services.spotify ? *services.spotify : SpotifyAuthService::shared())
{
    setObjectName(QStringLiteral("connectMusicScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::md);
    column->addWidget(makeAppleCard());
    column->addWidget(makeSpotifyCard());
    // The matching switches are one record with the helper: not known, they are not offered.
    column->addWidget(new UnreadSettingsNotice(coordinator));
    column->addWidget(makeMatchingCard());
    column->addStretch(1);

    // Consent can change outside the wizard (the system dialog or its settings), so the local
    // row's controls follow every status change.
    connect(&model.automationPermission(), &AutomationConsent::statusChanged, this,
        &ConnectMusicScreen::refresh);
    // The settings store may exist only after the model is attached. The direct call covers a
    // model that is already attached, and it also paints the first state.
    connect(&model, &AppModel::attached, this, &ConnectMusicScreen::watchSettings);
    watchSettings();
}

void ConnectMusicScreen::watchSettings()
{
    // UniqueConnection keeps a repeated attached signal with the same store from connecting
    // refresh twice. refresh() runs whether or not a store exists.
    if (m_model && m_model->settings())
        connect(m_model->settings(), &SettingsStore::configChanged, this, &ConnectMusicScreen::refresh,
            Qt::UniqueConnection);
    refresh();
}

QWidget* ConnectMusicScreen::makeAppleCard()
{
    // Read once here for the initial enabled state of each row; refresh() later re-derives the
    // cloud row's state on every pass.
    const bool cloudAvailable = m_appleMusic.isAvailable();
    const bool localAvailable = m_model->automationPermission().isAvailable();

    GlassSurface* card = WizardParts::card(GlassRole::groupCard(), Qt::Vertical, kCardPadding, 0);
    card->setObjectName(QStringLiteral("appleCard"));

    // The cloud row.
    auto* cloud = new QWidget;
    cloud->setObjectName(QStringLiteral("appleCloudRow"));
    auto* cloudRow = new QHBoxLayout(cloud);
    cloudRow->setContentsMargins(0, 0, 0, 0);
    cloudRow->setSpacing(Tokens::Space::md);
    // The logo's chip, the title, the text and whether the row is live follow
    // the connection (refresh()).
    m_cloudIcon = new SourceLogo(QStringLiteral("ServiceAppleMusic"), 36, ThemeColor::secondary(),
        ThemeColor::tertiary(), QStringLiteral("music.note"), tr("Apple Music"));
    m_cloudIcon->setObjectName(QStringLiteral("appleIcon"));
    cloudRow->addWidget(m_cloudIcon);
    m_cloudRow = cloud;
    m_cloudTitle = new TextLabel(tr("Apple Music"), TextStyle::headline, ThemeColor::secondary());
    m_cloudText = new TextLabel(QString(), TextStyle::callout, ThemeColor::secondary());
    m_cloudText->setObjectName(QStringLiteral("appleCloudText"));
    cloudRow->addWidget(WizardParts::titleAndText(m_cloudTitle, m_cloudText), 1);

    // Connected pill, spinner and Connect button share the trailing edge. refresh() shows the pill
    // when connected, the spinner or the button only while sign-in is available, and none when
    // neither applies.
    m_cloudConnected = new StatusPill(StatusRole::done, tr("Connected"));
    m_cloudConnected->setObjectName(QStringLiteral("appleConnected"));
    m_cloudSpinner = new ActivityIndicator(kConnectSpinnerSide);
    m_cloudConnect = WizardParts::smallButton(tr("Connect"), ButtonStyle::glassProminentAdaptive);
    m_cloudConnect->setObjectName(QStringLiteral("appleConnect"));
    ButtonStyling::setTint(m_cloudConnect, Tokens::Source::apple());
    cloudRow->addLayout(controlRow({ m_cloudConnected, m_cloudSpinner, m_cloudConnect }));
    // Initial state only; refresh() widens it to "available or already connected".
    cloud->setEnabled(cloudAvailable);
    connect(m_cloudConnect, &QPushButton::clicked, this, [this] { connectApple(); });
    WizardParts::layoutOf(card)->addWidget(cloud);

    // The hairline is padded sm above and below by its own wrapper, not by the card's spacing.
    auto* divider = new QWidget;
    auto* dividerLayout = new QVBoxLayout(divider);
    dividerLayout->setContentsMargins(0, Tokens::Space::sm, 0, Tokens::Space::sm);
    dividerLayout->addWidget(new Hairline);
    WizardParts::layoutOf(card)->addWidget(divider);

    // The local row, on a chip.
    GlassSurface* local
        = WizardParts::card(GlassRole::chip(), Qt::Horizontal, Tokens::Space::sm, Tokens::Space::md);
    local->setObjectName(QStringLiteral("appleLocalRow"));
    auto* symbolColumn = new QWidget;
    symbolColumn->setFixedWidth(24);
    auto* symbolLayout = new QHBoxLayout(symbolColumn);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->addWidget(new SymbolLabel(QStringLiteral("desktopcomputer"), ThemeColor::secondary(), 18));
    WizardParts::layoutOf(local)->addWidget(symbolColumn);
    // Title colour and wording are fixed at build time from availability. refresh() never revisits
    // the local chip's texts.
    auto* localTitle = new TextLabel(tr("Use the Music app on this computer"), TextStyle::subheadline,
        localAvailable ? ThemeColor::primary() : ThemeColor::secondary(), QFont::Medium);
    auto* localText = new TextLabel(localAvailable
            ? tr("A backup that reads local playlists — no subscription needed. Requires Automation "
                 "permission.")
            : tr("The Music app and its Automation permission are not available on this system."),
        TextStyle::caption, ThemeColor::secondary());
    localText->setObjectName(QStringLiteral("appleLocalText"));
    WizardParts::layoutOf(local)->addWidget(WizardParts::titleAndText(localTitle, localText), 1);

    // Enabled pill, Denied group (with Open Settings…) and Allow Access. refresh() shows one of
    // them per consent status: authorized, denied or undetermined. None shows when automation is
    // unavailable.
    m_localEnabled = new StatusPill(StatusRole::done, tr("Enabled"));
    m_localDenied = new QWidget;
    auto* deniedRow = new QHBoxLayout(m_localDenied);
    deniedRow->setContentsMargins(0, 0, 0, 0);
    deniedRow->setSpacing(Tokens::Space::sm);
    deniedRow->addWidget(new StatusPill(StatusRole::failed, tr("Denied")));
    auto* openSettings = WizardParts::smallButton(tr("Open Settings…"), ButtonStyle::bordered);
    openSettings->setObjectName(QStringLiteral("openAutomationSettings"));
    deniedRow->addWidget(openSettings);
    m_allowAccess = WizardParts::smallButton(tr("Allow Access"), ButtonStyle::glassAdaptive);
    m_allowAccess->setObjectName(QStringLiteral("allowAccess"));
    WizardParts::layoutOf(local)->addLayout(controlRow({ m_localEnabled, m_localDenied, m_allowAccess }));
    // Like the texts above, this is not updated by refresh().
    local->setEnabled(localAvailable);
    connect(openSettings, &QPushButton::clicked, this, [this] {
        // The model is held weakly; a click after it is gone does nothing.
        if (m_model)
            m_model->automationPermission().openAutomationSettings();
    });
    connect(m_allowAccess, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->requestMusicAppAccess();
    });
    WizardParts::layoutOf(card)->addWidget(local);
    return card;
}

QWidget* ConnectMusicScreen::makeSpotifyCard()
{
    // Spotify has no availability check: Connect is offered whenever the account is neither
    // connected nor connecting.
    GlassSurface* card
        = WizardParts::card(GlassRole::groupCard(), Qt::Horizontal, kCardPadding, Tokens::Space::md);
    card->setObjectName(QStringLiteral("spotifyCard"));
    WizardParts::layoutOf(card)->addWidget(new SourceLogo(QStringLiteral("ServiceSpotify"), 36,
        ThemeColor::secondary(), Tokens::Source::spotify(), QStringLiteral("music.note"), tr("Spotify")));
    m_spotifyText = new TextLabel(QString(), TextStyle::callout, ThemeColor::secondary());
    m_spotifyText->setObjectName(QStringLiteral("spotifyText"));
    WizardParts::layoutOf(card)->addWidget(
        WizardParts::titleAndText(new TextLabel(tr("Spotify"), TextStyle::headline), m_spotifyText), 1);
    m_spotifyConnected = new StatusPill(StatusRole::done, tr("Connected"));
    m_spotifySpinner = new ActivityIndicator(kConnectSpinnerSide);
    m_spotifyConnect = WizardParts::smallButton(tr("Connect"), ButtonStyle::glassProminentAdaptive);
    m_spotifyConnect->setObjectName(QStringLiteral("spotifyConnect"));
    ButtonStyling::setTint(m_spotifyConnect, Tokens::Source::spotify());
    WizardParts::layoutOf(card)->addLayout(
        controlRow({ m_spotifyConnected, m_spotifySpinner, m_spotifyConnect }));
    connect(m_spotifyConnect, &QPushButton::clicked, this, [this] { connectSpotify(); });
    return card;
}

QWidget* ConnectMusicScreen::makeMatchingCard()
{
    GlassSurface* card
        = WizardParts::card(GlassRole::groupCard(), Qt::Vertical, kCardPadding, Tokens::Space::sm);
    card->setObjectName(QStringLiteral("matchingCard"));
    auto* header = new QHBoxLayout;
    header->setSpacing(Tokens::Space::md);
    m_matchingIcon = new SourceLogo(QStringLiteral("ServiceAcoustID"), 36, ThemeColor::secondary(),
        std::nullopt, QStringLiteral("checkmark.shield"), tr("MusicBrainz + AcoustID"));
    header->addWidget(m_matchingIcon);
    header->addWidget(
        WizardParts::titleAndText(new TextLabel(tr("MusicBrainz + AcoustID"), TextStyle::headline),
            new TextLabel(tr("Confirm each download is the right recording with MusicBrainz + "
                             "AcoustID. More accurate, a little slower."),
                TextStyle::callout, ThemeColor::secondary())),
        1);
    m_matchingSwitch = new SwitchButton(tr("Enable MusicBrainz and AcoustID matching"));
    m_matchingSwitch->setObjectName(QStringLiteral("matchingSwitch"));
    header->addWidget(m_matchingSwitch);
    // Takes the switch's place while the coordinator has no stored settings. It stays hidden until
    // refresh() decides.
    m_matchingAsStored
        = new TextLabel(UnreadSettingsNotice::asStoredText(), TextStyle::callout, ThemeColor::secondary());
    m_matchingAsStored->setObjectName(QStringLiteral("matchingAsStored"));
    m_matchingAsStored->hide();
    header->addWidget(m_matchingAsStored);
    WizardParts::layoutOf(card)->addLayout(header);

    m_matchingDetails = new QWidget;
    auto* details = new QVBoxLayout(m_matchingDetails);
    details->setContentsMargins(kIndent, 0, 0, 0);
    details->setSpacing(Tokens::Space::sm);
    m_strict = new QCheckBox(tr("Reject a download AcoustID flags as a different recording."));
    m_strict->setObjectName(QStringLiteral("strictMatching"));
    m_strict->setFont(Typography::font(TextStyle::caption, m_strict->font()));
    m_acoustidKey = new QLineEdit;
    m_acoustidKey->setObjectName(QStringLiteral("acoustidKey"));
    m_acoustidKey->setEchoMode(QLineEdit::Password);
    m_acoustidKey->setPlaceholderText(tr("AcoustID API key (optional)"));
    // The field shows no label but this.
    m_acoustidKey->setAccessibleName(m_acoustidKey->placeholderText());
    details->addWidget(m_strict);
    details->addWidget(m_acoustidKey);
    // Wraps the strict option and the key field; refresh() reveals it only while matching is on.
    m_matchingReveal = new DisclosurePanel(m_matchingDetails);
    m_matchingReveal->setObjectName(QStringLiteral("matchingDetails"));
    WizardParts::layoutOf(card)->addWidget(m_matchingReveal);

    // Initial values. refresh() then overrides the switch with "stored settings known and identity
    // enabled", so an unknown record shows as off.
    m_matchingSwitch->setChecked(m_coordinator->identityEnabled());
    m_strict->setChecked(m_coordinator->identityStrict());
    m_acoustidKey->setText(m_coordinator->acoustidKey());
    // User edits go straight to the coordinator, and its change signals bring the resulting state
    // back through refresh().
    connect(m_matchingSwitch, &SwitchButton::toggled, m_coordinator.data(),
        &SetupCoordinator::setIdentityEnabled);
    connect(m_strict, &QCheckBox::toggled, m_coordinator.data(), &SetupCoordinator::setIdentityStrict);
    // textEdited fires only for the user's typing, so setText() above and any later programmatic
    // change do not write back into the coordinator.
    connect(m_acoustidKey, &QLineEdit::textEdited, m_coordinator.data(), &SetupCoordinator::setAcoustidKey);
    connect(
        m_coordinator.data(), &SetupCoordinator::identityEnabledChanged, this, &ConnectMusicScreen::refresh);
    connect(
        m_coordinator.data(), &SetupCoordinator::identityStrictChanged, this, &ConnectMusicScreen::refresh);
    connect(
        m_coordinator.data(), &SetupCoordinator::storedSettingsChanged, this, &ConnectMusicScreen::refresh);
    return card;
}

// One full pass over every card from current state. Example: sign-in unavailable but config says
// appleMusicConnected, so cloudLive is true. The row is enabled with the Apple chip, a primary
// title and the "reads your…" text; the pill shows and the spinner and button stay hidden.
void ConnectMusicScreen::refresh()
{
    const SafeConfig* config = configOf(m_model);
    const bool cloudAvailable = m_appleMusic.isAvailable();
    const bool appleConnected = config && config->appleMusicConnected;
    // Connected beats everything this system lacks: the account is there.
    const bool cloudLive = cloudAvailable || appleConnected;
    m_cloudRow->setEnabled(cloudLive);
    m_cloudIcon->setBrandChip(cloudLive ? Tokens::Source::apple() : ThemeColor::tertiary());
    m_cloudTitle->setColor(cloudLive ? ThemeColor::primary() : ThemeColor::secondary());
    m_cloudText->setText(appleConnected ? tr("mivo reads your Apple Music Cloud library and playlists.")
            : cloudAvailable            ? tr("Sign in to read your Apple Music Cloud library and playlists.")
                                        : tr("Apple Music sign-in is not available on this system."));
    m_cloudConnected->setVisible(appleConnected);
    // The spinner only replaces the button during a connect attempt, and never once connected.
    m_cloudSpinner->setVisible(cloudAvailable && !appleConnected && m_connectingApple);
    m_cloudConnect->setVisible(cloudAvailable && !appleConnected && !m_connectingApple);

    // Without a model the status defaults to undetermined, but localAvailable is false, so all
    // three local controls stay hidden.
    const bool localAvailable = m_model && m_model->automationPermission().isAvailable();
    const Status status = m_model ? m_model->automationPermission().status() : Status::undetermined;
    m_localEnabled->setVisible(localAvailable && status == Status::authorized);
    m_localDenied->setVisible(localAvailable && status == Status::denied);
    m_allowAccess->setVisible(localAvailable && status == Status::undetermined);

    const bool spotifyConnected = config && config->spotifyConnected;
    m_spotifyConnected->setVisible(spotifyConnected);
    // Same rule as Apple's row, except nothing gates on availability. The text also switches to
    // the browser hint while connecting.
    m_spotifySpinner->setVisible(!spotifyConnected && m_connectingSpotify);
    m_spotifyConnect->setVisible(!spotifyConnected && !m_connectingSpotify);
    m_spotifyText->setText(spotifyConnected ? tr("mivo reads your Spotify playlists.")
            : m_connectingSpotify           ? tr("Connecting in your browser…")
                                  : tr("Authorize mivo in your browser to read your Spotify playlists."));

    // When the stored settings are unknown, the switch is unchecked and hidden and the as-stored
    // text shows. The icon is secondary and the details collapse, whatever the coordinator's
    // identityEnabled says.
    if (m_coordinator) {
        const bool known = m_coordinator->hasStoredSettings();
        const bool matching = known && m_coordinator->identityEnabled();
        m_matchingSwitch->setChecked(matching);
        m_matchingSwitch->setVisible(known);
        m_matchingAsStored->setVisible(!known);
        // The strict box follows the coordinator even when the stored record is unknown, though it
        // is hidden inside the collapsed panel.
        m_strict->setChecked(m_coordinator->identityStrict());
        m_matchingIcon->setTint(matching ? ThemeColor::primary() : ThemeColor::secondary());
        m_matchingReveal->setRevealed(matching);
    }
}

QCoro::Task<void> ConnectMusicScreen::connectApple()
{
    // Both are weak pointers taken before the first suspension, because the screen or the model
    // may be destroyed while the coroutine waits.
    const QPointer<ConnectMusicScreen> self(this);
    const QPointer<AppModel> model = m_model;
    // The flag makes a second click during an attempt return at once instead of starting another
    // sign-in.
    if (!model || m_connectingApple)
        co_return;
    m_connectingApple = true;
    refresh();
    // The spinner is already showing from the refresh above. Once the connect finishes, the
    // settings store is reloaded so config->appleMusicConnected reflects the new account.
    co_await m_appleMusic.connect(*model);
    // Checked again after the suspension: the model or its store may be gone by now.
    if (model && model->settings()) {
        QPointer<SettingsStore> settings = model->settings();
        co_await settings->refresh();
    }
    // After the awaits, members are touched only if the screen still exists; the flag is cleared
    // even when the model vanished.
    if (!self)
        co_return;
    m_connectingApple = false;
    refresh();
}

// Same flow as connectApple() without reloading settings. The Connected pill appears on whichever
// refresh() runs once config reports spotifyConnected.
QCoro::Task<void> ConnectMusicScreen::connectSpotify()
{
    const QPointer<ConnectMusicScreen> self(this);
    const QPointer<AppModel> model = m_model;
    if (!model || m_connectingSpotify)
        co_return;
    m_connectingSpotify = true;
    refresh();
    // Suspends while authorization happens in the browser; refresh() shows "Connecting in your
    // browser…" meanwhile.
    co_await m_spotify.connect(*model);
    if (!self)
        co_return;
    m_connectingSpotify = false;
    refresh();
}

} // namespace mivo
