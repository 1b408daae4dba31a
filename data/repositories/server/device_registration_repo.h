#pragma once

#include "data/repositories/server/server_repo_impl.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ServerRepo;

/// Registers this installation with the cloud: its node id, its per-install secret and a device
/// name, platform "macos". Each call builds its own connection with the token stored at that
/// moment (none without a stored session), independent of the live one. Failures go back to the
/// caller; nothing is retried here, and the secret never reaches a log.
class DeviceRegistrationRepo
{
public:
    using Connect = decltype(ServerRepoSeams::connect);

    DeviceRegistrationRepo(std::shared_ptr<ServerRepo> server, Connect connect);

    QCoro::Task<Result<void>> registerDevice(std::string installSecret, std::string deviceName,
                                             std::string nodeId);

private:
    std::shared_ptr<ServerRepo> m_server;
    Connect m_connect;
};

} // namespace zavro
