#include "core/log/persistent_log_writer.h"

#include "core/log/log_file_store.h"
#include "core/log/log_sanitizer.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QUuid>

#include <algorithm>
#include <filesystem>

namespace zavro {

using namespace std::chrono;
using Json = nlohmann::ordered_json;

namespace {

PersistentLogWriter *&instanceSlot()
{
    static PersistentLogWriter *writer = nullptr;
    return writer;
}

bool isUrgent(const std::string &level)
{
    return level == "warning" || level == "error" || level == "critical";
}

std::int64_t epochMs(system_clock::time_point time)
{
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

// GCC 12 mis-compiles braced JSON built inside a co_await expression; coroutines take this.
Json emptyArguments()
{
    return Json::object();
}

// Below this, a "Log entries dropped" record has room again.
constexpr std::size_t dropReportBelowBytes = 500000;

} // namespace

/// The request the current worker is working on; requests are strictly one at a time.
struct PersistentLogWriter::InFlight
{
    std::int64_t id = 0;
    std::string method;
    system_clock::time_point sentAt;
    milliseconds deadline{0};
    bool stallReported = false;
    ReplyCallback done;
};

/// A request waiting for the one before it to finish.
struct PersistentLogWriter::Queued
{
    std::string method;
    Json arguments;
    ReplyCallback done;
};

/// Where the worker's replies land on the main thread; outlives the writer only as an empty shell.
struct PersistentLogWriter::Inbox
{
    std::function<void(std::uint64_t generation, const Json &reply)> deliver;
};

PersistentLogWriter::PersistentLogWriter(std::string supportDirectory,
                                         std::function<void(const std::string &)> onFailure,
                                         Options options)
    : m_supportDirectory(std::move(supportDirectory)),
      m_run(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()),
      m_onFailure(std::move(onFailure)), m_clock(std::move(options.clock)),
      m_handlerFactory(std::move(options.handlerFactory)), m_inbox(std::make_shared<Inbox>())
{
    if (!m_handlerFactory) {
        m_handlerFactory = [](const std::string &directory, const std::string &run) {
            return LogWorker::storeHandler(std::make_shared<LogFileStore>(directory, run));
        };
    }
    m_inbox->deliver = [this](std::uint64_t generation, const Json &reply) {
        deliver(generation, reply);
    };
    if (options.timers) {
        connect(&m_tickTimer, &QTimer::timeout, this, &PersistentLogWriter::tick);
        connect(&m_pruneTimer, &QTimer::timeout, this, &PersistentLogWriter::pruneInBackground);
        connect(&m_deadlineTimer, &QTimer::timeout, this, &PersistentLogWriter::checkDeadlines);
    }
}

PersistentLogWriter::~PersistentLogWriter()
{
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
    m_inbox->deliver = nullptr;
    // Whatever ends the writer (a failed start, a normal exit) must not lose what is queued: the
    // reason for an exit is often the last record. The worker writes it all before it stops,
    // within one request deadline; a worker stuck in a file call is not waited for longer.
    try {
        finalFlush();
    } catch (...) {
        // A destructor reports nothing; what could not be handed over is lost with the process.
    }
    if (m_worker)
        m_worker->finish(requestDeadline);
}

void PersistentLogWriter::finalFlush()
{
    flushRepetitions(true);
    if (m_droppedSinceReport > 0) {
        const Json context = {{"count", std::exchange(m_droppedSinceReport, 0)}};
        enqueue("warning", "PersistentLogWriter", "Log entries dropped", &context, std::nullopt,
                std::nullopt);
    }
    // Appends still waiting behind the request in flight carry records too; other requests
    // have no one left to answer.
    std::vector<Json> appends;
    for (auto &queued : m_requests) {
        if (queued->method == "append")
            appends.push_back(std::move(queued->arguments));
    }
    m_requests.clear();
    while (!m_queue.empty())
        appends.push_back(takeBatch().first);
    m_pendingBytes = 0;
    if (appends.empty() || m_paused)
        return;
    if (!m_worker && !spawnWorker())
        return;
    for (auto &arguments : appends) {
        Json request = {{"method", "append"}, {"now", epochMs(now())}};
        for (auto &[key, value] : arguments.items())
            request[key] = std::move(value);
        request["id"] = ++m_requestCounter;
        m_worker->send(std::move(request));
    }
}

std::pair<Json, std::size_t> PersistentLogWriter::takeBatch()
{
    // A batch never spans two UTC days: each append goes into the parts of one day.
    const std::string day = utcDayText(m_queue.front().time);
    const auto recordTime = m_queue.front().time;
    Json records = Json::array();
    std::size_t size = 0;
    while (!m_queue.empty() && utcDayText(m_queue.front().time) == day &&
           (records.empty() || size + m_queue.front().bytes.size() <= batchBytes)) {
        size += m_queue.front().bytes.size();
        records.push_back(std::move(m_queue.front().bytes));
        m_queue.pop_front();
    }
    return {Json{{"records", std::move(records)}, {"recordTime", epochMs(recordTime)}}, size};
}

PersistentLogWriter *PersistentLogWriter::instance()
{
    return instanceSlot();
}
void PersistentLogWriter::setInstance(PersistentLogWriter *writer)
{
    instanceSlot() = writer;
}

QCoro::Task<Result<std::unique_ptr<PersistentLogWriter>>>
PersistentLogWriter::start(std::string supportDirectory,
                           std::function<void(const std::string &)> onFailure, Options options)
{
    const bool timers = options.timers;
    auto writer = std::make_unique<PersistentLogWriter>(std::move(supportDirectory),
                                                        std::move(onFailure), std::move(options));
    if (!writer->spawnWorker())
        co_return Failure::notAvailable("persistent log",
                                        "The log writer's worker could not be started");
    co_await writer->prune();
    if (timers) {
        writer->m_tickTimer.start(2000);
        writer->m_pruneTimer.start(900000);
        writer->m_deadlineTimer.start(250);
    }
    co_return std::move(writer);
}

void PersistentLogWriter::log(const std::string &level, const std::string &component,
                              const std::string &message, const Json *context,
                              const std::optional<std::string> &exception,
                              const std::optional<std::string> &stack)
{
    if (m_paused || level == "verbose")
        return;
    const auto time = now();
    const Json key = {level,
                      component,
                      message,
                      exception ? Json(*exception) : Json(),
                      stack ? Json(*stack) : Json(),
                      context ? Json(LogSanitizer::context(*context).dump(
                                    -1, ' ', false, Json::error_handler_t::replace))
                              : Json()};
    const std::string slotKey = key.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (const auto found = m_repetitionIndex.find(slotKey); found != m_repetitionIndex.end()) {
        auto &slot = *found->second;
        if (time - slot.firstSeen < repetitionWindow && slot.firstSeen <= time) {
            ++slot.count;
            return;
        }
        summarize(slot);
        m_repetitions.erase(found->second);
        m_repetitionIndex.erase(found);
    }
    if (m_repetitions.size() >= maxRepetitionSlots) {
        Repetition oldest = std::move(m_repetitions.front());
        m_repetitionIndex.erase(oldest.key);
        m_repetitions.pop_front();
        summarize(oldest);
    }
    const QString componentText = QString::fromStdString(component);
    m_repetitions.push_back({slotKey, time, componentText.left(128).toStdString(), level, 0});
    m_repetitionIndex[slotKey] = std::prev(m_repetitions.end());
    enqueue(level, component, message, context, exception, stack);
}

void PersistentLogWriter::summarize(Repetition &slot)
{
    if (slot.count <= 0)
        return;
    const Json context = {{"count", slot.count}};
    enqueue(slot.level, slot.component, "Repeated log entries suppressed", &context, std::nullopt,
            std::nullopt);
    slot.count = 0;
}

void PersistentLogWriter::flushRepetitions(bool all)
{
    const auto time = now();
    for (auto it = m_repetitions.begin(); it != m_repetitions.end();) {
        if (all || time - it->firstSeen >= repetitionWindow || it->firstSeen > time) {
            Repetition slot = std::move(*it);
            m_repetitionIndex.erase(slot.key);
            it = m_repetitions.erase(it);
            summarize(slot);
        } else {
            ++it;
        }
    }
}

void PersistentLogWriter::enqueue(const std::string &level, const std::string &component,
                                  const std::string &message, const Json *context,
                                  const std::optional<std::string> &exception,
                                  const std::optional<std::string> &stack)
{
    const auto time = now();
    Json record = {
        {"time", formatIsoTimeUtc(time)}, {"seq", ++m_sequence}, {"run", m_run}, {"level", level},
        {"component", component},         {"message", message}};
    if (exception)
        record["exception"] = *exception;
    if (stack)
        record["stack"] = *stack;
    if (context)
        record["context"] = *context;
    std::string bytes = LogSanitizer::encode(record);
    const bool urgent = isUrgent(level);
    if (urgent) {
        // Warnings and errors push out older chatter rather than being lost.
        for (auto it = m_queue.begin();
             bytes.size() + m_pendingBytes > LogRetentionPolicy::maxPendingBytes &&
             it != m_queue.end();) {
            if (it->urgent) {
                ++it;
                continue;
            }
            m_pendingBytes -= it->bytes.size();
            it = m_queue.erase(it);
            dropped(1);
        }
    }
    if (bytes.size() > LogRetentionPolicy::maxEntryBytes ||
        bytes.size() + m_pendingBytes > LogRetentionPolicy::maxPendingBytes) {
        dropped(1);
        return;
    }
    m_pendingBytes += bytes.size();
    m_queue.push_back({std::move(bytes), urgent, time});
    if (urgent ||
        m_pendingBytes >= std::min<std::size_t>(batchBytes, LogRetentionPolicy::maxFileBytes))
        drain(false);
}

void PersistentLogWriter::dropped(std::int64_t n)
{
    m_droppedEntries += n;
    m_droppedSinceReport += n;
}

void PersistentLogWriter::tick()
{
    flushRepetitions(false);
    drain(false);
}

void PersistentLogWriter::drain(bool force, std::function<void()> done)
{
    if (m_draining) {
        if (done)
            m_drainWaiters.push_back(std::move(done));
        return;
    }
    if (m_paused || (!force && m_retryNotBefore && now() < *m_retryNotBefore)) {
        if (done)
            done();
        return;
    }
    m_draining = true;
    if (done)
        m_drainWaiters.push_back(std::move(done));
    if (m_droppedSinceReport > 0 && m_pendingBytes < dropReportBelowBytes) {
        const auto count = std::exchange(m_droppedSinceReport, 0);
        const Json context = {{"count", count}};
        enqueue("warning", "PersistentLogWriter", "Log entries dropped", &context, std::nullopt,
                std::nullopt);
    }
    drainStep();
}

void PersistentLogWriter::drainStep()
{
    if (m_queue.empty() || m_paused) {
        finishDrain();
        return;
    }
    const auto cutoff = LogRetentionPolicy::cutoff(now());
    while (!m_queue.empty() && m_queue.front().time < cutoff) {
        m_pendingBytes -= m_queue.front().bytes.size();
        m_queue.pop_front();
        dropped(1);
    }
    if (m_queue.empty()) {
        finishDrain();
        return;
    }
    // Named members, not a structured binding: clang 14 cannot capture a binding in a lambda.
    auto taken = takeBatch();
    Json batch = std::move(taken.first);
    const std::size_t size = taken.second;
    const auto count = std::int64_t(batch["records"].size());
    call("append", std::move(batch), [this, size, count](const Json &reply) {
        m_pendingBytes -= size;
        if (const auto error = reply.find("error"); error != reply.end()) {
            recordFailure(error->get<std::string>(), true);
            dropped(count);
            finishDrain();
            return;
        }
        m_writeError.reset();
        m_retryNotBefore.reset();
        if (m_recoveredAfter) {
            const std::string after = *std::exchange(m_recoveredAfter, std::nullopt);
            const Json context = {{"after", after}};
            enqueue("warning", "PersistentLogWriter", "Log writer recovered", &context,
                    std::nullopt, std::nullopt);
        }
        drainStep();
    });
}

void PersistentLogWriter::finishDrain()
{
    m_draining = false;
    for (auto &waiter : std::exchange(m_drainWaiters, {}))
        waiter();
}

void PersistentLogWriter::recordFailure(const std::string &error, bool lost)
{
    const std::string text = LogSanitizer::text(error);
    m_writeError = text;
    if (lost) {
        m_recoveredAfter = text;
        m_retryNotBefore = now() + failureBackOff;
    }
    if (m_reportedFailures.size() >= maxReportedFailures || m_reportedFailures.contains(text))
        return;
    m_reportedFailures.insert(text);
    if (!lost)
        enqueue("warning", "PersistentLogWriter", text, nullptr, std::nullopt, std::nullopt);
    if (m_onFailure) {
        try {
            m_onFailure(text);
        } catch (...) {
            // A reporter that fails must not take the log down with it.
        }
    }
}

void PersistentLogWriter::call(std::string method, const Json &arguments, ReplyCallback done)
{
    m_requests.push_back(
        std::make_unique<Queued>(Queued{std::move(method), arguments, std::move(done)}));
    pump();
}

void PersistentLogWriter::pump()
{
    if (m_inFlight || m_requests.empty())
        return;
    const auto next = std::move(m_requests.front());
    m_requests.pop_front();
    const std::string &method = next->method;
    auto &arguments = next->arguments;
    auto &done = next->done;
    if (!m_worker && !spawnWorker()) {
        done(Json{{"error", "Log writer is unavailable"}});
        pump();
        return;
    }
    Json request = {{"method", method}, {"now", epochMs(now())}};
    for (auto &[key, value] : arguments.items())
        request[key] = std::move(value);
    request["id"] = ++m_requestCounter;
    m_inFlight = std::make_unique<InFlight>();
    m_inFlight->id = m_requestCounter;
    m_inFlight->method = method;
    m_inFlight->sentAt = now();
    m_inFlight->deadline =
        method == "export" ? std::max(requestDeadline, exportDeadline) : requestDeadline;
    m_inFlight->done = std::move(done);
    m_worker->send(std::move(request));
}

bool PersistentLogWriter::spawnWorker()
{
    try {
        const std::uint64_t generation = ++m_workerGeneration;
        std::weak_ptr<Inbox> inbox = m_inbox;
        m_worker = std::make_unique<LogWorker>(
            m_handlerFactory(m_supportDirectory, m_run), [inbox, generation](Json reply) {
                // Replies cross to the main thread as copies; a reply of a replaced worker or
                // of a writer that is gone finds no one and is dropped.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [inbox, generation, reply = std::move(reply)] {
                        if (const auto target = inbox.lock(); target && target->deliver)
                            target->deliver(generation, reply);
                    },
                    Qt::QueuedConnection);
            });
        return true;
    } catch (const std::exception &) {
        m_worker.reset();
        return false;
    }
}

