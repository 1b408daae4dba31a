#pragma once

#include "core/stream/stream.h"
#include "domain/features/entities/watch_entities_use_case.h"

#include <string>
#include <vector>

namespace zavro::test {

/// The entity list a test publishes; replayed to every new listener.
class FakeEntities : public WatchEntitiesUseCase
{
public:
    BehaviorSubject<Result<std::vector<Entity>>> lists;
    Stream<Result<std::vector<Entity>>> call() override { return lists.stream(); }
    void publish(std::vector<std::string> ids)
    {
        std::vector<Entity> entities;
        for (auto &id : ids)
            entities.push_back(Entity{std::move(id)});
        lists.add(std::move(entities));
    }
};

} // namespace zavro::test
