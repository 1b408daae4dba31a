/*
 * Sorts a start-up failure into one cause by running checks in a fixed order, where the first
 * match wins. A real write into the data folder comes first, then the typed database details, then
 * the SQLite code and the kind of file at the database path. What matches none of these keeps the
 * default cause, Other.
 */
#include "app/bootstrap/startup_failure.h"

#include "core/log/zavro_logger.h"

#include <nlohmann/json.hpp>

#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace zavro {

namespace {

// SQLite's primary codes of a file held by someone else: no sign of damage.
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;

std::optional<int> sqliteCodeOf(const Failure &failure)
{
    const auto *data = failure.supportData();
    if (!data || !data->is_object())
        return std::nullopt;
    const auto it = data->find("sqliteCode");
    // A missing code, or one stored as text, counts as no code.
    if (it == data->end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

bool isNoRegularFile(const std::string &path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // symlink_status does not follow links, so a link to a good database also counts as not
    // regular. A missing path gives false.
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

} // namespace

bool canWriteIn(const std::string &directory)
{
    QTemporaryFile probe(QString::fromStdString(directory) +
                         QStringLiteral("/.write_probe_XXXXXX"));
    // The write is buffered, so only the flush shows whether the disk takes the byte. The
    // destructor removes the file.
    return probe.open() && probe.write("1", 1) == 1 && probe.flush();
}

StartupFailure describeStartupFailure(const Failure &failure,
                                      const std::optional<std::string> &supportDirectory,
                                      const std::optional<std::string> &databasePath)
{
    StartupFailure described;
    described.supportDirectory = supportDirectory.value_or("");
    described.databasePath = databasePath.value_or("");
    // The texts are filled in before the checks, so each early return carries them.
    described.details = ZavroLogger::redact(failure.toString());
    if (supportDirectory && !canWriteIn(*supportDirectory)) {
        described.cause = StartupFailureCause::DataFolderNotWritable;
        return described;
    }
    if (const auto *unavailable = failure.detailsAs<DatabaseUnavailableDetails>()) {
        switch (unavailable->reason) {
        case DatabaseUnavailableReason::Unreadable:
            described.cause = StartupFailureCause::DatabaseUnreadable;
            return described;
        case DatabaseUnavailableReason::NotWritable:
            described.cause = StartupFailureCause::DataFolderNotWritable;
            return described;
        case DatabaseUnavailableReason::NewerVersion:
            described.cause = StartupFailureCause::DatabaseNewer;
            return described;
        case DatabaseUnavailableReason::Busy:
            // Another program holds the file: nothing is damaged, the details say what.
            return described;
        }
    }
    const auto code = sqliteCodeOf(failure);
    // Code 5 or 6 with a regular file stays Other, while code 11 gives DatabaseUnreadable. A
    // folder at the database path does so whatever the code.
    if ((code && *code != sqliteBusy && *code != sqliteLocked) ||
        (databasePath && isNoRegularFile(*databasePath)))
        described.cause = StartupFailureCause::DatabaseUnreadable;
    return described;
}

} // namespace zavro
