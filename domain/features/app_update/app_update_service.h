#pragma once

#include "domain/features/app_update/desktop_release_manifest.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// Whether a newer desktop release exists. A check never fails: what cannot be read reports no
/// update.
class AppUpdateService
{
public:
    virtual ~AppUpdateService() = default;
    /// With `force` a new check; else the last one started (its result kept), or a first one.
    virtual QCoro::Task<AppUpdateStatus> checkForUpdates(bool force) = 0;
    /// Whether checks can find anything at all; a watcher does not poll a service that cannot.
    virtual bool checksActive() const { return true; }
};

/// The service without an application configuration: never an update.
class NoopAppUpdateService final : public AppUpdateService
{
public:
    QCoro::Task<AppUpdateStatus> checkForUpdates(bool) override { co_return AppUpdateStatus{}; }
    bool checksActive() const override { return false; }
};

} // namespace zavro
