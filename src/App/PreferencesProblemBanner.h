#pragma once

#include "Transport/SyncRecords.h"

#include <QObject>
#include <optional>

namespace mivo {

class SyncStore;
class UserDefaults;

// Says in the sync banner, for as long as it holds, why the preferences cannot
// be stored: the wizard's first-run flag among them, which is set as the wizard
// goes. A banner shown meanwhile for something else is left alone.
class PreferencesProblemBanner : public QObject {
    Q_OBJECT

public:
    PreferencesProblemBanner(UserDefaults& defaults, SyncStore& sync);

private:
    // Shows the banner, or withdraws it, as the preferences' problem now is.
    void follow();

    UserDefaults& m_defaults;
    SyncStore& m_sync;
    // The banner shown, while it is due.
    std::optional<SyncBanner> m_banner;
};

} // namespace mivo
