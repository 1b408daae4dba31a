#pragma once

#include "domain/features/box/box_discovery_status.h"
#include "domain/features/sync/sync_bootstrap_progress.h"
#include "domain/models/entity/entity.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Holds the body kinds for the view, which compares against `HomeBody.<Kind>`.
namespace home_body {
Q_NAMESPACE
QML_NAMED_ELEMENT(HomeBody)

/// The explanatory body the home page shows, or its forward to a team's page.
enum class HomeBody {
    CommunitySetup,
    BoxNeedsAuth,
    ParkedAccount,
    ProModeLogin,
    PendingApproval,
    InitialSync,
    ChooseEntities,
    ForwardToEntity,
    ConnectingToBox,
    NoEntities,
};
Q_ENUM_NS(HomeBody)
} // namespace home_body

using home_body::HomeBody;

/// "community_setup", "box_needs_auth", ...: the body's name in logs and test output.
const char *homeBodyName(HomeBody body);

/// An account that signed out with changes this device has not uploaded yet.
struct HomeParkedAccount
{
    std::string accountLabel;
    std::int64_t unsyncedChanges = 0;
    bool operator==(const HomeParkedAccount &) const = default;
};

/// What the home page decides from.
struct HomeInputs
{
    /// Empty unless the app is running.
    std::vector<Entity> entities;
    bool signedIn = false;
    std::optional<std::string> personalEntityId;
    BoxDiscoveryStatus box = BoxDiscoveryUnknown{};
    /// None until the sync state has delivered.
    std::optional<bool> initialSyncRunning;
    std::optional<SyncBootstrapProgress> bootstrapProgress;
    bool rosterPending = false;
    std::optional<HomeParkedAccount> parked;
    bool withinDiscoveryGrace = true;

    bool operator==(const HomeInputs &) const = default;
};

/// The first body whose condition holds, in the page's order.
HomeBody chooseHomeBody(const HomeInputs &inputs);

/// The team the page forwards to: the first that is neither the personal entity nor the inbox,
/// else the first; none for an empty list.
std::optional<std::string> forwardTarget(const std::vector<Entity> &entities,
                                         const std::optional<std::string> &personalEntityId);

} // namespace zavro
