#pragma once

#include "core/result/failure.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Free space and full-disk recognition for start-up's rescue road and the storage budget.
/// Stateless; safe on any thread.
class DiskProbe
{
public:
    /// Start-up shows the rescue screen below this many free bytes (100 MiB).
    static constexpr std::int64_t startupMinimumBytes = 104857600;

    /// Free bytes on the volume holding `path`; none when nothing exists at the path or the volume
    /// cannot be asked. Reads `statvfs` (the space an unprivileged user may still use, as `df`
    /// reports it under "Available") instead of running `df`.
    static std::optional<std::int64_t> freeBytesFor(const std::string &path);
    /// Start-up's pre-flight check: passes at the minimum or above, and when the space is unknown.
    static bool passesStartupCheck(std::optional<std::int64_t> freeBytes)
    {
        return !freeBytes || *freeBytes >= startupMinimumBytes;
    }
    static std::optional<std::int64_t> freeBytesOn(const std::string &path);
    /// The "Available" column of `df -Pk` output in bytes; none for output of another shape.
    static std::optional<std::int64_t> parseDfAvailableBytes(std::string_view output);

    /// A system or file-system error whose code is ENOSPC. Other codes, quotas included, are not
    /// a full disk: they take the generic storage-error road.
    static bool isDiskFullException(const std::exception &error);
    /// An SQLite error text naming SQLITE_FULL ("SQLITE_FULL", "database or disk is full", or the
    /// result code 13 in parentheses after the exception's type name). SQLITE_IOERR and its
    /// extended codes (778, SQLITE_IOERR_WRITE, included) are I/O errors, not a full disk.
    static bool isSqliteFullException(const std::exception &error);
    static bool isSqliteFullText(std::string_view text);
    static bool isSqliteFullCode(int resultCode) { return (resultCode & 0xff) == 13; }
    static bool isDiskFull(const std::exception &error)
    {
        return isDiskFullException(error) || isSqliteFullException(error);
    }
    /// The failure a storage error stands for: `DiskNearFull` for a full disk, else an unknown
    /// failure with a generic storage-error text (the error's own text is redacted).
    static Failure storageFailure(const std::exception &error);
};

} // namespace zavro
