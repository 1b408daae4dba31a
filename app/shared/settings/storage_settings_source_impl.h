/*
 * Declares an adapter that offers two storage values of the settings repository, each as a getter
 * and as a stream.
 */
#pragma once

#include "domain/features/downloads/storage_settings_source.h"

#include <memory>

namespace zavro {

class SettingsRepo;

/// The storage budget's settings, read from the settings record.
class StorageSettingsSourceImpl final : public StorageSettingsSource
{
public:
    // settings must not be null: every method goes straight to it.
    explicit StorageSettingsSourceImpl(std::shared_ptr<SettingsRepo> settings);
    std::int64_t storageBudgetGb() const override;
    StorageFullPolicy storageFullPolicy() const override;
    Stream<std::int64_t> watchStorageBudgetGb() override;
    Stream<StorageFullPolicy> watchStorageFullPolicy() override;

private:
    std::shared_ptr<SettingsRepo> m_settings;
};

} // namespace zavro
