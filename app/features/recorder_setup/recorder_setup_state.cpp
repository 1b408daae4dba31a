/*
 * Gives the wizard's steps their numbers and names, and writes its state as text. The state's text
 * takes the step's name from the same function that other callers use.
 */
#include "app/features/recorder_setup/recorder_setup_state.h"

namespace zavro {

// The number is the place in the enum's declaration: idle is 0, waitingForWan 6, done 10 and
// failed 11. Inserting or moving a step shifts the numbers after it.
int recorderSetupStepIndex(RecorderSetupStep step)
{
    return static_cast<int>(step);
}

const char *recorderSetupStepName(RecorderSetupStep step)
{
    // There is no default case, so a compiler can warn when a new step has no name here.
    switch (step) {
    case RecorderSetupStep::idle: return "idle";
    case RecorderSetupStep::detectingNetwork: return "detectingNetwork";
    case RecorderSetupStep::directSetupInput: return "directSetupInput";
    case RecorderSetupStep::scanningNetworks: return "scanningNetworks";
    case RecorderSetupStep::enteringPassword: return "enteringPassword";
    case RecorderSetupStep::configuringRouter: return "configuringRouter";
    case RecorderSetupStep::waitingForWan: return "waitingForWan";
    case RecorderSetupStep::waitingForProvisioning: return "waitingForProvisioning";
    case RecorderSetupStep::awaitingOrgLink: return "awaitingOrgLink";
    case RecorderSetupStep::selectingOrgs: return "selectingOrgs";
    case RecorderSetupStep::done: return "done";
    case RecorderSetupStep::failed: return "failed";
    }
    return "idle";
}

std::string PairableOrg::toString() const
{
    return "PairableOrg(id: " + id + ", name: " + name + ")";
}

std::string RecorderSetupState::toString() const
{
    // Lists and the selection appear only as counts, and an unset optional reads "null". The
    // password, admin email and link code do not appear.
    std::string text = std::string("RecorderSetupState(step: ") + recorderSetupStepName(step) +
                       ", availableNetworks: " + std::to_string(availableNetworks.size()) +
                       ", selectedSsid: " + selectedSsid.value_or("null") +
                       ", recorderName: " + recorderName +
                       ", recorderId: " + recorderId.value_or("null") +
                       ", pairableOrgs: " + std::to_string(pairableOrgs.size()) +
                       ", selectedOrgIds: " + std::to_string(selectedOrgIds.size()) +
                       ", errorMessage: " + errorMessage.value_or("null") +
                       ", isBusy: " + (isBusy ? "true" : "false") + ")";
    return text;
}

} // namespace zavro
