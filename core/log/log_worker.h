#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zavro {

class LogFileStore;

/// The persistent log's worker: a thread named "zavro-log-writer" with its own objects (its
/// `LogFileStore`), handling one copied request map at a time in arrival order and handing back
/// one copied reply map. It shares nothing else with the main thread.
///
/// A thread cannot be killed safely, so a worker that hangs in a file call is abandoned instead:
/// it is told to stop after its current request and left to finish on its own, and the writer
/// ignores whatever it answers late (replies carry the worker's generation). The new worker takes
/// the lock per operation, so a late write of the old one cannot interleave with it.
class LogWorker
{
public:
    /// Runs on the worker thread; turns one request into its reply.
    using Handler = std::function<nlohmann::ordered_json(const nlohmann::ordered_json &request)>;
    /// Called on the worker thread with each reply; must only hand the copy over.
    using ReplySink = std::function<void(nlohmann::ordered_json reply)>;

    LogWorker(Handler handler, ReplySink sink);
    /// Stops after the current request and waits for the thread, unless abandoned.
    ~LogWorker();
    LogWorker(const LogWorker &) = delete;
    LogWorker &operator=(const LogWorker &) = delete;

    void send(nlohmann::ordered_json request);
    /// Handles every request sent so far and then stops, waiting at most `deadline` for that; a
    /// worker still busy then is let go of as `abandon` does. For the writer's last flush.
    void finish(std::chrono::milliseconds deadline);
    /// Lets go of a hung thread: it stops before its next request and is not waited for.
    void abandon();

    /// The handler over a store: "append", "prune", "status", "export", "beginCleanup",
    /// "endCleanup"; {"id", "error"} for a failed operation or an unknown method.
    static Handler storeHandler(std::shared_ptr<LogFileStore> store);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace zavro
