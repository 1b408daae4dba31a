/*
 * Measures and deletes directory trees with the error-code forms of the file-system calls, so that
 * a failed entry becomes an item in the caller's list instead of ending the work with an
 * exception. Sizes come from one recursive walk that the other measuring functions share. Types
 * are read with symlink_status, which describes a link itself and not its target.
 */
#include "app/features/rescue/rescue_file_walk.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace zavro::rescue_walk {

namespace {

void note(Errors &errors, const std::string &what, const fs::path &path, std::error_code code)
{
    errors.push_back(std::make_exception_ptr(fs::filesystem_error(what, path, code)));
}

} // namespace

// "C:\data\logs" and "/data/logs" both give "logs"; a path without a separator comes back whole,
// and one that ends in its separator gives an empty name.
std::string entryName(std::string_view path)
{
    const auto separator = path.find('\\') != std::string_view::npos ? '\\' : '/';
    const auto last = path.rfind(separator);
    return std::string{last == std::string_view::npos ? path : path.substr(last + 1)};
}

std::int64_t directorySize(const fs::path &directory, Errors &errors)
{
    std::int64_t sum = 0;
    std::error_code code;
    fs::recursive_directory_iterator it(directory, fs::directory_options::none, code);
    if (code) {
        note(errors, "cannot list", directory, code);
        return sum;
    }
    for (const fs::recursive_directory_iterator end; it != end;) {
        std::error_code statusCode;
        // A link has its own type here and adds nothing; neither does an entry whose status cannot
        // be read.
        if (it->symlink_status(statusCode).type() == fs::file_type::regular) {
            std::error_code sizeCode;
            const auto size = it->file_size(sizeCode);
            if (!sizeCode)
                sum += std::int64_t(size);
        }
        // The loop header has no increment because this step can fail and must be checked before
        // the next entry is used.
        it.increment(code);
        if (code) {
            note(errors, "cannot list", directory, code);
            break;
        }
    }
    return sum;
}

std::int64_t entrySize(const fs::path &entry, Errors &errors)
{
    std::error_code code;
    const auto status = fs::symlink_status(entry, code);
    if (code) {
        note(errors, "cannot size", entry, code);
        return 0;
    }
    if (status.type() == fs::file_type::regular) {
        const auto size = fs::file_size(entry, code);
        if (code) {
            note(errors, "cannot size", entry, code);
            return 0;
        }
        return std::int64_t(size);
    }
    if (status.type() == fs::file_type::directory)
        return directorySize(entry, errors);
    return 0;
}

std::int64_t bytesUnder(const fs::path &root, const std::vector<std::string> &names, Errors &errors)
{
    std::int64_t sum = 0;
    for (const auto &name : names) {
        const auto path = root / name;
        std::error_code code;
        // A missing name is not a directory either, so it is skipped without an error.
        if (fs::symlink_status(path, code).type() == fs::file_type::directory)
            sum += directorySize(path, errors);
    }
    return sum;
}

bool deleteDirectories(const fs::path &root, const std::vector<std::string> &names, Errors &errors)
{
    bool ok = true;
    for (const auto &name : names) {
        const auto path = root / name;
        std::error_code code;
        if (fs::symlink_status(path, code).type() != fs::file_type::directory)
            continue;
        // A failure may come after part of the contents is already gone.
        fs::remove_all(path, code);
        if (code) {
            note(errors, "cannot delete", path, code);
            ok = false;
        }
    }
    return ok;
}

} // namespace zavro::rescue_walk

namespace zavro {

QCoro::Task<> nextEventLoopTurn()
{
    // A zero timer still goes through the event loop, so events already waiting get their chance.
    co_await QCoro::sleepFor(std::chrono::milliseconds{0});
}

} // namespace zavro
