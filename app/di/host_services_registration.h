#pragma once

#include <memory>

namespace zavro {

class AppLinkSource;
class DesktopDiagnostics;
class MethodChannelRegistry;
class ServiceLocator;

/// What only the desktop host provides, handed to the App as it starts; each may be empty (a
/// test's App, a start without a log file).
struct OptionalHostServices
{
    /// The links that open the App, from the single-instance server.
    std::shared_ptr<AppLinkSource> links;
    /// The diagnostics over the persistent log file, while its writer runs.
    std::shared_ptr<DesktopDiagnostics> diagnostics;
};

/// The services that speak to the host over the main engine's method channels, registered once
/// the start-up's services are there and before the root view loads:
/// - the device cut-out service on "zavro/device_cutouts", initialised at once (a host without a
///   handler means no cut-out);
/// - the presentation service on "zavro/presentation" (`toHost` as the App calls it, `fromHost`
///   as the host calls it), initialised, so it lists the displays; a host that installs its
///   channel handler later calls `PresentationService::refresh`;
/// - the desktop diagnostics, only while the persistent log writer runs, following the
///   application's lifecycle from now on and saving through the platform's save dialog.
/// A service already registered (a test's fake) is kept. Returns the diagnostics it registered,
/// for the App; the host adds its link source.
OptionalHostServices registerHostServices(ServiceLocator &locator, MethodChannelRegistry &toHost,
                                          MethodChannelRegistry &fromHost);

} // namespace zavro
