/*
 * Runs log requests one by one on a dedicated thread: `send` queues a request, the thread passes
 * it to the handler, and the reply goes to the sink. Queue and flags live in a `Shared` block
 * guarded by one mutex and owned by both the worker object and its thread. The destructor and
 * `abandon` set `stop`, which skips waiting requests, while `finish` sets `finishing`, which lets
 * the queue drain first. `storeHandler` supplies a handler that maps method names to file store
 * calls.
 */
#include "core/log/log_worker.h"

#include "core/log/log_file_store.h"
#include "core/log/log_record.h"

#include <nlohmann/json.hpp>

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zavro {

using Json = nlohmann::ordered_json;
using namespace std::chrono;

struct LogWorker::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Json> requests;
    bool stop = false;
    // Set by `finish`: the thread ends once the requests run out.
    bool finishing = false;
    // Set under the mutex as the thread leaves its loop; `finish` waits for it through `done`,
    // because `std::thread` has no timed join.
    bool finished = false;
    std::condition_variable done;
    std::thread thread;
};

LogWorker::LogWorker(Handler handler, ReplySink sink) : m_shared(std::make_shared<Shared>())
{
    m_shared->thread =
        std::thread([shared = m_shared, handler = std::move(handler), sink = std::move(sink)] {
            pthread_setname_np(pthread_self(), "zavro-log-writer");
            for (;;) {
                Json request;
                {
                    std::unique_lock lock(shared->mutex);
                    shared->wake.wait(lock, [&] {
                        return shared->stop || shared->finishing || !shared->requests.empty();
                    });
                    // With `finishing` set and three requests queued, the loop handles all three
                    // and exits on the fourth pass; with `stop` set it exits at once and leaves
                    // them unhandled.
                    if (shared->stop || shared->requests.empty()) {
                        shared->finished = true;
                        shared->done.notify_all();
                        return;
                    }
                    request = std::move(shared->requests.front());
                    shared->requests.pop_front();
                }
                // Handler and sink run without the lock, so `send` doesn't wait for slow file
                // work.
                Json reply;
                try {
                    reply = handler(request);
                } catch (const std::exception &error) {
                    // An exception becomes an error reply under the same id and the loop goes on.
                    // The reply names the exception's type but leaves out its `what()` text.
                    reply = {{"id", request.value("id", 0)},
                             {"error", "Log operation failed (" + ErrorInfo(error).typeName + ")"}};
                }
                sink(std::move(reply));
            }
        });
}

// Requests still queued are dropped; call `finish` first to have them handled. After `finish` or
// `abandon` the thread is no longer joinable and this does nothing.
LogWorker::~LogWorker()
{
    if (!m_shared->thread.joinable())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    m_shared->thread.join();
}

void LogWorker::send(Json request)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->requests.push_back(std::move(request));
    }
    m_shared->wake.notify_one();
}

void LogWorker::finish(milliseconds deadline)
{
    if (!m_shared->thread.joinable())
        return;
    std::unique_lock lock(m_shared->mutex);
    m_shared->finishing = true;
    m_shared->wake.notify_all();
    const bool finished =
        m_shared->done.wait_for(lock, deadline, [this] { return m_shared->finished; });
    // `abandon` locks the same non-recursive mutex, so holding it here would deadlock.
    lock.unlock();
    if (finished) {
        m_shared->thread.join();
        return;
    }
    abandon();
}

void LogWorker::abandon()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->requests.clear();
    }
    m_shared->wake.notify_all();
    // Detaching makes the thread non-joinable, which the destructor and `finish` check; destroying
    // a joinable `std::thread` would terminate the process.
    if (m_shared->thread.joinable())
        m_shared->thread.detach();
}

LogWorker::Handler LogWorker::storeHandler(std::shared_ptr<LogFileStore> store)
{
    return [store = std::move(store)](const Json &request) -> Json {
        const auto id = request.value("id", std::int64_t(0));
        const std::string method = request.value("method", std::string());
        // Times travel as milliseconds since the Unix epoch: 86400000 is 1970-01-02 00:00 UTC, and
        // a missing value means the epoch itself.
        const system_clock::time_point now{milliseconds(request.value("now", std::int64_t(0)))};
        auto errorReply = [&](const Failure &failure) {
            return Json{{"id", id},
                        {"error", failure.message().value_or("Log operation failed (Failure)")}};
        };
        Json reply = {{"id", id}};
        if (method == "append") {
            std::vector<std::string> records;
            // A non-string element throws here, before `append` is called, so no record of that
            // batch is written; the worker loop turns the exception into an error reply.
            for (const auto &record : request.value("records", Json::array()))
                records.push_back(record.get<std::string>());
            const system_clock::time_point recordTime{
                milliseconds(request.value("recordTime", std::int64_t(0)))};
            if (auto done = store->append(records, now, recordTime); !done)
                return errorReply(done.failure());
        } else if (method == "prune") {
            if (auto done = store->prune(now); !done)
                return errorReply(done.failure());
        } else if (method == "status") {
            auto status = store->status(now);
            if (!status)
                return errorReply(status.failure());
            // Status fields are merged beside "id" at the top level of the reply, not nested.
            for (const auto &[key, value] : status->items())
                reply[key] = value;
        } else if (method == "export") {
            if (auto done = store->exportTo(request.value("target", std::string()),
                                            request.value("metadata", Json::object()), now);
                !done)
                return errorReply(done.failure());
        } else if (method == "beginCleanup") {
            if (auto done = store->beginCleanup(); !done)
                return errorReply(done.failure());
        } else if (method == "endCleanup") {
            store->endCleanup();
        } else {
            return {{"id", id}, {"error", "Log operation failed (ArgumentError)"}};
        }
        return reply;
    };
}

} // namespace zavro
