#pragma once

#include "app/bootstrap/bootstrap.h"
#include "app/features/presentation/presentation_mirror_app.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <span>
#include <string_view>

class QQmlEngine;
class QQuickWindow;

namespace zavro {

class MethodChannelRegistry;
class ServiceLocator;

/// One engine as its host hands it to an entry point of the App. Everything in it belongs to that
/// engine alone and outlives what the entry leaves running.
struct EngineContext
{
    QQmlEngine *engine = nullptr;
    /// The window the entry shows in, where the host made it ("presentationMain").
    QQuickWindow *window = nullptr;
    ServiceLocator *locator = nullptr;
    /// Channels the App calls and the host answers.
    MethodChannelRegistry *toHost = nullptr;
    /// Channels the host calls and the App answers.
    MethodChannelRegistry *fromHost = nullptr;
    /// "main": the host's part of start-up (its windows, the platform).
    std::function<BootstrapSeams()> bootstrapSeams;
    /// "presentationMain": the video library of this engine.
    PresentationVideoLibrary video;
};

/// What an entry leaves running; the host keeps it while the engine lives and releases it
/// before it ends the engine.
using RunningEntry = std::shared_ptr<void>;
using EntryPoint = QCoro::Task<Result<RunningEntry>> (*)(EngineContext context);

struct NamedEntryPoint
{
    std::string_view name;
    EntryPoint run;
};

/// The App's entry points by name: "main" and "presentationMain".
std::span<const NamedEntryPoint> entryPoints();
/// The entry point of that name, or null.
EntryPoint findEntryPoint(std::string_view name);

/// The main engine's start-up as the host runs it: the start-up, which lives as long as the
/// process, and how it ended.
struct MainStart
{
    std::shared_ptr<Bootstrap> startup;
    BootstrapOutcome outcome;
};
QCoro::Task<MainStart> startMain(ServiceLocator &locator, BootstrapSeams seams);

/// "main": the guarded start-up of the main engine with the host's seams, then, once it runs, the
/// services that speak over the context's channels (`registerHostServices`); a failure when it
/// ends in the failed state. What runs is the start-up itself, which must live as long as the
/// process.
QCoro::Task<Result<RunningEntry>> appMain(EngineContext context);
/// "presentationMain": the presentation engine's start-up (`runPresentationMirrorApp`), with
/// "zavro/presentation_surface" from the context's registries. No guarded zone, no log writer, no
/// error reporting and no service registration beyond the video library's start-up.
QCoro::Task<Result<RunningEntry>> presentationMain(EngineContext context);

} // namespace zavro
