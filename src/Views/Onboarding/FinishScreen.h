#pragma once

#include <QPointer>
#include <QWidget>

namespace mivo {

class AppModel;
class SetupCoordinator;
class UnreadSettingsNotice;
class TextLabel;

// The wizard's last screen: the seal, a closing line and a recap of what will
// be saved (the connected playlist sources, the enabled download sources, the
// quality profile and the download folder, which can still be changed here).
// When the last commit failed it says why, above the recap; the frame's
// "Start Using mivo" tries again. While the helper's configuration could not be
// read it says so, and that only what is changed here will be saved; a row
// whose choice was left alone then reads "As stored" instead of a default,
// the playlist sources too (they are not known either).
class FinishScreen : public QWidget {
    Q_OBJECT

public:
    FinishScreen(SetupCoordinator& coordinator, AppModel& model, QWidget* parent = nullptr);

    // The recap's texts, as shown.
    static QString playlistSummary(AppModel& model);
    static QString sourcesSummary(const SetupCoordinator& coordinator);
    static QString qualityName(const SetupCoordinator& coordinator);

    // The row whose value is none shows a "None yet" pill instead.
    TextLabel* playlistValue() const { return m_playlists; }
    TextLabel* sourcesValue() const { return m_sources; }
    TextLabel* qualityValue() const { return m_quality; }
    TextLabel* folderValue() const { return m_folder; }
    TextLabel* errorText() const { return m_error; }
    // Says that the stored settings could not be read, while they are not.
    TextLabel* unreadText() const;
    QWidget* noneYetPill() const { return m_noneYet; }

private:
    void refresh();
    void watchSettings();

    QPointer<SetupCoordinator> m_coordinator;
    QPointer<AppModel> m_model;
    TextLabel* m_playlists;
    QWidget* m_noneYet;
    TextLabel* m_sources;
    TextLabel* m_quality;
    TextLabel* m_folder;
    QWidget* m_errorLine;
    TextLabel* m_error;
    UnreadSettingsNotice* m_unread;
};

} // namespace mivo
