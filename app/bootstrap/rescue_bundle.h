#pragma once

#include "core/result/result.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class BootRecoveryLog;

/// What the rescue road needs before anything else touches the disk: the application-support
/// directory and the boot recovery log in it.
struct RescueBundle
{
    std::string supportDirectory;
    std::shared_ptr<BootRecoveryLog> recoveryLog;
};

/// The application-support directory as the platform names it, whether it is there or not; none
/// when it cannot be obtained.
using SupportDirectoryLookup = std::function<std::optional<std::string>()>;
/// The platform's application-support directory as it names it, not created.
std::optional<std::string> platformSupportLocation();
/// The platform's application-support directory, created when missing; none when the platform
/// names none or it cannot be created.
std::optional<std::string> platformSupportDirectory();
/// Creates `directory` with its parents when missing; `permissionDenied` when it cannot be made
/// (a read-only disk, a file in its way). The failure names the folder and why: on a first start
/// there is no log yet to say it.
Result<void> createSupportDirectory(const std::string &directory);

/// The bundle for the support directory, or none when its recovery log cannot be opened (start-up
/// then runs without pre-flight check and rescue screen). Errors go to `onError` and give none.
std::optional<RescueBundle> prepareRescue(std::string supportDirectory,
                                          const std::function<void(std::exception_ptr)> &onError);

} // namespace zavro
