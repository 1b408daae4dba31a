#pragma once

#include "data/services/remote/router/glinet_api.h"

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// The wizard's steps in their order; the progress bar shows the index over 11.
enum class RecorderSetupStep {
    idle,
    detectingNetwork,
    directSetupInput,
    scanningNetworks,
    enteringPassword,
    configuringRouter,
    waitingForWan,
    waitingForProvisioning,
    awaitingOrgLink,
    selectingOrgs,
    done,
    failed,
};
int recorderSetupStepIndex(RecorderSetupStep step);
const char *recorderSetupStepName(RecorderSetupStep step);

/// An organisation offered for direct pairing.
struct PairableOrg
{
    std::string id;
    std::string name;
    bool operator==(const PairableOrg &) const = default;
    std::string toString() const;
};

/// One wizard run. The initial value is the default; a start over returns to it.
struct RecorderSetupState
{
    RecorderSetupStep step = RecorderSetupStep::idle;
    std::vector<GlinetWifiNetwork> availableNetworks;
    std::optional<std::string> selectedSsid;
    /// The Wi-Fi password on the router path, the admin password on the direct path.
    std::string password;
    std::string recorderName;
    std::string adminEmail;
    std::optional<std::string> recorderId;
    std::optional<std::string> linkCode;
    std::vector<PairableOrg> pairableOrgs;
    std::set<std::string> selectedOrgIds;
    std::optional<std::string> errorMessage;
    bool isBusy = false;
    /// The router path needs the router's admin password before it can sign in: none is built
    /// in, so the first run asks for it.
    bool routerPasswordNeeded = false;

    bool operator==(const RecorderSetupState &) const = default;
    /// Names the type and its fields, passwords left out.
    std::string toString() const;
};

struct SetupStartRequested
{
};
struct NetworkDetected
{
    bool isOnGlinetNetwork = false;
};
struct WifiNetworksScanned
{
    std::vector<GlinetWifiNetwork> networks;
};
struct WifiNetworkSelected
{
    std::string ssid;
};
struct WifiPasswordChanged
{
    std::string password;
};
struct WifiConnectionConfirmed
{
};
struct RouterWanConnected
{
};
struct ProvisioningComplete
{
    std::string recorderId;
    std::string linkCode;
};
struct LinkCodeConfirmed
{
    std::string authToken;
};
struct WifiSelectionCleared
{
};
struct SetupRetried
{
};
struct DirectSetupNameChanged
{
    std::string name;
};
struct DirectSetupEmailChanged
{
    std::string email;
};
struct DirectSetupPasswordChanged
{
    std::string password;
};
struct DirectSetupConfirmed
{
};
struct OrgPairSelectionToggled
{
    std::string orgId;
};
struct DirectPairConfirmed
{
    std::string authToken;
};
struct DirectPairFallbackToCode
{
};
/// The router's admin password, typed on first use.
struct RouterPasswordSubmitted
{
    std::string password;
};

using RecorderSetupEvent =
    std::variant<SetupStartRequested, NetworkDetected, WifiNetworksScanned, WifiNetworkSelected,
                 WifiPasswordChanged, WifiConnectionConfirmed, RouterWanConnected,
                 ProvisioningComplete, LinkCodeConfirmed, WifiSelectionCleared, SetupRetried,
                 DirectSetupNameChanged, DirectSetupEmailChanged, DirectSetupPasswordChanged,
                 DirectSetupConfirmed, OrgPairSelectionToggled, DirectPairConfirmed,
                 DirectPairFallbackToCode, RouterPasswordSubmitted>;

} // namespace zavro
