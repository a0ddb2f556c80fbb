/*
 * Builds the wizard's last page: a seal and title, a line for the last commit error, a notice for
 * unread settings, a four-row recap card and a closing text. refresh fills the recap from the
 * model's settings, the coordinator's values and its pending changes. It reruns on the
 * coordinator's signals, on automation-consent changes and on the settings store's signals.
 * watchSettings connects to the settings store again each time the model attaches, since the store
 * may appear only after the screen is built. The static summary helpers give the same texts the
 * rows show.
 */
#include "Views/Onboarding/FinishScreen.h"

#include "App/AppModel.h"
#include "Models/ServiceCatalog.h"
#include "Styling/GlassSurface.h"
#include "Styling/StatusPill.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Support/HomePath.h"
#include "Views/Onboarding/FinishSeal.h"
#include "Views/Onboarding/FolderChooser.h"
#include "Views/Onboarding/Hairline.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/UnreadSettingsNotice.h"
#include "Views/Onboarding/WizardParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {

namespace {

// The recap card's fixed width, which also caps the notices and the closing text so they line up
// with it.
constexpr int kRecapWidth = 440;
// A fixed width for the symbol, so that every row's title starts at the same x whatever the
// symbol's own width.
constexpr int kSymbolColumn = 22;

// A recap row: symbol, title, then the value (or whatever else) at the trailing edge.
QHBoxLayout* recapRow(const QString& symbol, TextLabel* title)
{
    // Returns the symbol and the title only; the caller appends the value and any button after
    // them.
    auto* row = new QHBoxLayout;
    row->setSpacing(Tokens::Space::md);
    auto* symbolColumn = new QWidget;
    symbolColumn->setFixedWidth(kSymbolColumn);
    auto* symbolLayout = new QHBoxLayout(symbolColumn);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->addWidget(new SymbolLabel(symbol, ThemeColor::secondary(), 16), 0, Qt::AlignCenter);
    row->addWidget(symbolColumn);
    row->addWidget(title);
    return row;
}

// A warning symbol in `color` and a wrapping text beside it, no wider than the recap.
QWidget* noticeLine(QWidget* line, const ThemeColor& color, TextLabel* text)
{
    // The line widget comes from the caller, who keeps it so that the symbol and the text can be
    // hidden together.
    line->setMaximumWidth(kRecapWidth);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::sm);
    row->addWidget(
        new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), color, 16), 0, Qt::AlignTop);
    row->addWidget(text->wrapping(), 1);
    return line;
}

TextLabel* valueLabel(Qt::TextElideMode mode)
{
    auto* value = new TextLabel(QString(), TextStyle::callout, ThemeColor::secondary());
    // Right-aligned, so the value sits at the row's trailing edge after the title.
    value->eliding(mode)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

} // namespace

QString FinishScreen::playlistSummary(AppModel& model)
{
    QStringList names;
    // The model may have no settings store yet; then there is no config, and only the local
    // library's consent can list a source.
    const SettingsStore* settings = model.settings();
    const std::optional<SafeConfig> config = settings ? settings->config() : std::nullopt;
    // The cloud connection wins: with both the cloud connection and the consent, only "Apple
    // Music" appears. Spotify is independent, so no cloud connection, granted consent and a
    // Spotify connection give "Apple Music (local), Spotify". With none of them, the result is
    // empty.
    if (config && config->appleMusicConnected)
        names.append(tr("Apple Music"));
    else if (model.automationPermission().status() == AutomationConsent::Status::authorized)
        names.append(tr("Apple Music (local)"));
    if (config && config->spotifyConnected)
        names.append(tr("Spotify"));
    return names.join(QStringLiteral(", "));
}

QString FinishScreen::sourcesSummary(const SetupCoordinator& coordinator)
{
    QStringList names;
    // Names follow the coordinator's order, each one looked up in the catalog.
    for (const SourceId source : coordinator.selectedSources())
        names.append(ServiceCatalog::downloadSource(source).name);
    return names.join(QStringLiteral(", "));
}

