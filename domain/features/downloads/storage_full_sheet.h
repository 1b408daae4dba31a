#pragma once

#include "core/result/failure.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// Tells the user that a download has no room: the budget sheet for a storage-budget-exceeded
/// failure, the "Storage full" dialog for any other. The notices stay quiet while it is open.
class StorageFullSheet
{
public:
    virtual ~StorageFullSheet() = default;
    /// True when the user freed space, so the download may be tried once more.
    virtual QCoro::Task<bool> show(Failure failure) = 0;
};

} // namespace zavro
