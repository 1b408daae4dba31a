#pragma once

#include "core/stream/stream.h"
#include "domain/features/downloads/storage_full_policy.h"

#include <cstdint>

namespace zavro {

/// The user's storage budget settings as the storage budget reads them.
class StorageSettingsSource
{
public:
    virtual ~StorageSettingsSource() = default;
    virtual std::int64_t storageBudgetGb() const = 0;
    virtual StorageFullPolicy storageFullPolicy() const = 0;
    /// The current value first, then one value per settings change (also when this field stayed).
    virtual Stream<std::int64_t> watchStorageBudgetGb() = 0;
    virtual Stream<StorageFullPolicy> watchStorageFullPolicy() = 0;
};

} // namespace zavro
