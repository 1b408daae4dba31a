#include "app/di/host_services_registration.h"

#include "app/features/voice/voice_registration.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/presentation/handle_registry_mirror_gateway.h"
#include "app/shared/presentation/presentation_service.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "app/shared/services/platform_wifi_join_service.h"
#include "app/shared/services/save_file_dialog.h"
#include "app/shared/side_bars/device_cutout_service.h"
#include "core/async/timer_source.h"
#include "core/config/app_globals.h"
#include "core/config/base_globals.h"
#include "core/config/source_revision.h"
#include "core/locator/service_locator.h"
#include "core/log/persistent_log_writer.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/settings/feature_availability_service.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace zavro {

namespace {

/// No lease is ever handed out without the media server's handle registry.
class NoMirrorGateway : public PresentationMirrorGateway
{
public:
    std::optional<std::string> identityForUrl(const std::string &) const override
    {
        return std::nullopt;
    }
    Result<std::string> acquireMirror(const std::string &) override
    {
        // A failure, not an empty string, so a caller cannot take the result for a valid identity.
        return Failure::unsupportedOperation("no playback handles in this build");
    }
    void release(const std::string &) override {}
};

void registerCutouts(ServiceLocator &locator, MethodChannelRegistry &toHost)
{
    auto service =
        std::make_shared<DeviceCutoutService>(&toHost.channel(DeviceCutoutService::channelName));
    // Initialised before it is registered, so a lookup that yields this instance never sees it
    // uninitialised.
    service->initialize();
    locator.registerSingleton(std::move(service));
}

void registerPresentation(ServiceLocator &locator, MethodChannelRegistry &toHost,
                          MethodChannelRegistry &fromHost)
{
    // Chosen once, here: a `PlaybackHandleRegistry` registered after this call is not picked up,
    // and the service stays on the gateway that leases nothing.
    std::shared_ptr<PresentationMirrorGateway> gateway;
    if (auto handles = locator.getIfRegistered<PlaybackHandleRegistry>()) {
        // The gateway holds the registry by reference: the service keeps both alive.
        gateway = std::shared_ptr<PresentationMirrorGateway>(
            new HandleRegistryMirrorGateway(*handles),
            [handles](PresentationMirrorGateway *g) { delete g; });
    } else {
        gateway = std::make_shared<NoMirrorGateway>();
    }
    // Without the availability service the presentation service gets a default-constructed stream
    // in place of the feature's.
    auto features = locator.getIfRegistered<FeatureAvailabilityService>();
    auto available =
        features ? features->watchAvailable(AppFeature::ExternalPresentation) : Stream<bool>();
    // The workspace page registers its playback; without a page there is nothing to publish and
    // the mirror shows black. The registry is looked up per snapshot, since the workspace's
    // registration may come after this one.
    auto snapshots = [&locator] {
        auto registry = locator.getIfRegistered<ActivePlaybackRegistry>();
        return registry ? registry->currentSnapshot() : std::optional<PresentationSnapshot>{};
    };
    // The service takes the gateway as a plain reference and so does not own it; the deleter below
    // carries the ownership. The raw pointer is kept because `init` is called on the concrete
    // type, while the locator stores the interface.
    auto *raw = new NativePresentationService(
        toHost.channel(NativePresentationService::channelName),
        fromHost.channel(NativePresentationService::channelName), *gateway, std::move(snapshots),
        std::move(available), qtTimerSource());
    // The captured `gateway` is released only with the deleter itself, after `delete s`, so the
    // service's reference holds through `dispose` and its destructor. The cast is needed because
    // the deleter receives the interface pointer, which is not used here to reach `dispose`.
    std::shared_ptr<PresentationService> service(raw, [gateway](PresentationService *s) {
        if (auto *native = dynamic_cast<NativePresentationService *>(s))
            native->dispose();
        delete s;
    });
    // Runs once the shared pointer owns the service: if `init` throws, the deleter still disposes
    // of it. `raw` must not be used after the move below, since an earlier registration wins and
    // this instance may then be gone.
    raw->init();
    locator.registerSingleton<PresentationService>(std::move(service));
}

std::shared_ptr<DesktopDiagnostics> registerDiagnostics(ServiceLocator &locator)
{
    auto *writer = PersistentLogWriter::instance();
    if (!writer)
        return nullptr;
    const auto globals = locator.getIfRegistered<BaseGlobals>();
    const auto app = locator.getIfRegistered<AppGlobals>();
    DiagnosticsMetadata metadata;
    // Without `BaseGlobals` the version reads "unknown"; without `AppGlobals` the support
    // directory below is an empty string.
    metadata.version = globals ? globals->releaseVersion() : std::string("unknown");
    metadata.gitRevision = sourceRevision();
    // The desktop build counts as the macOS client (see the feature catalogue).
    metadata.platform = "macos";
    metadata.osVersion = QSysInfo::prettyProductName().toStdString();
    metadata.environment = "production";
    DesktopDiagnostics::Seams seams;
    seams.supportDirectory = app ? app->appDir().string() : std::string();
    // `fromLocalFile` builds a file URL from the path. Parsed as URL text instead, a folder name
    // holding a `#` would be cut there as a fragment.
    seams.openFolder = [](const std::string &folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    };
    seams.chooseSaveTarget = platformSaveFileChooser(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
    seams.timers = qtTimerSource();
    auto diagnostics = std::make_shared<DesktopDiagnostics>(
        persistentDiagnosticsLog(*writer, std::move(metadata)), std::move(seams));
    diagnostics->observeLifecycle();
    locator.registerSingleton(std::move(diagnostics));
    // A test's replacement stays registered, and the App follows that one.
    return locator.get<DesktopDiagnostics>();
}

} // namespace

OptionalHostServices registerHostServices(ServiceLocator &locator, MethodChannelRegistry &toHost,
                                          MethodChannelRegistry &fromHost)
{
    OptionalHostServices provided;
    registerCutouts(locator, toHost);
    registerPresentation(locator, toHost, fromHost);
    provided.diagnostics = registerDiagnostics(locator);
    registerVoice(locator, toHost);
    // This desktop's host answers no Wi-Fi calls: every join is unsupported.
    locator.registerLazySingleton<PlatformWifiJoinService>([&toHost] {
        return std::make_shared<PlatformWifiJoinService>(
            toHost.channel(PlatformWifiJoinService::channelName));
    });
    // The guest join reaches the same service through its domain interface.
    locator.registerLazySingleton<WifiJoinService>([&locator] {
        // The cast shares ownership of the one instance, so a lookup under either type yields the
        // same object, and asking for the interface first creates the platform service as well.
        return std::static_pointer_cast<WifiJoinService>(locator.get<PlatformWifiJoinService>());
    });
    return provided;
}

} // namespace zavro
