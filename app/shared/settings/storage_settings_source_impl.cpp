/*
 * Narrows the settings record to the storage budget and the full-storage policy. The getters read
 * the current record at each call and the streams map the repository's stream, so nothing is
 * cached here.
 */
#include "app/shared/settings/storage_settings_source_impl.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/settings/settings_repo.h"

namespace zavro {

StorageSettingsSourceImpl::StorageSettingsSourceImpl(std::shared_ptr<SettingsRepo> settings)
    : m_settings(std::move(settings))
{}

std::int64_t StorageSettingsSourceImpl::storageBudgetGb() const
{
    return m_settings->current().storageBudgetGb;
}

StorageFullPolicy StorageSettingsSourceImpl::storageFullPolicy() const
{
    return m_settings->current().storageFullPolicy;
}

Stream<std::int64_t> StorageSettingsSourceImpl::watchStorageBudgetGb()
{
    // Without distinct, a record in which only another setting changed emits the same budget
    // again.
    return map(m_settings->watch(), [](const AppSettings &s) { return s.storageBudgetGb; });
}

Stream<StorageFullPolicy> StorageSettingsSourceImpl::watchStorageFullPolicy()
{
    return map(m_settings->watch(), [](const AppSettings &s) { return s.storageFullPolicy; });
}

} // namespace zavro