QString FinishScreen::qualityName(const SetupCoordinator& coordinator)
{
    for (const ServiceCatalog::QualityProfileInfo& info : ServiceCatalog::qualityProfiles()) {
        if (info.id == coordinator.qualityProfile())
            return info.name;
    }
    // Returned when the coordinator's profile matches no catalog entry.
    return tr("Balanced");
}

TextLabel* FinishScreen::unreadText() const
{
    return m_unread->text();
}

FinishScreen::FinishScreen(SetupCoordinator& coordinator, AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(&coordinator)
    , m_model(&model)
    , m_playlists(valueLabel(Qt::ElideRight))
    , m_noneYet(new StatusPill(StatusRole::review, tr("None yet")))
    , m_sources(valueLabel(Qt::ElideRight))
    , m_quality(valueLabel(Qt::ElideRight))
    , m_folder(new TextLabel(QString(), TextStyle::callout, ThemeColor::secondary()))
    , m_errorLine(new QWidget)
    , m_error(new TextLabel(QString(), TextStyle::callout, ThemeColor::red()))
    , m_unread(new UnreadSettingsNotice(coordinator))
{
    setObjectName(QStringLiteral("finishScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::lg);

    auto* seal = new FinishSeal;
    auto* sealBox = new QVBoxLayout;
    sealBox->setContentsMargins(0, Tokens::Space::sm, 0, 0);
    sealBox->addWidget(seal, 0, Qt::AlignHCenter);
    column->addLayout(sealBox);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Tokens::Space::xs);
    auto* title = new TextLabel(tr("You're all set"), TextStyle::title, ThemeColor::primary(), QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    auto* subtitle
        = new TextLabel(tr("mivo is ready to build your library."), TextStyle::body, ThemeColor::secondary());
    subtitle->setAlignment(Qt::AlignHCenter);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    column->addLayout(texts);

    // Why the last attempt to save did not go through.
    m_errorLine->setObjectName(QStringLiteral("commitError"));
    // The whole error line, symbol and text, is shown or hidden by refresh.
    column->addLayout(WizardParts::centred(noticeLine(m_errorLine, ThemeColor::red(), m_error)));
    // The helper's configuration is not known: the recap is not "your setup".
    m_unread->setMaximumWidth(kRecapWidth);
    column->addLayout(WizardParts::centred(m_unread));

    GlassSurface* recap
        = WizardParts::card(GlassRole::groupCard(), Qt::Vertical, Tokens::Space::md, Tokens::Space::sm);
    recap->setObjectName(QStringLiteral("recap"));
    recap->setFixedWidth(kRecapWidth);
    QBoxLayout* recapLayout = WizardParts::layoutOf(recap);

    QHBoxLayout* playlists = recapRow(
        QStringLiteral("music.note.list"), new TextLabel(tr("Playlist sources"), TextStyle::callout));
    // The value takes the stretch, and the pill follows it; refresh shows exactly one of the two.
    playlists->addWidget(m_playlists, 1);
    playlists->addWidget(m_noneYet);
    recapLayout->addLayout(playlists);
    recapLayout->addWidget(new Hairline);
    QHBoxLayout* sources = recapRow(
        QStringLiteral("square.and.arrow.down"), new TextLabel(tr("Download sources"), TextStyle::callout));
    sources->addWidget(m_sources, 1);
    recapLayout->addLayout(sources);
    recapLayout->addWidget(new Hairline);
    QHBoxLayout* quality
        = recapRow(QStringLiteral("waveform"), new TextLabel(tr("Quality"), TextStyle::callout));
    quality->addWidget(m_quality, 1);
    recapLayout->addLayout(quality);
    recapLayout->addWidget(new Hairline);
    QHBoxLayout* output
        = recapRow(QStringLiteral("folder"), new TextLabel(tr("Saved to"), TextStyle::callout));
    m_folder->setObjectName(QStringLiteral("folderPath"));
    // The path sits at the trailing edge like the other rows' values, before its button.
    m_folder->eliding(Qt::ElideMiddle)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    output->addWidget(m_folder, 1);
    QPushButton* change = WizardParts::smallButton(tr("Change…"), ButtonStyle::glassAdaptive);
    change->setObjectName(QStringLiteral("changeFolder"));
    output->addWidget(change);
    recapLayout->addLayout(output);
    column->addWidget(recap, 0, Qt::AlignHCenter);
    // The coordinator is held by a QPointer; once it is gone, a click does nothing.
    connect(change, &QPushButton::clicked, this, [this] {
        if (m_coordinator)
            FolderChooser::choose(this, *m_coordinator);
    });

    auto* closing
        = new TextLabel(tr("Select playlists in the sidebar and press Sync. Downloads land in your djay "
                           "watch folder automatically."),
            TextStyle::caption, ThemeColor::secondary());
    closing->wrapping()->setAlignment(Qt::AlignHCenter);
    closing->setMaximumWidth(kRecapWidth);
    column->addLayout(WizardParts::centred(closing));
    column->addStretch(1);

    // Every source of a recap value reruns the same refresh, which rewrites all rows together.
    connect(&coordinator, &SetupCoordinator::selectedSourcesChanged, this, &FinishScreen::refresh);
    connect(&coordinator, &SetupCoordinator::qualityProfileChanged, this, &FinishScreen::refresh);
    connect(&coordinator, &SetupCoordinator::outputDirChanged, this, &FinishScreen::refresh);
    connect(&coordinator, &SetupCoordinator::lastErrorChanged, this, &FinishScreen::refresh);
    connect(&coordinator, &SetupCoordinator::storedSettingsChanged, this, &FinishScreen::refresh);
    connect(&coordinator, &SetupCoordinator::choicesChanged, this, &FinishScreen::refresh);
    connect(&model.automationPermission(), &AutomationConsent::statusChanged, this,
        &FinishScreen::refresh);
    // A settings store that comes after the screen is built still gets connected.
    connect(&model, &AppModel::attached, this, &FinishScreen::watchSettings);
    watchSettings();
}

void FinishScreen::watchSettings()
{
    if (m_model && m_model->settings()) {
        // UniqueConnection keeps the initial call and repeated attached signals from connecting
        // refresh twice to the same store.
        connect(m_model->settings(), &SettingsStore::configChanged, this, &FinishScreen::refresh,
            Qt::UniqueConnection);
        connect(m_model->settings(), &SettingsStore::readErrorChanged, this, &FinishScreen::refresh,
            Qt::UniqueConnection);
    }
    // Refreshes even without a store, so a newly attached store's values show at once.
    refresh();
}

void FinishScreen::refresh()
{
    // Either object may already be gone; then the screen keeps what it last showed.
    if (!m_coordinator || !m_model)
        return;
    // Without the stored settings a choice left alone shows no default as if
    // it were the user's, and no account is claimed to be missing.
    const bool known = m_coordinator->hasStoredSettings();
    const QString asStored = UnreadSettingsNotice::asStoredText();
    const QString playlists = playlistSummary(*m_model);
    // Unknown settings and no connections read "As stored"; known settings and no connections give
    // an empty text and so the pill; any connection found is listed, known settings or not.
    m_playlists->setFullText(known || !playlists.isEmpty() ? playlists : asStored);
    m_playlists->setVisible(!m_playlists->fullText().isEmpty());
    m_noneYet->setVisible(m_playlists->fullText().isEmpty());
    const ConfigPatch changes = m_coordinator->pendingChanges();
    // A field the user changed in the pending changes is shown even while the settings are
    // unknown, since that value is the one that will be saved.
    m_sources->setFullText(known || changes.sources ? sourcesSummary(*m_coordinator) : asStored);
    m_quality->setFullText(known || changes.quality ? qualityName(*m_coordinator) : asStored);
    m_folder->setFullText(
        known || changes.outputDir ? HomePath::abbreviate(m_coordinator->outputDir()) : asStored);
    const std::optional<QString> error = m_coordinator->lastError();
    m_error->setText(error.value_or(QString()));
    // The line shows only while the coordinator holds an error.
    m_errorLine->setVisible(error.has_value());
}

} // namespace mivo
