#pragma once

#include "app/app/app_bloc.h"
#include "core/stream/stream.h"
#include "core/stream/stream_value_listenable.h"
#include "domain/features/box/box_discovery_status.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeRouteObserver;
class AppRouterController;
class ParkedAccountRepository;
class WatchBoxDiscoveryStatusUseCase;

/// The App's router and what its redirect reads: the App's state, whether an account is parked
/// and the latest status of the box found on the network.
/// - The router starts at the location the App bloc stored; every redirect reads the three
///   afresh, and until the router is in place a location counts as the one restored at start.
/// - The redirect is evaluated again at every change of the App's state and of the parked
///   account; each location the router lands on is told to the App bloc, and a dead end is
///   forgotten by it so that the next start does not open it again.
/// - The notices follow the router's page count from the start.
/// - After `dispose()` nothing reaches the router or the App bloc any more; the router stays
///   until its owner goes.
/// Owned by the App; main thread only.
class AppRouting
{
public:
    AppRouting(AppBloc &appBloc, std::shared_ptr<ParkedAccountRepository> parked,
               WatchBoxDiscoveryStatusUseCase &discovery, AppNoticeRouteObserver &noticeRoutes);
    ~AppRouting();
    AppRouting(const AppRouting &) = delete;
    AppRouting &operator=(const AppRouting &) = delete;

    AppRouterController &controller() const { return *m_router; }
    /// Where the router stood once it was built.
    const std::string &firstLocation() const { return m_firstLocation; }
    void dispose();

private:
    AppBloc &m_appBloc;
    std::shared_ptr<ParkedAccountRepository> m_parked;
    std::optional<BoxDiscoveryStatus> m_lastDiscovery;
    Subscription m_discovery;
    std::unique_ptr<StreamValueListenable<AppState>> m_refresh;
    std::unique_ptr<AppRouterController> m_router;
    std::string m_firstLocation;
    Subscription m_parkedChanges;
    bool m_disposed = false;
};

} // namespace zavro
