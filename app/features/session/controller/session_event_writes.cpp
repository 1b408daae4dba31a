/*
 * Binds the session's scene and event writes to their five use cases. Construction either ends
 * with all five present or throws, which is why the forwarding methods call through their pointers
 * without a check. The locator route first collects the use cases and then goes through that same
 * constructor.
 */
#include "app/features/session/controller/session_event_writes.h"

#include "core/locator/service_locator.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace zavro {

SessionEventUseCases::SessionEventUseCases(std::shared_ptr<CreateSceneUseCase> createScene,
                                           std::shared_ptr<UpdateSceneTimeUseCase> updateSceneTime,
                                           std::shared_ptr<UpdateSceneNameUseCase> updateSceneName,
                                           std::shared_ptr<UpdateSceneTagsUseCase> updateSceneTags,
                                           std::shared_ptr<DeleteEventUseCase> deleteEvent)
    : m_createScene(std::move(createScene)), m_updateSceneTime(std::move(updateSceneTime)),
      m_updateSceneName(std::move(updateSceneName)), m_updateSceneTags(std::move(updateSceneTags)),
      m_deleteEvent(std::move(deleteEvent))
{
    // A missing write is a wiring fault, not a tap that fails later.
    const std::pair<bool, const char *> writes[] = {
        {bool(m_createScene), "createScene"},         {bool(m_updateSceneTime), "updateSceneTime"},
        {bool(m_updateSceneName), "updateSceneName"}, {bool(m_updateSceneTags), "updateSceneTags"},
        {bool(m_deleteEvent), "deleteEvent"},
    };
    // The flags were read from the members, because the parameters have already been moved from.
    // The first gap in table order is the one named; further gaps are not reported.
    for (const auto &[present, name] : writes) {
        if (!present)
            throw std::invalid_argument(std::string("SessionEventUseCases: no ") + name);
    }
}

std::shared_ptr<SessionEventUseCases> SessionEventUseCases::fromLocator(ServiceLocator &locator)
{
    // Separate statements fix the order of the lookups. As arguments of one call their order would
    // be unspecified, and so would the service named when two are missing.
    auto createScene = locator.get<CreateSceneUseCase>();
    auto updateSceneTime = locator.get<UpdateSceneTimeUseCase>();
    auto updateSceneName = locator.get<UpdateSceneNameUseCase>();
    auto updateSceneTags = locator.get<UpdateSceneTagsUseCase>();
    auto deleteEvent = locator.get<DeleteEventUseCase>();
    return std::make_shared<SessionEventUseCases>(
        std::move(createScene), std::move(updateSceneTime), std::move(updateSceneName),
        std::move(updateSceneTags), std::move(deleteEvent));
}

} // namespace zavro
