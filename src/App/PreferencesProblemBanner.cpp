/*
 * Keeps the sync banner in step with the preferences' storage problem: a banner is set when a
 * problem appears, withdrawn when it clears, and replaced when its message changes.
 */
#include "App/PreferencesProblemBanner.h"

#include "State/SyncStore.h"
#include "Support/UserDefaults.h"

#include <utility>

namespace mivo {

PreferencesProblemBanner::PreferencesProblemBanner(UserDefaults& defaults, SyncStore& sync)
    : m_defaults(defaults)
    , m_sync(sync)
{
    connect(&m_defaults, &UserDefaults::storageProblemChanged, this, &PreferencesProblemBanner::follow);
    follow();
}

void PreferencesProblemBanner::follow()
{
    const std::optional<QString>& problem = m_defaults.storageProblem();
    // A changed message withdraws the old banner first, so the step below sets one with the
    // current text.
    if (m_banner && (!problem || m_banner->message != *problem))
        m_sync.withdrawBanner(*std::exchange(m_banner, std::nullopt));
    if (problem && !m_banner) {
        m_banner = SyncBanner { SyncBanner::Kind::warning, *problem, std::nullopt };
        m_sync.setBanner(m_banner);
    }
}

} // namespace mivo
