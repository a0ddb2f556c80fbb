/*
 * Builds the General pane with Appearance, Updates, Setup and About sections. The theme and glass
 * controls write to UserDefaults only when the user acts. A change of those values, of the storage
 * problem, of the updater's automatic-check flag or of the detected CLI version calls refresh,
 * which reads everything back into the controls with their signals blocked. Re-run Setup starts
 * onboarding in re-run mode and brings forward the first main window whose title does not mention
 * settings.
 */
#include "Views/Settings/GeneralSettings.h"

#include "App/AppModel.h"
#include "Services/LinuxUpdateFramework.h"
#include "Services/UpdaterModel.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Support/UserDefaults.h"
#include "Views/Settings/SettingsSection.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>

namespace mivo {

namespace {

// Titles, translated where they are shown.
const QList<std::pair<const char*, AppAppearance>> kThemes {
    { QT_TRANSLATE_NOOP("mivo::GeneralSettings", "System"), AppAppearance::system },
    { QT_TRANSLATE_NOOP("mivo::GeneralSettings", "Light"), AppAppearance::light },
    { QT_TRANSLATE_NOOP("mivo::GeneralSettings", "Dark"), AppAppearance::dark },
};

// A version text the user can select and copy. The interface fonts of this
// system set digits at equal widths already.
TextLabel* versionText(const QString& text)
{
    auto* value = new TextLabel(text);
    // The text can be selected with the mouse only, not the keyboard.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

} // namespace

GeneralSettings::GeneralSettings(AppModel& model, UpdaterModel& updater, QWidget* parent)
    : GeneralSettings(model, updater, UserDefaults::standard(), parent)
{
}

GeneralSettings::GeneralSettings(
    AppModel& model, UpdaterModel& updater, UserDefaults& defaults, QWidget* parent)
    : SettingsPane(model, parent, Reads::nothing)
    , m_updater(updater)
    , m_defaults(defaults)
    , m_theme(new QComboBox)
    , m_reduceGlass(new SwitchButton(tr("Reduce glass effects")))
    , m_automaticChecks(new SwitchButton(tr("Check for updates automatically")))
    , m_cliVersion(versionText({}))
    , m_storageProblem(new TextLabel({}, TextStyle::caption, ThemeColor::red()))
{
    SettingsSection* appearance = addSection(tr("Appearance"));
    // Each item's data is the enum as an int, which refresh finds with findData. The noop context
    // matches tr's context for this class, so tr(title) finds the translation.
    for (const auto& [title, value] : kThemes)
        m_theme->addItem(tr(title), int(value));
    appearance->addLabeledRow(tr("Theme"), m_theme);
    appearance->addLabeledRow(tr("Reduce glass effects"), m_reduceGlass);
    // Why a choice made here is not kept, beneath the choices.
    m_storageProblem->setWordWrap(true);
    m_storageProblem->setTextFormat(Qt::PlainText);
    // The row is kept so refresh can hide it when there is no problem.
    m_storageProblemRow = appearance->addRow(m_storageProblem);
    connect(&m_defaults, &UserDefaults::storageProblemChanged, this, &GeneralSettings::refresh);
    // activated fires only on the user's choice, never on setCurrentIndex, so refresh does not
    // write the theme back.
    connect(m_theme, &QComboBox::activated, this,
        [this](int index) { m_defaults.setAppAppearance(AppAppearance(m_theme->itemData(index).toInt())); });
    // A click, a key and an assistive action all go through the switch's state.
    connect(m_reduceGlass, &SwitchButton::toggled, this,
        [this](bool on) { m_defaults.setReduceGlassEffects(on); });
    connect(&m_defaults, &UserDefaults::appAppearanceChanged, this, &GeneralSettings::refresh);
    connect(&m_defaults, &UserDefaults::reduceGlassEffectsChanged, this, &GeneralSettings::refresh);

    // Nothing checks for updates from inside the application on this system:
    // the switch is kept as stored but cannot be changed, and says why.
    SettingsSection* updates = addSection(tr("Updates"));
    updates->addLabeledRow(tr("Check for updates automatically"), m_automaticChecks);
    // Disabled: the switch only shows the updater's stored value.
    m_automaticChecks->setEnabled(false);
    auto* check = new QPushButton(tr("Check for Updates…"));
    // The button stays enabled and still asks the updater to check.
    connect(check, &QPushButton::clicked, this, [this] { m_updater.checkForUpdates(); });
    auto* checkBox = new QHBoxLayout;
    checkBox->addWidget(check);
    checkBox->addStretch(1);
    updates->addRow(checkBox);
    auto* unavailable
        = new TextLabel(LinuxUpdateFramework::unavailableText(), TextStyle::caption, ThemeColor::secondary());
    unavailable->setWordWrap(true);
    updates->addRow(unavailable);
    connect(&m_updater, &UpdaterModel::automaticallyChecksChanged, this, &GeneralSettings::refresh);

    SettingsSection* setup = addSection(tr("Setup"));
    auto* rerun = new QPushButton(tr("Re-run Setup Wizard…"));
    connect(rerun, &QPushButton::clicked, this, &GeneralSettings::rerunSetup);
    auto* rerunBox = new QVBoxLayout;
    auto* rerunLine = new QHBoxLayout;
    rerunLine->addWidget(rerun);
    rerunLine->addStretch(1);
    rerunBox->addLayout(rerunLine);
    auto* rerunText = new TextLabel(tr("Reconnect accounts and reconfigure sources, quality, and output."),
        TextStyle::caption, ThemeColor::secondary());
    rerunText->setWordWrap(true);
    rerunBox->addWidget(rerunText);
    setup->addRow(rerunBox);

    SettingsSection* about = addSection(tr("About"));
    // The app version is read once, when the pane is built.
    about->addLabeledRow(tr("App version"), versionText(m_updater.currentVersion()));
    m_cliVersionRow = about->addLabeledRow(tr("CLI version"), m_cliVersion);
    auto* trademarks = new TextLabel(tr("Apple Music and Spotify are trademarks of their respective owners."),
        TextStyle::caption2, ThemeColor::tertiary());
    trademarks->setWordWrap(true);
    about->addRow(trademarks);
    connect(&model.cliTool(), &CLIToolStore::detectedVersionChanged, this, &GeneralSettings::refresh);

    finishForm();
    bindModel();
}

void GeneralSettings::refresh()
{
    // The blockers stop setCurrentIndex and setChecked from signalling, so shown values are not
    // written back to the defaults.
    const QSignalBlocker themeBlocker(m_theme);
    const QSignalBlocker glassBlocker(m_reduceGlass);
    const int theme = m_theme->findData(int(m_defaults.appAppearance()));
    // An appearance with no matching item shows the first item, System, without storing it.
    m_theme->setCurrentIndex(theme < 0 ? 0 : theme);
    m_reduceGlass->setChecked(m_defaults.reduceGlassEffects());
    m_storageProblem->setText(m_defaults.storageProblem().value_or(QString()));
    // The row is hidden only when there is no problem; an empty message still shows an empty row.
    m_storageProblemRow->setVisible(m_defaults.storageProblem().has_value());
    m_automaticChecks->setChecked(m_updater.automaticallyChecks());
    const std::optional<QString> cliVersion = model().cliTool().detectedVersion();
    m_cliVersion->setText(cliVersion.value_or(QString()));
    // Without a detected version the CLI version row is hidden.
    m_cliVersionRow->setVisible(cliVersion.has_value());
}

void GeneralSettings::rerunSetup()
{
    // Onboarding starts first; the window is raised only if one is found.
    model().beginOnboarding(SetupCoordinator::Mode::reRun);
    if (QWidget* main = mainWindowToRaise()) {
        main->show();
        main->raise();
        main->activateWindow();
    }
}

QWidget* GeneralSettings::mainWindowToRaise()
{
    // The first match in topLevelWidgets order wins. Only a QMainWindow of plain Window type
    // qualifies, and any title containing "settings", in any case, is skipped. With no match
    // nothing is raised.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(window) || window->windowType() != Qt::Window)
            continue;
        if (window->windowTitle().contains(QStringLiteral("settings"), Qt::CaseInsensitive))
            continue;
        return window;
    }
    return nullptr;
}

} // namespace mivo
