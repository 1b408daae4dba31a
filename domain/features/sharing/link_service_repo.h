#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

/// The short-link service. Main thread only.
class LinkServiceRepo
{
public:
    virtual ~LinkServiceRepo() = default;
    /// Maps `code` to `longUrl`. A taken code is a Conflict failure; the rest as the cloud
    /// client maps statuses (no answer Network, 401 Unauthorized, 404 NotFound, 422
    /// WrongCredentials, others Server).
    virtual QCoro::Task<Result<void>> registerLink(std::string code, std::string longUrl) = 0;
    /// The long URL the service has for `code`; none when it answers without one.
    virtual QCoro::Task<Result<std::optional<std::string>>> lookupLink(std::string code) = 0;
};

/// Queues a short link whose registration has to wait for the service.
class ShareLinkEnqueuer
{
public:
    virtual ~ShareLinkEnqueuer() = default;
    /// Done once the row is stored; the registration runs later.
    virtual QCoro::Task<Result<void>> enqueue(std::string code, std::string longUrl) = 0;
};

} // namespace zavro
