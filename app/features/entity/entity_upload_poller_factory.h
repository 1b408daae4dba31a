#pragma once

#include <functional>
#include <memory>

namespace zavro {

class EntityUploadProgressPoller;

/// Where a team page gets its upload-progress poller (one per open page, polling every 30 s).
/// Registered in the service locator by whoever provides the cloud's upload figures; while it is
/// not registered the page polls nothing and the indicators show the box's figures alone.
struct EntityUploadPollerFactory
{
    std::function<std::shared_ptr<EntityUploadProgressPoller>()> create;
};

} // namespace zavro
