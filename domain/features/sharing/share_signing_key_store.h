#pragma once

#include "domain/features/sharing/session_share_models.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

/// The organisations' share signing keys on this device. Main thread only.
class ShareSigningKeyStore
{
public:
    virtual ~ShareSigningKeyStore() = default;
    /// A usable key, or none; a stored entry that is malformed or unusable is deleted.
    virtual QCoro::Task<Result<std::optional<ShareSigningKey>>> read(std::string orgId) = 0;
    virtual QCoro::Task<Result<void>> write(ShareSigningKey key) = 0;
    virtual QCoro::Task<Result<void>> remove(std::string orgId) = 0;
    /// Every organisation's key.
    virtual QCoro::Task<Result<void>> clear() = 0;
};

} // namespace zavro
