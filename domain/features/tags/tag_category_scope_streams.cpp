/*
 * Builds the live category list of one team by joining two repository streams, with the private
 * stream alone for an empty id.
 */
#include "domain/features/tags/tag_category_scope_streams.h"

#include "domain/features/tags/tag_category_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

Stream<std::vector<SceneTagCategory>>
TagCategoryScopeStreams::watchForEntity(TagCategoryRepository &repository,
                                        const std::string &entityId)
{
    if (entityId.empty())
        return repository.watchPrivate();
    return combineLatest(
        repository.watchByEntity(entityId), repository.watchPrivate(),
        [](const std::vector<SceneTagCategory> &team, const std::vector<SceneTagCategory> &own) {
            // The joined list is not sorted as a whole; a private category follows the team's even
            // with a lower sort order.
            auto all = team;
            all.insert(all.end(), own.begin(), own.end());
            return all;
        });
}

} // namespace zavro
