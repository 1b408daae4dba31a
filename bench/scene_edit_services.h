// The scene use cases the session's scene editing needs, over one store and clock, as the App
// registers them. The container refuses to start without every write, so a bench that only taps
// new scenes still hands it the others.
#pragma once

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro::bench {

/// Owns the use cases; `services` hands them to the container. Each creation is counted once its
/// write has ended (committed or failed), so that a bench can time a tap to its commit.
struct SceneEditUseCases final : SessionEventWrites
{
    SceneEditUseCases(DocumentRepository &documents, HlcClock &clock, std::string userId)
        : create(documents, clock, [userId] { return std::optional<std::string>(userId); }),
          time(documents, clock), name(documents, clock), tags(documents, clock),
          remove(documents, clock)
    {}

    /// The container borrows the use cases; they outlive it.
    SessionEventModificationServices services()
    {
        SessionEventModificationServices out;
        out.writes = std::shared_ptr<SessionEventWrites>(std::shared_ptr<void>{}, this);
        return out;
    }

    QCoro::Task<Result<void>> createScene(CreateSceneRequest request) override
    {
        return countedCreate(std::move(request));
    }
    QCoro::Task<Result<void>> updateSceneTime(UpdateSceneTimeRequest request) override
    {
        return time.call(std::move(request));
    }
    QCoro::Task<Result<void>> updateSceneName(UpdateSceneNameRequest request) override
    {
        return name.call(std::move(request));
    }
    QCoro::Task<Result<void>> updateSceneTags(UpdateSceneTagsRequest request) override
    {
        return tags.call(std::move(request));
    }
    QCoro::Task<Result<void>> deleteEvent(DeleteEventRequest request) override
    {
        return remove.call(std::move(request));
    }

    QCoro::Task<Result<void>> countedCreate(CreateSceneRequest request)
    {
        auto written = co_await create.call(std::move(request));
        if (!written && failure.empty())
            failure = written.failure().toString();
        ++created;
        co_return written;
    }

    CreateSceneUseCase create;
    UpdateSceneTimeUseCase time;
    UpdateSceneNameUseCase name;
    UpdateSceneTagsUseCase tags;
    DeleteEventUseCase remove;
    /// Creations whose write has ended; the first failure's text, empty while none failed.
    int created = 0;
    std::string failure;
};

} // namespace zavro::bench
