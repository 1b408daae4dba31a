#include "app/bootstrap/rescue_bundle.h"

#include "core/disk/boot_recovery_log.h"

#include <QDir>
#include <QStandardPaths>

namespace zavro {

std::optional<std::string> platformSupportDirectory()
{
    const auto path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        return std::nullopt;
    return path.toStdString();
}

std::optional<RescueBundle> prepareRescue(const SupportDirectoryLookup &supportDirectory,
                                          const std::function<void(std::exception_ptr)> &onError)
{
    try {
        auto directory = supportDirectory();
        if (!directory || directory->empty())
            return std::nullopt;
        auto log =
            std::make_shared<BootRecoveryLog>(BootRecoveryLog::inDirectory(*directory, onError));
        return RescueBundle{std::move(*directory), std::move(log)};
    } catch (...) {
        onError(std::current_exception());
        return std::nullopt;
    }
}

} // namespace zavro
