#pragma once

#include "domain/features/entities/watch_entity_scene_containers_use_case.h"

#include <map>
#include <memory>
#include <string>

namespace zavro::test {

/// Each entity's container list is a replayed subject the test drives with `publish`; an entity
/// nothing was published for starts with an empty list. Records which entities were asked for.
class FakeWatchEntitySceneContainersUseCase final : public WatchEntitySceneContainersUseCase
{
public:
    using Containers = Result<std::vector<EntitySceneContainer>>;

    Stream<Containers> call(std::string entityId) override
    {
        ++calls[entityId];
        return subject(entityId).stream();
    }
    void publish(const std::string &entityId, Containers containers)
    {
        subject(entityId).add(std::move(containers));
    }

    std::map<std::string, int> calls;

private:
    BehaviorSubject<Containers> &subject(const std::string &entityId)
    {
        auto &slot = m_subjects[entityId];
        if (!slot)
            slot = std::make_unique<BehaviorSubject<Containers>>(
                Containers(std::vector<EntitySceneContainer>{}));
        return *slot;
    }

    std::map<std::string, std::unique_ptr<BehaviorSubject<Containers>>> m_subjects;
};

} // namespace zavro::test
