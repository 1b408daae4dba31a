#pragma once

#include "core/result/failure.h"

#include <optional>
#include <string>

namespace zavro {

/// What made start-up fail, in the terms the failure window explains it in.
enum class StartupFailureCause {
    /// The local database cannot be read: damaged, not a database, or something else in its place.
    DatabaseUnreadable,
    /// Nothing can be written in the data folder.
    DataFolderNotWritable,
    /// The database was written by a newer version of Zavro; it stays as it is until an update
    /// opens it.
    DatabaseNewer,
    /// Another Zavro holds the profile and does not answer.
    ProfileInUse,
    /// Something other than a file stands where the profile's lock file belongs (a link).
    ProfileLockInvalid,
    /// Anything else; the details say what.
    Other
};

/// The failed end of start-up as the failure window shows it.
struct StartupFailure
{
    StartupFailureCause cause = StartupFailureCause::Other;
    /// The profile's data folder; empty when the platform named none.
    std::string supportDirectory;
    /// The database file; empty when start-up failed before it knew it.
    std::string databasePath;
    /// The failure's text for support, redacted.
    std::string details;
    bool operator==(const StartupFailure &) const = default;
};

/// The failure window's account of `failure`. A data folder that takes no file is named first,
/// since everything else follows from it; then the database's own account of why it could not
/// open; then a database failure other than a busy or locked file, or a database path that is not
/// a regular file.
StartupFailure describeStartupFailure(const Failure &failure,
                                      const std::optional<std::string> &supportDirectory,
                                      const std::optional<std::string> &databasePath);

/// True when a file can be created in `directory`: tried with a file that is removed at once,
/// since permission bits do not tell (an administrator writes anyway, a read-only mount refuses).
bool canWriteIn(const std::string &directory);

} // namespace zavro
