/*
 * Holds tag categories and tag definitions as two separate in-memory lists, each inside a subject
 * that replays its latest value. A write copies the current list, changes the copy and publishes
 * it whole; each watch is a filter over that one stream, so it runs again after every write.
 * Removal only marks an entry as deleted, which lets a watch choose whether to show it. The two
 * fakes share nothing, so a test that needs another user must set `userId` on both.
 */
#pragma once

#include "domain/features/tags/scene_tag_definition_repository.h"
#include "domain/features/tags/tag_category_repository.h"

#include "core/stream/stream.h"
#include "core/stream/stream_combinators.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zavro::test {

/// The tag categories of every team and user in memory, as the stored documents would hold them;
/// the watches follow every save. `userId` is whose private categories `watchPrivate` shows.
class FakeTagCategoryRepository final : public TagCategoryRepository
{
public:
    std::string userId = "user_1";
    BehaviorSubject<std::vector<SceneTagCategory>> all{std::vector<SceneTagCategory>{}};
    // Each saved value in call order, repeated saves of one id included; `remove` adds nothing
    // here.
    std::vector<SceneTagCategory> saves;

    QCoro::Task<Result<void>> save(SceneTagCategory category) override
    {
        // Copied before the moves below, which leave `category` empty-handed.
        saves.push_back(category);
        auto next = all.value();
        const auto it = std::find_if(next.begin(), next.end(),
                                     [&](const auto &c) { return c.id == category.id; });
        // A known id is replaced in place and a new one goes to the end: with [a, b] stored,
        // saving a again keeps [a, b], and saving c gives [a, b, c]. Saving a removed id with
        // `deleted` unset brings it back.
        if (it == next.end())
            next.push_back(std::move(category));
        else
            *it = std::move(category);
        all.add(std::move(next));
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(std::string id) override
    {
        auto next = all.value();
        for (auto &c : next)
            if (c.id == id)
                c.deleted = true;
        // Publishes even when no id matched, so watchers get an unchanged list and the call still
        // succeeds.
        all.add(std::move(next));
        co_return Result<void>{};
    }
    Stream<std::vector<SceneTagCategory>> watchByEntity(std::string entityId) override
    {
        // The id is captured by value because the filter outlives this call.
        return map(all.stream(), [entityId](const std::vector<SceneTagCategory> &categories) {
            std::vector<SceneTagCategory> out;
            for (const auto &c : categories)
                if (!c.deleted && c.scope == TagDefinitionScope::Entity && c.entityId == entityId)
                    out.push_back(c);
            return out;
        });
    }
    Stream<std::vector<SceneTagCategory>> watchPrivate() override
    {
        // Copies `userId` when the watch is made. Set it before calling; a stream already handed
        // out keeps filtering for the earlier user.
        return map(all.stream(), [user = userId](const std::vector<SceneTagCategory> &categories) {
            std::vector<SceneTagCategory> out;
            for (const auto &c : categories)
                if (!c.deleted && c.scope == TagDefinitionScope::Private && c.ownerId == user)
                    out.push_back(c);
            return out;
        });
    }
};

/// The tag definitions in memory, with the same watches as the stored documents.
class FakeSceneTagDefinitionRepository final : public SceneTagDefinitionRepository
{
public:
    std::string userId = "user_1";
    // Removing a category in the other fake leaves its definitions here untouched.
    BehaviorSubject<std::vector<SceneTagDefinition>> all{std::vector<SceneTagDefinition>{}};
    std::vector<SceneTagDefinition> saves;

    QCoro::Task<Result<void>> save(SceneTagDefinition definition) override
    {
        saves.push_back(definition);
        auto next = all.value();
        const auto it = std::find_if(next.begin(), next.end(),
                                     [&](const auto &d) { return d.id == definition.id; });
        if (it == next.end())
            next.push_back(std::move(definition));
        else
            *it = std::move(definition);
        all.add(std::move(next));
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(std::string id) override
    {
        auto next = all.value();
        for (auto &d : next)
            if (d.id == id)
                d.deleted = true;
        // The entry stays in the list, so a watch with `includeDeleted` still delivers it, now
        // marked.
        all.add(std::move(next));
        co_return Result<void>{};
    }
    Stream<std::vector<SceneTagDefinition>> watchByEntity(std::string entityId,
                                                          bool includeDeleted) override
    {
        // With three definitions of the team, one of them removed, this delivers three when
        // `includeDeleted` is true and two otherwise.
        return map(all.stream(), [entityId, includeDeleted](const auto &definitions) {
            std::vector<SceneTagDefinition> out;
            for (const auto &d : definitions)
                if ((includeDeleted || !d.deleted) && d.scope == TagDefinitionScope::Entity &&
                    d.entityId == entityId)
                    out.push_back(d);
            return out;
        });
    }
    Stream<std::vector<SceneTagDefinition>> watchPrivate(bool includeDeleted) override
    {
        return map(all.stream(), [user = userId, includeDeleted](const auto &definitions) {
            std::vector<SceneTagDefinition> out;
            for (const auto &d : definitions)
                if ((includeDeleted || !d.deleted) && d.scope == TagDefinitionScope::Private &&
                    d.ownerId == user)
                    out.push_back(d);
            return out;
        });
    }
    Stream<std::vector<SceneTagDefinition>> watchByCategoryId(std::string categoryId) override
    {
        // Looks at neither scope nor owner, so team and private definitions of one category arrive
        // together, in stored order; removed ones are always left out.
        return map(all.stream(), [categoryId](const auto &definitions) {
            std::vector<SceneTagDefinition> out;
            for (const auto &d : definitions)
                if (!d.deleted && d.categoryId == categoryId)
                    out.push_back(d);
            return out;
        });
    }
};

} // namespace zavro::test
