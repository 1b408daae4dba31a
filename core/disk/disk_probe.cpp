/*
 * Answers two questions about storage: how much space is free, and whether an error means that the
 * disk is full. The space functions return no value when the answer cannot be had, so unknown is
 * never confused with zero. The error functions look at error codes where the type carries them
 * and otherwise at the message text. No state is kept between calls.
 */
#include "core/disk/disk_probe.h"
#include "core/format/trim.h"

#include "core/log/log_sanitizer.h"

#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zavro {

namespace {} // namespace

std::optional<std::int64_t> DiskProbe::freeBytesFor(const std::string &path)
{
    std::error_code error;
    // An error during the check also counts as not existing.
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return freeBytesOn(path);
}

std::optional<std::int64_t> DiskProbe::freeBytesOn(const std::string &path)
{
    struct statvfs volume
    {
    };
    if (::statvfs(path.c_str(), &volume) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. The product is
    // formed in floating point because an integer one could wrap, and the range is checked before
    // the cast, which is undefined for values that do not fit.
    const auto bytes =
        static_cast<long double>(volume.f_bavail) * static_cast<long double>(volume.f_frsize);
    if (bytes < 0 || bytes > static_cast<long double>(INT64_MAX))
        return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

// Reads the second line only, as the first is the header. "/dev/sda1 1000 400 600 40% /" has "600"
// as its fourth field, which gives 600 * 1024 = 614400 bytes.
std::optional<std::int64_t> DiskProbe::parseDfAvailableBytes(std::string_view output)
{
    output = trimmedView(output);
    const auto firstBreak = output.find('\n');
    if (firstBreak == std::string_view::npos)
        return std::nullopt;
    std::string_view line = output.substr(firstBreak + 1);
    line = trimmedView(line.substr(0, line.find('\n')));
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(" \t\r\f\v", at);
        if (start == std::string_view::npos)
            break;
        const auto end = line.find_first_of(" \t\r\f\v", start);
        fields.push_back(
            line.substr(start, end == std::string_view::npos ? line.size() - start : end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    if (fields.size() < 4)
        return std::nullopt;
    std::int64_t blocks = 0;
    const auto field = fields[3];
    const auto [end, status] = std::from_chars(field.data(), field.data() + field.size(), blocks);
    // The field must be a number to its last character, and the limit is tested before multiplying
    // because signed overflow is undefined.
    if (status != std::errc{} || end != field.data() + field.size() || blocks > INT64_MAX / 1024)
        return std::nullopt;
    return blocks * 1024;
}

// The category is checked because the same number can mean something else in another one.
// File-system errors are covered too, since they derive from std::system_error.
bool DiskProbe::isDiskFullException(const std::exception &error)
{
    const auto *system = dynamic_cast<const std::system_error *>(&error);
    if (!system)
        return false;
    const auto &code = system->code();
    return (code.category() == std::generic_category() ||
            code.category() == std::system_category()) &&
           code.value() == ENOSPC;
}

bool DiskProbe::isSqliteFullException(const std::exception &error)
{
    return isSqliteFullText(error.what());
}

bool DiskProbe::isSqliteFullText(std::string_view text)
{
    if (text.find("SQLITE_FULL") != std::string_view::npos ||
        text.find("database or disk is full") != std::string_view::npos)
        return true;
    // "SqliteException(13): ..." and the like: the first code in parentheses, read only from a
    // text of the SQLite layer so that "(13)" elsewhere is no full disk.
    std::string lower(text);
    for (auto &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("sqlite") == std::string::npos)
        return false;
    // Parentheses without a plain number are passed over: in "sqlite (main) failed (13)" the code
    // is 13. The first number found decides, even if another follows.
    for (auto open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        const auto close = text.find(')', open);
        if (close == std::string_view::npos)
            return false;
        int code = 0;
        const auto digits = text.substr(open + 1, close - open - 1);
        const auto [end, status] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (!digits.empty() && status == std::errc{} && end == digits.data() + digits.size())
            return isSqliteFullCode(code);
    }
    return false;
}

Failure DiskProbe::storageFailure(const std::exception &error)
{
    // Tested first so that a full disk keeps its own failure kind; other error texts pass through
    // the sanitizer.
    if (isDiskFull(error))
        return Failure::diskNearFull("The disk is full");
    return Failure::unknown("Storage error: " + LogSanitizer::text(error.what()));
}

} // namespace zavro
