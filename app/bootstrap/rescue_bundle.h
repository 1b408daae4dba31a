#pragma once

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

/// The application-support directory as the platform names it; none when it cannot be obtained.
using SupportDirectoryLookup = std::function<std::optional<std::string>()>;
/// The platform's application-support directory, created when missing.
std::optional<std::string> platformSupportDirectory();

/// The bundle, or none when the support directory cannot be obtained (start-up then runs without
/// pre-flight check and rescue screen). Errors go to `onError` and give none.
std::optional<RescueBundle> prepareRescue(const SupportDirectoryLookup &supportDirectory,
                                          const std::function<void(std::exception_ptr)> &onError);

} // namespace zavro
