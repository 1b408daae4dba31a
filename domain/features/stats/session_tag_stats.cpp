/*
 * Computes how many scenes carry each tag and renders the results as text. The computation first
 * indexes the definitions that count, then walks the scenes against that index, and finally builds
 * and sorts the rows.
 */
#include "domain/features/stats/session_tag_stats.h"

#include "domain/models/value_text.h"

#include "crdt/text/utf16_order.h"

#include <algorithm>
#include <map>

namespace zavro {

std::string TagStatEntry::toString() const
{
    return ValueText("TagStatEntry")
        .field("tagId", tagId)
        .field("label", label)
        .field("count", valueText(count))
        .field("categoryId", valueText(categoryId))
        .str();
}

std::string SessionTagStats::toString() const
{
    std::string rows = "[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows += (i > 0 ? ", " : "") + entries[i].toString();
    rows += "]";
    return ValueText("SessionTagStats")
        .field("entries", rows)
        .field("excludedTagCount", valueText(excludedTagCount))
        .str();
}

SessionTagStats computeSessionTagStats(const std::vector<SceneTagDefinition> &definitions,
                                       const std::vector<ContainerScene> &scenes)
{
    SessionTagStats stats;
    // Points into `definitions` instead of copying; the pointers stay valid because the caller's
    // vector is unchanged during the call.
    std::map<std::string, const SceneTagDefinition *> counted;
    for (const auto &definition : definitions) {
        if (definition.deleted)
            continue;
        if (definition.countsForStats)
            counted[definition.id] = &definition; // a later one with the same id replaces it
        else
            ++stats.excludedTagCount;
    }

    std::map<std::string, std::int64_t> counts;
    std::vector<std::string> firstCounted;
    for (const auto &scene : scenes) {
        if (scene.isDeleted)
            continue;
        for (const auto &tagId : scene.tags) { // a set: each id at most once per scene
            if (!counted.contains(tagId))
                continue;
            // `operator[]` starts a new tag at 0, so the old value is 0 exactly once and each tag
            // enters `firstCounted` a single time.
            if (counts[tagId]++ == 0)
                firstCounted.push_back(tagId);
        }
    }

    for (const auto &tagId : firstCounted) {
        // `at` finds an entry because only ids present in `counted` reach `firstCounted`.
        const auto *definition = counted.at(tagId);
        stats.entries.push_back(
            TagStatEntry{tagId, definition->label, counts.at(tagId), definition->categoryId});
    }
    // Counts 3, 5, 3 with labels "b", "c", "a" come out as c, a, b. Rows equal in both count and
    // label keep the order in which their tags were first met.
    std::stable_sort(stats.entries.begin(), stats.entries.end(),
                     [](const TagStatEntry &a, const TagStatEntry &b) {
                         if (a.count != b.count)
                             return a.count > b.count;
                         return lessUtf16(a.label, b.label);
                     });
    return stats;
}

} // namespace zavro
