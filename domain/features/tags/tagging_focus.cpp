/*
 * Narrows tags to a set of category uuids and keeps that set in one form, where empty stands for
 * every category. Toggling first expands the empty set to the full one, changes one uuid, and
 * folds a full result back to empty.
 */
#include "domain/features/tags/tagging_focus.h"

#include "domain/models/tag/tag.h"

#include <algorithm>
#include <iterator>

namespace zavro {

std::vector<Tag> applyTaggingFocus(const std::vector<Tag> &tags, const std::set<std::string> &focus)
{
    if (focus.empty())
        return tags;
    std::vector<Tag> offered;
    std::copy_if(tags.begin(), tags.end(), std::back_inserter(offered),
                 [&](const Tag &tag) { return focus.contains(tag.category.uuid); });
    return offered;
}

std::set<std::string> normalizeFocus(const std::set<std::string> &focus,
                                     const std::set<std::string> &allCategoryUuids)
{
    std::set<std::string> existing;
    // Both sets are sorted by the same order, as set_intersection requires.
    std::set_intersection(focus.begin(), focus.end(), allCategoryUuids.begin(),
                          allCategoryUuids.end(), std::inserter(existing, existing.end()));
    // The intersection is a subset of all categories, so equal sizes mean equal sets.
    if (existing.size() == allCategoryUuids.size())
        return {};
    return existing;
}

std::set<std::string> allCategoryUuids(const std::vector<Tag> &tags)
{
    std::set<std::string> uuids;
    for (const auto &tag : tags)
        uuids.insert(tag.category.uuid);
    return uuids;
}

std::set<std::string> activeCategoryUuids(const std::set<std::string> &focus,
                                          const std::set<std::string> &allCategoryUuids)
{
    return focus.empty() ? allCategoryUuids : focus;
}

std::optional<std::set<std::string>> toggledFocus(const std::set<std::string> &focus,
                                                  const std::set<std::string> &allCategoryUuids,
                                                  const std::string &categoryUuid)
{
    auto active = activeCategoryUuids(focus, allCategoryUuids);
    // erase returns 0 when the uuid was not active, and the toggle then adds it. With categories a
    // and b and no focus, toggling a leaves b.
    if (!active.erase(categoryUuid))
        active.insert(categoryUuid);
    if (active.empty())
        return std::nullopt;
    // Tests for containment, not equality, since the focus may still hold uuids outside
    // allCategoryUuids.
    if (std::includes(active.begin(), active.end(), allCategoryUuids.begin(),
                      allCategoryUuids.end()))
        return std::set<std::string>{};
    return active;
}

} // namespace zavro
