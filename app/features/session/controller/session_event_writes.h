#pragma once

#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

class ServiceLocator;

/// The scene and event writes of an open session, as the session's editing makes them. Each
/// answers whether the write was stored; it may also throw. The App's are `SessionEventUseCases`;
/// a test hands in its own.
class SessionEventWrites
{
public:
    virtual ~SessionEventWrites() = default;

    virtual QCoro::Task<Result<void>> createScene(CreateSceneRequest request) = 0;
    virtual QCoro::Task<Result<void>> updateSceneTime(UpdateSceneTimeRequest request) = 0;
    virtual QCoro::Task<Result<void>> updateSceneName(UpdateSceneNameRequest request) = 0;
    virtual QCoro::Task<Result<void>> updateSceneTags(UpdateSceneTagsRequest request) = 0;
    virtual QCoro::Task<Result<void>> deleteEvent(DeleteEventRequest request) = 0;
};

/// The writes through their use cases, one each; every one is required (the constructor throws
/// `std::invalid_argument` naming a missing one, `fromLocator` `ServiceNotRegistered`).
class SessionEventUseCases final : public SessionEventWrites
{
public:
    SessionEventUseCases(std::shared_ptr<CreateSceneUseCase> createScene,
                         std::shared_ptr<UpdateSceneTimeUseCase> updateSceneTime,
                         std::shared_ptr<UpdateSceneNameUseCase> updateSceneName,
                         std::shared_ptr<UpdateSceneTagsUseCase> updateSceneTags,
                         std::shared_ptr<DeleteEventUseCase> deleteEvent);
    /// The use cases registered in `locator`.
    static std::shared_ptr<SessionEventUseCases> fromLocator(ServiceLocator &locator);

    QCoro::Task<Result<void>> createScene(CreateSceneRequest request) override
    {
        return m_createScene->call(std::move(request));
    }
    QCoro::Task<Result<void>> updateSceneTime(UpdateSceneTimeRequest request) override
    {
        return m_updateSceneTime->call(std::move(request));
    }
    QCoro::Task<Result<void>> updateSceneName(UpdateSceneNameRequest request) override
    {
        return m_updateSceneName->call(std::move(request));
    }
    QCoro::Task<Result<void>> updateSceneTags(UpdateSceneTagsRequest request) override
    {
        return m_updateSceneTags->call(std::move(request));
    }
    QCoro::Task<Result<void>> deleteEvent(DeleteEventRequest request) override
    {
        return m_deleteEvent->call(std::move(request));
    }

private:
    std::shared_ptr<CreateSceneUseCase> m_createScene;
    std::shared_ptr<UpdateSceneTimeUseCase> m_updateSceneTime;
    std::shared_ptr<UpdateSceneNameUseCase> m_updateSceneName;
    std::shared_ptr<UpdateSceneTagsUseCase> m_updateSceneTags;
    std::shared_ptr<DeleteEventUseCase> m_deleteEvent;
};

} // namespace zavro
