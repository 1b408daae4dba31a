#pragma once

#include "domain/features/app_update/app_update_service.h"

#include "core/async/task_set.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class KeyValueStore;
class TimerSource;

/// The last good release manifest in the preferences, as the fallback of a check that cannot
/// reach the feed: {"manifest": the manifest as fetched, "fetched_at": UTC ISO-8601 of the write}.
class AppUpdateManifestStore
{
public:
    static constexpr const char *key = "app_update.manifest_cache.v1";

    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit AppUpdateManifestStore(std::shared_ptr<KeyValueStore> store, Clock clock = {});

    std::optional<std::string> read() const;
    /// `manifest` is the parsed manifest as the feed sent it.
    QCoro::Task<Result<void>> write(nlohmann::ordered_json manifest);

private:
    std::shared_ptr<KeyValueStore> m_store;
    Clock m_clock;
};

struct AppUpdateServiceOptions
{
    /// The release feed's address (a setting).
    std::string manifestUrl;
    /// The running marketing version and build number.
    std::string runningVersion;
    std::int64_t runningBuild = 0;
};

/// Downloads the release manifest, compares its macOS release with the running build, keeps the
/// last good manifest as a fallback and reports the result on `statuses()` too. A manifest that
/// fails validation is never cached. Its own client: 5 s to connect, 5 s for the answer, no base
/// URL, no default headers. Main thread only.
class AppUpdateServiceImpl final : public AppUpdateService
{
public:
    static constexpr auto connectTimeout = std::chrono::seconds{5};
    static constexpr auto receiveTimeout = std::chrono::seconds{5};

    AppUpdateServiceImpl(AppUpdateServiceOptions options, std::shared_ptr<KeyValueStore> store,
                         std::shared_ptr<TimerSource> timers = {});
    ~AppUpdateServiceImpl() override;

    QCoro::Task<AppUpdateStatus> checkForUpdates(bool force) override;
    /// Every completed check's status; no replay.
    Stream<AppUpdateStatus> statuses() const;

    struct Context;

private:
    std::shared_ptr<Context> m_context;
    TaskSet m_tasks;
};

} // namespace zavro
