#pragma once

#include "app/features/recorder_setup/recorder_setup_state.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the box set-up views tell apart, so that they compare against
/// `RecorderSetupKinds.Done` rather than against a name.
namespace recorder_setup_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(RecorderSetupKinds)

/// The wizard's step, as `RecorderSetupStep` value for value.
enum class Step {
    Idle,
    DetectingNetwork,
    DirectSetupInput,
    ScanningNetworks,
    EnteringPassword,
    ConfiguringRouter,
    WaitingForWan,
    WaitingForProvisioning,
    AwaitingOrgLink,
    SelectingOrgs,
    Done,
    Failed,
};
Q_ENUM_NS(Step)
} // namespace recorder_setup_kinds

inline recorder_setup_kinds::Step recorderSetupStepKind(RecorderSetupStep step)
{
    static_assert(static_cast<int>(RecorderSetupStep::failed) ==
                  static_cast<int>(recorder_setup_kinds::Step::Failed));
    return static_cast<recorder_setup_kinds::Step>(step);
}

} // namespace zavro