void PersistentLogWriter::deliver(std::uint64_t generation, const Json &reply)
{
    if (generation != m_workerGeneration || !m_inFlight ||
        reply.value("id", std::int64_t(-1)) != m_inFlight->id)
        return;
    const auto finished = std::move(m_inFlight);
    finished->done(reply);
    pump();
}

void PersistentLogWriter::checkDeadlines()
{
    if (!m_inFlight)
        return;
    const auto waited = now() - m_inFlight->sentAt;
    const auto hard = std::max(hardDeadline, m_inFlight->deadline);
    if (waited >= hard) {
        const std::string text = "Log writer restarted: " + m_inFlight->method +
                                 " did not finish within " + std::to_string(hard.count()) + " ms";
        restartWorker(text);
        const auto failed = std::move(m_inFlight);
        failed->done(Json{{"error", text}});
        pump();
        return;
    }
    if (waited >= m_inFlight->deadline && !m_inFlight->stallReported) {
        m_inFlight->stallReported = true;
        recordFailure("Log writer stalled: " + m_inFlight->method + " took longer than " +
                          std::to_string(m_inFlight->deadline.count()) + " ms",
                      false);
    }
}

void PersistentLogWriter::restartWorker(const std::string &)
{
    ++m_workerRestarts;
    ++m_workerGeneration; // whatever the old worker still answers is ignored
    if (m_worker)
        m_worker->abandon();
    m_worker.reset();
}

