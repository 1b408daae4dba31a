#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// Hands over to the platform's way of updating the App when the user chooses to update.
class DesktopUpdateLauncher
{
public:
    virtual ~DesktopUpdateLauncher() = default;
    virtual QCoro::Task<Result<void>> launchUpdateFlow() = 0;
};

/// Without a configuration there is nowhere to update from.
class NoopDesktopUpdateLauncher final : public DesktopUpdateLauncher
{
public:
    QCoro::Task<Result<void>> launchUpdateFlow() override;
};

/// Whether the launcher started the update flow; a failure is the launcher's to log.
QCoro::Task<bool> openAppUpdateFlow(std::shared_ptr<DesktopUpdateLauncher> launcher);

} // namespace zavro
