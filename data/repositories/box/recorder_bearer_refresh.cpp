#include "data/repositories/box/recorder_bearer_refresh.h"

#include "domain/features/account/server_repo.h"

#include "core/async/shared_outcome.h"

#include <utility>

namespace zavro {

RecorderBearerRefresh::RecorderBearerRefresh(std::shared_ptr<ServerRepo> server, TaskSet &tasks,
                                             KeepAlive keepAlive)
    : m_server(std::move(server)), m_tasks(tasks), m_keepAlive(std::move(keepAlive))
{}

QCoro::Task<std::optional<std::string>> RecorderBearerRefresh::refresh()
{
    const auto owner = m_keepAlive();
    auto running = m_running;
    if (!running) {
        running = std::make_shared<Outcome>();
        m_running = running;
        m_tasks.start(run(running));
    }
    auto waiting = Outcome::wait(running);
    auto token = co_await std::move(waiting);
    co_return token;
}

QCoro::Task<> RecorderBearerRefresh::run(std::shared_ptr<Outcome> out)
{
    const auto owner = m_keepAlive();
    std::optional<std::string> token;
    if (m_server) {
        auto reading = m_server->getAuthSession();
        auto stored = co_await std::move(reading);
        if (stored && stored.value()) {
            auto refreshing = m_server->reestablishSession();
            auto renewed = co_await std::move(refreshing);
            if (renewed && renewed.value()) {
                m_logger.info("recovered recorder auth via reestablishSession");
                token = renewed.value()->token;
            } else {
                m_logger.warning("recorder 401 + reestablish failed");
            }
        }
    }
    if (m_running == out)
        m_running.reset();
    out->complete(token);
}

} // namespace zavro