QCoro::Task<Json> PersistentLogWriter::callAsync(std::string method, const Json &arguments)
{
    auto promise = std::make_shared<QPromise<Json>>();
    promise->start();
    auto future = promise->future();
    call(std::move(method), arguments, [promise](const Json &reply) {
        promise->addResult(reply);
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<> PersistentLogWriter::drainAsync(bool force)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto future = promise->future();
    drain(force, [promise] { promise->finish(); });
    co_await future;
}

QCoro::Task<> PersistentLogWriter::flush()
{
    flushRepetitions(true);
    co_await drainAsync(true);
}

QCoro::Task<Result<std::shared_ptr<const Json>>> PersistentLogWriter::status()
{
    Json reply = co_await callAsync(std::string("status"), emptyArguments());
    if (const auto error = reply.find("error"); error != reply.end())
        co_return Failure::unknown(error->get<std::string>());
    reply.erase("id");
    reply["droppedEntries"] = m_droppedEntries;
    reply["writeError"] = m_writeError ? Json(*m_writeError) : Json();
    reply["workerRestarts"] = m_workerRestarts;
    co_return std::make_shared<const Json>(std::move(reply));
}

void PersistentLogWriter::pruneInBackground()
{
    if (m_paused)
        return;
    call("prune", Json::object(), [this](const Json &reply) {
        if (const auto error = reply.find("error"); error != reply.end())
            recordFailure(error->get<std::string>(), true);
    });
}

QCoro::Task<> PersistentLogWriter::prune()
{
    if (m_paused)
        co_return;
    const Json reply = co_await callAsync(std::string("prune"), emptyArguments());
    if (const auto error = reply.find("error"); error != reply.end())
        recordFailure(error->get<std::string>(), true);
}

QCoro::Task<Result<void>> PersistentLogWriter::exportTo(std::string target,
                                                        std::shared_ptr<const Json> metadata)
{
    if (m_exporting)
        co_return Failure::conflict(std::nullopt, "An export is already running");
    m_exporting = true;
    co_await flush();
    Json sanitized =
        LogSanitizer::context(metadata && metadata->is_object() ? *metadata : Json::object());
    sanitized["run"] = m_run;
    sanitized["droppedEntries"] = m_droppedEntries;
    sanitized["writeError"] = m_writeError ? Json(*m_writeError) : Json();
    sanitized["workerRestarts"] = m_workerRestarts;
    Json arguments = Json::object();
    arguments["target"] = target;
    arguments["metadata"] = std::move(sanitized);
    const Json reply = co_await callAsync(std::string("export"), arguments);
    m_exporting = false;
    if (const auto error = reply.find("error"); error != reply.end())
        co_return Failure::unknown(error->get<std::string>());
    co_return Result<void>{};
}

QCoro::Task<Result<void>>
PersistentLogWriter::duringCleanup(std::function<QCoro::Task<Result<void>>()> action)
{
    co_await flush();
    m_paused = true;
    const Json begun = co_await callAsync(std::string("beginCleanup"), emptyArguments());
    if (const auto error = begun.find("error"); error != begun.end()) {
        co_await callAsync(std::string("endCleanup"), emptyArguments());
        m_paused = false;
        co_return Failure::unknown(error->get<std::string>());
    }
    Result<void> result;
    try {
        result = co_await action();
    } catch (...) {
        result = failureFromException(std::current_exception());
    }
    co_await callAsync(std::string("endCleanup"), emptyArguments());
    m_paused = false;
    co_return result;
}

QCoro::Task<Result<void>>
PersistentLogWriter::coordinateCleanup(std::string directory,
                                       std::function<QCoro::Task<Result<void>>()> action)
{
    if (auto *writer = instance(); writer && writer->supportDirectory() == directory)
        co_return co_await writer->duringCleanup(std::move(action));
    std::error_code error;
    if (!std::filesystem::exists(directory, error))
        co_return co_await action();
    auto lock = LogFileStore::acquireLock(directory);
    if (!lock)
        co_return lock.failure();
    Result<void> result;
    try {
        result = co_await action();
    } catch (...) {
        result = failureFromException(std::current_exception());
    }
    co_return result; // the lock goes with `lock`, also after a failed action
}

} // namespace zavro

#include "moc_persistent_log_writer.cpp"
