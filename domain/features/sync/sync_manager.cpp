/*
 * Gives engines that do not override processRemoteChanges a body that drops the changes unread and
 * still returns success.
 */
#include "domain/features/sync/sync_manager.h"

#include <nlohmann/json.hpp>

namespace zavro {

QCoro::Task<Result<void>> SyncManager::processRemoteChanges(std::vector<nlohmann::ordered_json>,
                                                            std::optional<std::string>,
                                                            std::optional<std::string>)
{
    co_return Result<void>{};
}

} // namespace zavro
