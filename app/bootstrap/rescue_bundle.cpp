/*
 * Turns filesystem errors and exceptions on the way to a usable data folder into a Failure or an
 * empty optional. The directory lookup chains the platform's path into the creation step and drops
 * the reason when that fails; callers who need the reason use createSupportDirectory directly.
 * Preparing the rescue starts from a path given by the caller and does not run the creation step
 * itself.
 */
#include "app/bootstrap/rescue_bundle.h"

#include "core/disk/boot_recovery_log.h"
#include "core/result/failure.h"

#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace zavro {

std::optional<std::string> platformSupportLocation()
{
    const auto path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> platformSupportDirectory()
{
    auto directory = platformSupportLocation();
    if (!directory || !createSupportDirectory(*directory))
        return std::nullopt;
    return directory;
}

Result<void> createSupportDirectory(const std::string &directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!error) {
        // A file in the folder's place can leave the creation without an error.
        const bool isFolder = std::filesystem::is_directory(directory, error);
        // With a regular file at that path, `error` is clear and `isFolder` false, so the cause is
        // set here.
        if (!error && !isFolder)
            error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error)
        return Failure::permissionDenied("the data folder cannot be created: " + directory + ": " +
                                         error.message());
    return {};
}

std::optional<RescueBundle> prepareRescue(std::string supportDirectory,
                                          const std::function<void(std::exception_ptr)> &onError)
{
    try {
        auto log = std::make_shared<BootRecoveryLog>(
            BootRecoveryLog::inDirectory(supportDirectory, onError));
        // The log was opened in the statement before, because this line moves the path away.
        return RescueBundle{std::move(supportDirectory), std::move(log)};
    } catch (...) {
        onError(std::current_exception());
        return std::nullopt;
    }
}

} // namespace zavro
