#include "app/features/rescue/database_move_aside.h"

#include "core/result/failure.h"

#include <QDateTime>

#include <array>
#include <system_error>

namespace zavro {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char *, 3> companions{"-wal", "-shm", "-journal"};
// More moves within one second than this are no accident worth numbering further.
constexpr int maxCounter = 100;

bool taken(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::string stampOf(std::chrono::system_clock::time_point now)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC)
        .toString(QStringLiteral("yyyyMMdd-HHmmss"))
        .toStdString();
}

/// The new name of the database: free for it and for each companion.
std::optional<fs::path> freeTarget(const fs::path &database, const std::string &stamp)
{
    const auto stem = database.stem().string();
    const auto extension = database.extension().string();
    for (int counter = 1; counter <= maxCounter; ++counter) {
        const auto suffix = counter == 1 ? std::string{} : "-" + std::to_string(counter);
        const auto target =
            database.parent_path() / (stem + ".damaged-" + stamp + suffix + extension);
        bool free = !taken(target);
        for (const auto *companion : companions)
            free = free && !taken(fs::path(target.string() + companion));
        if (free)
            return target;
    }
    return std::nullopt;
}

Result<void> moveOne(const fs::path &from, const fs::path &to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error)
        return Failure::permissionDenied("could not move " + from.filename().string() + " to " +
                                         to.filename().string() + ": " + error.message());
    return {};
}

} // namespace

Result<fs::path> moveDatabaseAside(const fs::path &database,
                                   std::chrono::system_clock::time_point now)
{
    const auto target = freeTarget(database, stampOf(now));
    if (!target)
        return Failure::conflict(std::nullopt, "no free name to move the database aside");
    // The journal files first and the database last: when a journal file cannot move, the
    // database stays too, so a fresh database never starts beside a journal of the damaged one.
    for (const auto *companion : companions) {
        const fs::path from(database.string() + companion);
        if (!taken(from))
            continue;
        if (auto moved = moveOne(from, fs::path(target->string() + companion)); !moved)
            return moved.failure();
    }
    if (taken(database)) {
        if (auto moved = moveOne(database, *target); !moved)
            return moved.failure();
    }
    return *target;
}

} // namespace zavro
