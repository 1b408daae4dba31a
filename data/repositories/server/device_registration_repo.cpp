/*
 * Reads the stored session, builds a connection through the injected factory and passes the three
 * values to its registration call, whose result goes back to the caller unchanged.
 */
#include "data/repositories/server/device_registration_repo.h"

#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/server_repo.h"

namespace zavro {

DeviceRegistrationRepo::DeviceRegistrationRepo(std::shared_ptr<ServerRepo> server, Connect connect)
    : m_server(std::move(server)), m_connect(std::move(connect))
{}

QCoro::Task<Result<void>> DeviceRegistrationRepo::registerDevice(std::string installSecret,
                                                                 std::string deviceName,
                                                                 std::string nodeId)
{
    // The coroutine frame owns these copies, so the steps after a suspension do not touch this
    // object, which may be gone by then.
    const auto server = m_server;
    const auto connect = m_connect;
    auto reading = server->getAuthSession();
    auto stored = co_await std::move(reading);
    std::optional<std::string> token;
    // A failed read and an empty store both leave the token unset, and the request is still sent.
    if (stored && *stored)
        token = (*stored)->token;
    auto connection = connect(std::move(token));
    if (!connection)
        co_return connection.failure();
    const auto live = std::move(connection).value();
    auto registering = live->api().registerDevice(std::move(installSecret), std::move(deviceName),
                                                  std::move(nodeId));
    co_return co_await std::move(registering);
}

} // namespace zavro
