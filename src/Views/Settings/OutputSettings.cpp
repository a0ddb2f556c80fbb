/*
 * Shows the helper's download folder, lets the user pick another through a chooser function, and
 * says under the section whether the folder is writable. refresh redraws the path and button from
 * config() on each call, but runs the writable check only when the folder differs from
 * m_checkedFolder. recheck forgets that folder so the next refresh checks again; showEvent and
 * chooseFolder rely on this. A chosen folder is sent through applyPatch as an absolute, cleaned
 * path.
 */
#include "Views/Settings/OutputSettings.h"

#include "App/AppModel.h"
#include "Styling/TextLabel.h"
#include "Support/HomePath.h"
#include "Views/Settings/SettingsSection.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <unistd.h>

namespace mivo {

// Delegates to the second constructor, with the platform's folder dialog as the chooser.
OutputSettings::OutputSettings(AppModel& model, QWidget* parent)
    : OutputSettings(
        model,
        [](QWidget* parent, const QString& startFolder) {
            return QFileDialog::getExistingDirectory(parent, tr("Choose Download Folder"), startFolder);
        },
        parent)
{
}

OutputSettings::OutputSettings(AppModel& model, FolderChooser chooser, QWidget* parent)
    : SettingsPane(model, parent)
    , m_chooser(std::move(chooser))
    , m_path((new TextLabel)->eliding(Qt::ElideMiddle))
    , m_choose(new QPushButton(tr("Choose…")))
    , m_section(addSection(tr("Download Folder")))
{
    auto* row = new QHBoxLayout;
    row->addWidget(m_path, 1);
    row->addWidget(m_choose);
    m_section->addRow(row);
    connect(m_choose, &QPushButton::clicked, this, &OutputSettings::chooseFolder);

    // finishForm appends the closing stretch, so it comes after the rows; bindModel then draws the
    // first state.
    finishForm();
    bindModel();
}

bool OutputSettings::isWritableFolder(const QString& path)
{
    const QString expanded = HomePath::expandTilde(path);
    // Both must hold. A plain file at the path is not a folder, and access with W_OK asks the
    // system whether this process may write there, using the path encoded for the file system.
    return QFileInfo(expanded).isDir() && ::access(QFile::encodeName(expanded).constData(), W_OK) == 0;
}

void OutputSettings::refresh()
{
    const std::optional<SafeConfig> current = config();
    const std::optional<QString> folder = current ? current->outputDir : std::nullopt;
    // Expanding before abbreviating lets a stored path given with "~" or in full show the same
    // way. With no configuration or no folder, "Not set" shows in the secondary colour.
    m_path->setFullText(folder ? HomePath::abbreviate(HomePath::expandTilde(*folder)) : tr("Not set"));
    m_path->setAccessibleName(m_path->fullText());
    m_path->setColor(folder ? ThemeColor::primary() : ThemeColor::secondary());
    // Choosing needs a configuration, since applyPatch writes over nothing else.
    m_choose->setEnabled(current.has_value());
    if (!folder) {
        m_checkedFolder.reset();
        m_section->setFooterText({});
        return;
    }
    // When this is the folder last checked, the footer already holds the answer, so the disk is
    // not asked again on every configuration change.
    if (m_checkedFolder == folder)
        return;
    m_checkedFolder = folder;
    if (isWritableFolder(*folder))
        m_section->setFooterLabel(
            tr("Folder is writable."), QStringLiteral("checkmark.circle"), ThemeColor::green());
    else
        m_section->setFooterLabel(
            tr("Folder is not writable."), QStringLiteral("exclamationmark.triangle"), ThemeColor::orange());
}

void OutputSettings::showEvent(QShowEvent* event)
{
    SettingsPane::showEvent(event);
    // The folder may have gone, or become read-only, while the pane was away.
    if (!event->spontaneous())
        recheck();
}

void OutputSettings::recheck()
{
    m_checkedFolder.reset();
    refresh();
}

void OutputSettings::chooseFolder()
{
    const std::optional<SafeConfig> current = config();
    // The chooser starts from the stored folder, or from an empty text when none is stored.
    const QString chosen = m_chooser(this,
        HomePath::existingFolderOrHome(current && current->outputDir ? *current->outputDir : QString()));
    if (chosen.isEmpty())
        return;
    // Checked again now, even when the helper's answer brings the same folder.
    recheck();
    ConfigPatch patch;
    // Relative answers, or ones with ".." parts, become one absolute form before they are stored.
    patch.outputDir = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    applyPatch(std::move(patch));
}

} // namespace mivo
