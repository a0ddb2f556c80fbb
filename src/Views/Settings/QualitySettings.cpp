/*
 * Builds the Quality and Matching sections, fills them from the helper's configuration in refresh,
 * and sends each edit back as a whole record. Every control's handler reads the current
 * configuration and copies its Quality or Identity record. It replaces the one member that control
 * stands for and passes the record to pushQuality or pushIdentity, which redraw and then call
 * applyPatch. refresh sets the controls with their signals blocked, so drawing never sends a
 * change. It hides all three sections while there is no configuration, and shows the strict switch
 * and AcoustID field only while verification is on.
 */
#include "Views/Settings/QualitySettings.h"

#include "App/AppModel.h"
#include "Styling/SwitchButton.h"
#include "Styling/TextLabel.h"
#include "Views/Settings/SettingsSection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace mivo {

namespace {

// Titles, translated where they are shown.
const QList<std::pair<const char*, QualityFloor>> kFloors {
    { QT_TRANSLATE_NOOP("mivo::QualitySettings", "FLAC (lossless)"), QualityFloor::flac },
    { QT_TRANSLATE_NOOP("mivo::QualitySettings", "320 kbps MP3"), QualityFloor::mp3_320 },
    { QT_TRANSLATE_NOOP("mivo::QualitySettings", "Any"), QualityFloor::any },
};

} // namespace

QualitySettings::QualitySettings(AppModel& model, QWidget* parent)
    : SettingsPane(model, parent)
    , m_floor(new QComboBox)
    , m_losslessOnly(new SwitchButton(tr("Lossless only")))
    , m_bestQuality(new SwitchButton(tr("Prefer best available quality")))
    , m_upgrade(new SwitchButton(tr("Upgrade existing files when better found")))
    , m_summary(new TextLabel({}, TextStyle::callout, ThemeColor::secondary()))
    , m_verify(new SwitchButton(tr("Verify matches with MusicBrainz + AcoustID")))
    , m_strict(new SwitchButton(tr("Strict — reject mismatched recordings")))
    , m_acoustid(new QLineEdit)
{
    m_quality = addSection(tr("Quality"));
    // Each title is translated here from its marked text. The item's data is the floor's integer
    // value, which the activated handler reads back and refresh finds with findData.
    for (const auto& [title, floor] : kFloors)
        m_floor->addItem(tr(title), int(floor));
    m_quality->addLabeledRow(tr("Minimum quality floor"), m_floor);
    m_quality->addLabeledRow(tr("Lossless only"), m_losslessOnly);
    m_quality->addLabeledRow(tr("Prefer best available quality"), m_bestQuality);
    m_quality->addLabeledRow(tr("Upgrade existing files when better found"), m_upgrade);
    m_summary->setWordWrap(true);
    // The summary sits in a section of its own with no header, below the quality controls.
    m_summarySection = addSection();
    m_summarySection->addRow(m_summary);

    // Each control sends the record as drawn, with its one member replaced,
    // whether a click, a key or an assistive action changed it; what the
    // record says is shown with the controls' signals blocked.
    connect(m_floor, &QComboBox::activated, this, [this](int index) {
        // activated fires only on a user's choice, not on setCurrentIndex. With no configuration,
        // the choice is dropped.
        if (const std::optional<SafeConfig> current = config()) {
            SafeConfig::Quality quality = current->quality;
            quality.floor = QualityFloor(m_floor->itemData(index).toInt());
            pushQuality(quality);
        }
    });
    // Pointers to members let one loop wire all three switches; each lambda captures its own
    // member pointer.
    const std::pair<SwitchButton*, bool SafeConfig::Quality::*> qualitySwitches[] = {
        { m_losslessOnly, &SafeConfig::Quality::losslessOnly },
        { m_bestQuality, &SafeConfig::Quality::bestQuality },
        { m_upgrade, &SafeConfig::Quality::upgradeEnabled },
    };
    for (const auto& [button, member] : qualitySwitches) {
        connect(button, &SwitchButton::toggled, this, [this, member = member](bool on) {
            if (const std::optional<SafeConfig> current = config()) {
                SafeConfig::Quality quality = current->quality;
                // Example: turning the upgrade switch on sends the stored floor, losslessOnly and
                // bestQuality unchanged, with upgradeEnabled set to true.
                quality.*member = on;
                pushQuality(quality);
            }
        });
    }

    m_matching = addSection(tr("Matching"),
        tr("Confirm each download is the right recording with MusicBrainz + AcoustID. More accurate, a "
           "little slower."));
    m_matching->addLabeledRow(tr("Verify matches with MusicBrainz + AcoustID"), m_verify);
    // The row is kept so refresh can hide it, label included, while verification is off.
    m_strictRow = m_matching->addLabeledRow(tr("Strict — reject mismatched recordings"), m_strict);
    m_acoustid->setEchoMode(QLineEdit::Password);
    m_acoustid->setPlaceholderText(tr("AcoustID API key"));
    m_acoustid->setAccessibleName(tr("AcoustID API key"));
    m_acoustidRow = m_matching->addRow(m_acoustid);
    const std::pair<SwitchButton*, bool SafeConfig::Identity::*> identitySwitches[] = {
        { m_verify, &SafeConfig::Identity::enabled },
        { m_strict, &SafeConfig::Identity::strict },
    };
    for (const auto& [button, member] : identitySwitches) {
        connect(button, &SwitchButton::toggled, this, [this, member = member](bool on) {
            if (const std::optional<SafeConfig> current = config()) {
                SafeConfig::Identity identity = current->identity;
                identity.*member = on;
                pushIdentity(identity);
            }
        });
    }
    // Only Return hands the key over. handOverSecret trims the text and sends nothing when it is
    // blank.
    connect(m_acoustid, &QLineEdit::returnPressed, this,
        [this] { handOverSecret(AccountService::acoustid, m_acoustid->text()); });

    finishForm();
    bindModel();
}

