#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Why the rescue screen runs instead of the app.
enum class RescueReason {
    /// The pre-flight check found less than the start-up minimum free.
    PreFlightDiskFull,
    /// The initialisation of the services failed on a full disk or a full database.
    InitDiskFull
};

/// What the App uses in its data directory, in bytes; all four are never negative.
struct StorageUsageReport
{
    std::int64_t videos = 0;
    std::int64_t database = 0;
    std::int64_t cache = 0;
    std::int64_t logs = 0;
    bool operator==(const StorageUsageReport &) const = default;
};

/// The outcome of one clean-up action.
struct RescueActionResult
{
    std::int64_t freedBytes = 0;
    bool ok = false;
    bool operator==(const RescueActionResult &) const = default;
};

/// A clean-up action, and the function that runs one while the persistent log has released its
/// files.
using RescueAction = std::function<QCoro::Task<RescueActionResult>()>;
using RescueCoordinate = std::function<QCoro::Task<RescueActionResult>(RescueAction)>;

/// Top-level names of the data directory the rescue knows.
namespace rescue_names {
inline constexpr const char *downloads = "media_downloads";
inline constexpr const char *mediaCache = "media_cache";
inline constexpr const char *cache = "cache";
/// Where the error reporter keeps reports it has not sent yet.
inline constexpr const char *reportBacklog = "error_report_backlog";
inline constexpr const char *logs = "logs";
} // namespace rescue_names

/// The names `clearCache` deletes, in order.
const std::vector<std::string> &rescueCacheNames();
/// True for the database file and the companion files of its journal.
bool isDatabaseEntry(std::string_view name);

/// The language of the rescue screen for the system's preferred languages, best first: the first
/// one that is German or English, else German. The user's in-app choice does not apply here: the
/// rescue reads no settings.
std::string rescueLanguageFor(const std::vector<std::string> &preferredLanguages);

} // namespace zavro
