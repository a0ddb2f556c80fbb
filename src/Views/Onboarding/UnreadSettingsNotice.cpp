/*
 * Shows a one-row warning while the setup coordinator has no stored settings. It gives the reason
 * from the settings store, or from the model's startup error when there is no store, and offers a
 * "Try Again" button that calls the coordinator's readAgain. refresh recomputes visibility, text
 * and button state whenever the coordinator's stored settings, the model's startup error, or the
 * store's read error or read state change. watchSettings hooks the store's signals again whenever
 * the model attaches. The coordinator and model are held in QPointer, so a destroyed one reads as
 * null.
 */
#include "Views/Onboarding/UnreadSettingsNotice.h"

#include "App/AppModel.h"
#include "State/SettingsStore.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "Styling/Tokens.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/WizardParts.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace mivo {

QString UnreadSettingsNotice::notice()
{
    return tr("mivo could not read your stored settings from the helper. Only what you change here will be "
              "saved; everything else stays as it is stored.");
}

QString UnreadSettingsNotice::asStoredText()
{
    return tr("As stored");
}

UnreadSettingsNotice::UnreadSettingsNotice(SetupCoordinator& coordinator, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(&coordinator)
    , m_model(coordinator.model())
    , m_text(new TextLabel(QString(), TextStyle::callout, ThemeColor::secondary()))
    , m_tryAgain(WizardParts::smallButton(tr("Try Again"), ButtonStyle::glassAdaptive))
{
    setObjectName(QStringLiteral("settingsUnread"));
    m_text->setObjectName(QStringLiteral("settingsUnreadText"));
    m_tryAgain->setObjectName(QStringLiteral("readSettingsAgain"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::sm);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ThemeColor::orange(), 16),
        0, Qt::AlignTop);
    row->addWidget(m_text->wrapping(), 1);
    row->addWidget(m_tryAgain, 0, Qt::AlignVCenter);
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        // The guard covers the QPointer, which becomes null once the coordinator is destroyed.
        if (m_coordinator)
            m_coordinator->readAgain();
    });
    connect(&coordinator, &SetupCoordinator::storedSettingsChanged, this, &UnreadSettingsNotice::refresh);
    if (m_model) {
        // The settings store may appear only after construction, so each attach hooks it and
        // refreshes.
        connect(m_model, &AppModel::attached, this, &UnreadSettingsNotice::watchSettings);
        connect(m_model, &AppModel::startupErrorChanged, this, &UnreadSettingsNotice::refresh);
    }
    // This first call hooks any store that is already present and sets the initial state.
    watchSettings();
}

void UnreadSettingsNotice::watchSettings()
{
    if (SettingsStore* settings = m_model ? m_model->settings() : nullptr) {
        // Qt::UniqueConnection keeps repeated attaches from adding duplicate connections, so each
        // store signal runs refresh once.
        connect(settings, &SettingsStore::readErrorChanged, this, &UnreadSettingsNotice::refresh,
            Qt::UniqueConnection);
        connect(settings, &SettingsStore::readStateChanged, this, &UnreadSettingsNotice::refresh,
            Qt::UniqueConnection);
    }
    refresh();
}

void UnreadSettingsNotice::refresh()
{
    // Without the coordinator the notice keeps its last state.
    if (!m_coordinator)
        return;
    setVisible(!m_coordinator->hasStoredSettings());
    const SettingsStore* settings = m_model ? m_model->settings() : nullptr;
    const std::optional<QString> why
        = settings ? settings->readError() : (m_model ? m_model->startupError() : std::nullopt);
    // The reason, once, under what it means for this wizard.
    m_text->setText(why ? notice() + QLatin1Char('\n') + *why : notice());
    // The button shows only when a store exists. It is disabled while a read is in progress, so a
    // second read cannot be started from here.
    m_tryAgain->setVisible(settings != nullptr);
    m_tryAgain->setEnabled(settings && settings->readState() != SettingsStore::ReadState::reading);
}

} // namespace mivo