// Example: floor mp3_320 with bestQuality on and upgradeEnabled off gives "mivo will accept 320
// kbps MP3 or better, always preferring the highest available." losslessOnly does not change the
// sentence.
QString QualitySettings::summary(const SafeConfig::Quality& quality)
{
    QString sentence = tr("mivo will accept ");
    switch (quality.floor) {
    case QualityFloor::flac:
        sentence += tr("only lossless FLAC");
        break;
    case QualityFloor::mp3_320:
        sentence += tr("320 kbps MP3 or better");
        break;
    case QualityFloor::any:
        sentence += tr("any quality");
        break;
    }
    if (quality.bestQuality)
        sentence += tr(", always preferring the highest available");
    if (quality.upgradeEnabled)
        sentence += tr(", and re-download when a better copy appears");
    return sentence + u'.';
}

void QualitySettings::refresh()
{
    const std::optional<SafeConfig> current = config();
    // The sections are hidden, rather than drawn with values that were never read, while there is
    // no configuration.
    m_quality->setVisible(current.has_value());
    m_summarySection->setVisible(current.has_value());
    m_matching->setVisible(current.has_value());
    if (!current)
        return;

    // Signals stay blocked for the rest of refresh, so setChecked and setCurrentIndex do not fire
    // toggled or send the values just read back as changes. The blockers release when the array
    // goes out of scope.
    const QSignalBlocker blockers[] { QSignalBlocker(m_floor), QSignalBlocker(m_losslessOnly),
        QSignalBlocker(m_bestQuality), QSignalBlocker(m_upgrade), QSignalBlocker(m_verify),
        QSignalBlocker(m_strict) };
    const SafeConfig::Quality& quality = current->quality;
    // findData gives -1 for a floor with no item, which leaves the box with no selection.
    m_floor->setCurrentIndex(m_floor->findData(int(quality.floor)));
    m_losslessOnly->setChecked(quality.losslessOnly);
    m_bestQuality->setChecked(quality.bestQuality);
    m_upgrade->setChecked(quality.upgradeEnabled);
    m_summary->setText(summary(quality));

    const SafeConfig::Identity& identity = current->identity;
    m_verify->setChecked(identity.enabled);
    m_strict->setChecked(identity.strict);
    // The strict switch and the key matter only with verification on, so their rows follow
    // identity.enabled.
    m_strictRow->setVisible(identity.enabled);
    m_acoustidRow->setVisible(identity.enabled);
}

void QualitySettings::pushQuality(SafeConfig::Quality quality)
{
    // Drawn from the store, which shows the change at once; a change that is
    // not sent leaves the switch as the store has it.
    refresh();
    ConfigPatch patch;
    patch.quality = quality;
    applyPatch(std::move(patch));
}

void QualitySettings::pushIdentity(SafeConfig::Identity identity)
{
    // Same order as pushQuality: redraw from the store first, then send.
    refresh();
    ConfigPatch patch;
    patch.identity = identity;
    applyPatch(std::move(patch));
}

} // namespace mivo
