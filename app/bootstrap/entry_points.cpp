#include "app/bootstrap/entry_points.h"

#include "app/di/video_player_registration.h"
#include "app/shared/channels/method_channel.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "video_player/video_player_library.h"

#include <array>

namespace zavro {

namespace {

constexpr std::array<NamedEntryPoint, 2> entries{{
    {"main", &appMain},
    {"presentationMain", &presentationMain},
}};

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
            auto library = locator->getIfRegistered<VideoPlayerLibrary>();
            return library ? library->createPlayer(playerId) : nullptr;
        };
    }
    auto running = co_await runPresentationMirrorApp(std::move(environment));
    if (!running)
        co_return running.failure();
    co_return RunningEntry(std::shared_ptr<RunningPresentationMirror>(std::move(running).value()));
}

} // namespace zavro
