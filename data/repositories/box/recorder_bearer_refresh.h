#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ServerRepo;
template <typename T> class SharedOutcome;

/// A fresh account token for a box connection whose token the box refused. At most one refresh
/// runs at a time, and every caller that asks meanwhile gets its answer. A refresh re-establishes
/// the stored cloud session and answers with the token it got; it answers none without a server,
/// without a stored session, or when the re-establishment fails or ends without a session.
/// Main thread only; owned by the box repository, whose tasks it runs and which it holds alive
/// while a refresh runs.
class RecorderBearerRefresh final
{
public:
    /// The owner while it lives, none after.
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    RecorderBearerRefresh(std::shared_ptr<ServerRepo> server, TaskSet &tasks, KeepAlive keepAlive);
    RecorderBearerRefresh(const RecorderBearerRefresh &) = delete;
    RecorderBearerRefresh &operator=(const RecorderBearerRefresh &) = delete;

    /// Joins the refresh running, or starts one.
    QCoro::Task<std::optional<std::string>> refresh();

private:
    using Outcome = SharedOutcome<std::optional<std::string>>;

    QCoro::Task<> run(std::shared_ptr<Outcome> out);

    std::shared_ptr<ServerRepo> m_server;
    TaskSet &m_tasks;
    KeepAlive m_keepAlive;
    ZavroLogger m_logger{"BoxRepo"};
    std::shared_ptr<Outcome> m_running;
};

} // namespace zavro
