/*
 * Builds the wizard page for the download folder and the quality profile. "Change…" opens
 * FolderChooser on the coordinator, and checking a QualityOption writes its profile id to the
 * coordinator. The coordinator's change signals run refresh, which rewrites the folder text and
 * the options' check and focus state from it. While the stored settings are unknown, a field the
 * user has not chosen shows the as-stored text or leaves every option unchecked, so no default
 * passes for the user's choice.
 */
#include "Views/Onboarding/FineTuningScreen.h"

#include "Models/ServiceCatalog.h"
#include "Styling/GlassSurface.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Support/HomePath.h"
#include "Views/Onboarding/FolderChooser.h"
#include "Views/Onboarding/QualityOption.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/UnreadSettingsNotice.h"
#include "Views/Onboarding/WizardParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace mivo {

FineTuningScreen::FineTuningScreen(SetupCoordinator& coordinator, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(&coordinator)
    , m_folder(new TextLabel(QString(), TextStyle::body))
{
    setObjectName(QStringLiteral("fineTuningScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::lg);

    column->addWidget(new UnreadSettingsNotice(coordinator));

    // Where downloads go.
    auto* location = new QVBoxLayout;
    location->setSpacing(Tokens::Space::sm);
    location->addWidget(new TextLabel(tr("Download location"), TextStyle::headline));
    GlassSurface* card
        = WizardParts::card(GlassRole::groupCard(), Qt::Vertical, Tokens::Space::md, Tokens::Space::sm);
    card->setObjectName(QStringLiteral("folderCard"));
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(Tokens::Space::md);
    folderRow->addWidget(new SymbolLabel(QStringLiteral("folder"), ThemeColor::secondary(), 18));
    m_folder->setObjectName(QStringLiteral("folderPath"));
    // Middle eliding keeps both the start and the end of a long path in view.
    folderRow->addWidget(m_folder->eliding(Qt::ElideMiddle), 1);
    QPushButton* change = WizardParts::smallButton(tr("Change…"), ButtonStyle::glassAdaptive);
    change->setObjectName(QStringLiteral("changeFolder"));
    folderRow->addWidget(change);
    WizardParts::layoutOf(card)->addLayout(folderRow);
    WizardParts::layoutOf(card)->addWidget(
        (new TextLabel(tr("Downloads are saved here and auto-imported into your djay library."),
             TextStyle::caption, ThemeColor::secondary()))
            ->wrapping());
    location->addWidget(card);
    column->addLayout(location);
    // The coordinator is held by a QPointer; once it is gone, a click does nothing.
    connect(change, &QPushButton::clicked, this, [this] {
        if (m_coordinator)
            FolderChooser::choose(this, *m_coordinator);
    });

    // Which quality.
    auto* quality = new QVBoxLayout;
    quality->setSpacing(Tokens::Space::sm);
    quality->addWidget(new TextLabel(tr("Download quality"), TextStyle::headline));
    for (const ServiceCatalog::QualityProfileInfo& info : ServiceCatalog::qualityProfiles()) {
        auto* option = new QualityOption(info);
        m_options.append(option);
        quality->addWidget(option);
        // Checked by a click, a key or an assistive action alike.
        connect(option, &QualityOption::toggled, this, [this, id = info.id](bool checked) {
            if (checked && m_coordinator)
                m_coordinator->setQualityProfile(id);
        });
    }
    column->addLayout(quality);
    column->addStretch(1);

    // Any of these four signals can change what is shown, so each one reruns the full refresh.
    connect(&coordinator, &SetupCoordinator::outputDirChanged, this, &FineTuningScreen::refresh);
    connect(&coordinator, &SetupCoordinator::qualityProfileChanged, this, &FineTuningScreen::refresh);
    connect(&coordinator, &SetupCoordinator::storedSettingsChanged, this, &FineTuningScreen::refresh);
    connect(&coordinator, &SetupCoordinator::choicesChanged, this, &FineTuningScreen::refresh);
    refresh();
}

void FineTuningScreen::refresh()
{
    if (!m_coordinator)
        return;
    // While the stored settings are not known, only what the user chose here
    // is shown; the rest is as stored, whatever the defaults would say.
    const bool known = m_coordinator->hasStoredSettings();
    using Field = SetupCoordinator::ChoiceField;
    // With unknown settings and no folder chosen, the label reads the as-stored text; once the
    // folder is chosen here, or the settings become known, it shows the coordinator's folder
    // shortened by HomePath.
    m_folder->setFullText(known || m_coordinator->isChosen(Field::outputDir)
            ? HomePath::abbreviate(m_coordinator->outputDir())
            : UnreadSettingsNotice::asStoredText());
    const bool profileShown = known || m_coordinator->isChosen(Field::qualityProfile);
    // The options are exclusive: checking one unchecks the others.
    for (QualityOption* option : std::as_const(m_options)) {
        // Blocked, so that the checks set here emit no toggled, which would write the profile back
        // to the coordinator from inside refresh.
        const QSignalBlocker blocker(option);
        if (!profileShown) {
            // Exclusivity is lifted around the uncheck and then restored, so every option can end
            // up unchecked together.
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
        } else if (option->info().id == m_coordinator->qualityProfile()) {
            option->setChecked(true);
        }
    }
    // Tab comes to the chosen option, as to a group of radio buttons; the arrow
    // keys move between the options and choose. With none chosen, Tab reaches each.
    const bool anyChecked = std::any_of(
        m_options.cbegin(), m_options.cend(), [](const QualityOption* o) { return o->isChecked(); });
    // With three options and the second one checked, only the second gets StrongFocus and the
    // other two get ClickFocus; with none checked, all three get StrongFocus.
    for (QualityOption* option : std::as_const(m_options))
        option->setFocusPolicy(!anyChecked || option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace mivo
