#include "app/bootstrap/entry_points.h"

#include "app/di/host_services_registration.h"
#include "app/di/video_player_registration.h"
#include "app/shared/channels/method_channel.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"
#include "video_player/view/zavro_video_view.h"

#include <QQuickItem>

#include <array>

namespace zavro {

namespace {

constexpr std::array<NamedEntryPoint, 2> entries{{
    {"main", &appMain},
    {"presentationMain", &presentationMain},
}};

/// The mirror's picture: the library's video view of `player` (its object name `viewId`) inside
/// a viewport driven by `viewport`, with its gestures on, filling `slot`; while it shows a video
/// it holds the display awake through `keepAwake` (none lets it sleep). The items belong to the
/// slot and go with it, before the mirror's controllers and the engine's services.
void attachMirrorVideoView(QQuickItem &slot, ZavroVideoPlayerController &player,
                           ZavroViewPortController &viewport, const std::string &viewId,
                           KeepAwake *keepAwake)
{
    auto *port = new ZavroViewPort(&slot);
    port->setPanzoomEnabled(true);
    port->setSize(slot.size());
    QObject::connect(&slot, &QQuickItem::widthChanged, port,
                     [port, &slot] { port->setWidth(slot.width()); });
    QObject::connect(&slot, &QQuickItem::heightChanged, port,
                     [port, &slot] { port->setHeight(slot.height()); });
    port->setController(&viewport);

    auto *video = new ZavroVideoView;
    video->setObjectName(QString::fromStdString(viewId));
    // Only the library's own controller has a surface; any other shows black.
    if (auto *impl = dynamic_cast<ZavroVideoPlayerControllerImpl *>(&player))
        video->setController(impl, keepAwake);
    port->setContent(video);
}

} // namespace

std::span<const NamedEntryPoint> entryPoints()
{
    return entries;
}

EntryPoint findEntryPoint(std::string_view name)
{
    for (const auto &entry : entries) {
        if (entry.name == name)
            return entry.run;
    }
    return nullptr;
}

QCoro::Task<MainStart> startMain(ServiceLocator &locator, BootstrapSeams seams)
{
    MainStart start;
    start.startup = std::make_shared<Bootstrap>(locator, std::move(seams));
    start.outcome = co_await start.startup->run();
    co_return start;
}

QCoro::Task<Result<RunningEntry>> appMain(EngineContext context)
{
    if (!context.locator || !context.bootstrapSeams)
        co_return Failure::unknown("the main engine was started without its parts");
    auto started = co_await startMain(*context.locator, context.bootstrapSeams());
    if (started.outcome.end == BootstrapEnd::Failed)
        co_return Failure::unknown("start-up failed");
    if (started.outcome.end == BootstrapEnd::Running && context.toHost && context.fromHost)
        registerHostServices(*context.locator, *context.toHost, *context.fromHost);
    co_return RunningEntry(std::move(started.startup));
}

QCoro::Task<Result<RunningEntry>> presentationMain(EngineContext context)
{
    if (!context.toHost || !context.fromHost)
        co_return Failure::unknown("the presentation engine was started without its channels");
    PresentationMirrorEnvironment environment;
    environment.engine = context.engine;
    environment.window = context.window;
    environment.locator = context.locator;
    environment.fromHost = &context.fromHost->channel(PresentationMirror::channelName);
    environment.toHost = &context.toHost->channel(PresentationMirror::channelName);
    environment.video = std::move(context.video);
    if (!environment.video.initSecondaryEngine)
        environment.video.initSecondaryEngine = &initZavroVideoPlayerSecondaryEngine;
    if (!environment.video.createPlayer) {
        // The library is registered by the engine's start-up above, before the mirror asks.
        environment.video.createPlayer =
            [locator = context.locator](
                const std::string &playerId) -> std::unique_ptr<ZavroVideoPlayerController> {
            return locator->get<VideoPlayerLibrary>()->createPlayer(playerId);
        };
    }
    if (!environment.video.createViewPort)
        environment.video.createViewPort = &ZavroViewPortController::create;
    if (!environment.video.attachVideoView) {
        // The engine's own keep-awake, registered by the library's start-up above: the external
        // display stays on while the mirror shows a video, as the main window's does.
        environment.video.attachVideoView = [locator = context.locator](
                                                QQuickItem &slot,
                                                ZavroVideoPlayerController &player,
                                                ZavroViewPortController &viewport,
                                                const std::string &viewId) {
            attachMirrorVideoView(slot, player, viewport, viewId, locator->get<KeepAwake>().get());
        };
    }
    auto running = co_await runPresentationMirrorApp(std::move(environment));
    if (!running)
        co_return running.failure();
    co_return RunningEntry(std::shared_ptr<RunningPresentationMirror>(std::move(running).value()));
}

} // namespace zavro
