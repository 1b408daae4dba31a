/*
 * Answers the auto-download question from the settings record, on demand and as a stream, with an
 * unset value read as false in both.
 */
#include "app/shared/settings/auto_download_policy_impl.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/settings/settings_repo.h"

namespace zavro {

AutoDownloadPolicyImpl::AutoDownloadPolicyImpl(std::shared_ptr<SettingsRepo> settings)
    : m_settings(std::move(settings))
{}

bool AutoDownloadPolicyImpl::isEnabled() const
{
    return m_settings->current().autoDownload.value_or(false);
}

Stream<bool> AutoDownloadPolicyImpl::isEnabledStream()
{
    // distinct works on the mapped booleans, so going from unset to an explicit no is not a
    // change.
    return distinct(map(m_settings->watch(), [](const AppSettings &settings) {
        return settings.autoDownload.value_or(false);
    }));
}

} // namespace zavro
