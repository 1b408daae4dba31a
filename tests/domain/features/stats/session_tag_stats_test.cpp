/*
 * Checks how tags on a session's scenes are counted into rows, and how many definitions are
 * reported as excluded from the statistics. Small builders make definitions, scenes and expected
 * rows, and each test compares the computed result with rows written by hand. Rows depend on
 * scenes and definitions together, whereas the excluded number depends on the definitions alone.
 */
#include "domain/features/stats/session_tag_stats.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

SceneTagDefinition statsDefinition(std::string id, std::string label, bool counts = true,
                                   bool deleted = false)
{
    SceneTagDefinition d;
    d.id = std::move(id);
    d.label = std::move(label);
    // Derived from the id here and in row() alike, so an entry with another definition's category
    // fails the comparison.
    d.categoryId = "cat-" + d.id;
    d.countsForStats = counts;
    d.deleted = deleted;
    return d;
}

ContainerScene statsScene(std::set<std::string> tags, bool deleted = false)
{
    ContainerScene s;
    // The id is the same for all scenes, so counts above 1 show that list elements are counted,
    // not distinct ids.
    s.id = "scene";
    s.videoSource = InSessionVideoSource{"session_1", "v1"};
    s.tags = std::move(tags);
    s.isDeleted = deleted;
    return s;
}

TagStatEntry row(std::string id, std::string label, std::int64_t count)
{
    // The id is copied, not moved, because the category is built from it afterwards.
    return TagStatEntry{id, std::move(label), count, "cat-" + id};
}

TEST(SessionTagStats, CountsUndeletedScenesPerCountingLiveDefinition)
{
    const std::vector<SceneTagDefinition> definitions = {
        statsDefinition("a", "Angriff"),
        statsDefinition("b", "Block"),
        statsDefinition("gone", "Gelöscht", true, true),
        statsDefinition("quiet", "Intern", false),     // excluded, used
        statsDefinition("unused", "Ungenutzt", false), // excluded, unused
        statsDefinition("dead", "Tot", false, true),   // deleted: not excluded either
        statsDefinition("never", "Nie"),               // counts, no scene carries it
    };
    const std::vector<ContainerScene> scenes = {
        statsScene({"a", "b"}),
        statsScene({"a", "gone", "quiet", "undefined"}),
        statsScene({"a", "b"}, true), // deleted scene
        statsScene({"gone"}),
    };
    // "a" counts in the first two scenes and "b" in the first, as the third scene is deleted.
    // "gone", "undefined" and "never" give no row, not even one with zero. The excluded number is
    // 2: "quiet" and "unused".
    const auto stats = computeSessionTagStats(definitions, scenes);
    EXPECT_EQ(stats, (SessionTagStats{{row("a", "Angriff", 2), row("b", "Block", 1)}, 2}))
        << stats.toString();
}

TEST(SessionTagStats, WithoutScenesHasNoRowsButStillCountsExcludedDefinitions)
{
    const auto stats =
        computeSessionTagStats({statsDefinition("a", "A"), statsDefinition("q", "Q", false)}, {});
    EXPECT_EQ(stats, (SessionTagStats{{}, 1}));
}

TEST(SessionTagStats, OrdersByCountThenLabelInUtf16Order)
{
    // Listed out of order so that input order cannot pass for sorting. At a count of 2, "Zone"
    // precedes "angle" because 'Z' is 0x5A and 'a' is 0x61; sorting by id would put "angle" first.
    const std::vector<SceneTagDefinition> definitions = {
        statsDefinition("b", "b"), statsDefinition("x", "x"), statsDefinition("a", "a"),
        statsDefinition("angle", "angle"), statsDefinition("zone", "Zone")};
    std::vector<ContainerScene> scenes;
    for (int i = 0; i < 5; ++i)
        scenes.push_back(statsScene({"x"}));
    for (int i = 0; i < 3; ++i)
        scenes.push_back(statsScene({"b", "a"}));
    for (int i = 0; i < 2; ++i)
        scenes.push_back(statsScene({"angle", "zone"}));
    const auto stats = computeSessionTagStats(definitions, scenes);
    EXPECT_EQ(stats.entries,
              (std::vector<TagStatEntry>{row("x", "x", 5), row("a", "a", 3), row("b", "b", 3),
                                         row("zone", "Zone", 2), row("angle", "angle", 2)}));
}

TEST(SessionTagStats, ALaterDefinitionWithTheSameIdGivesTheLabel)
{
    // Both definitions share one id and must yield a single row, not one per label.
    auto renamed = statsDefinition("a", "Neu");
    const auto stats =
        computeSessionTagStats({statsDefinition("a", "Alt"), renamed}, {statsScene({"a"})});
    EXPECT_EQ(stats.entries, (std::vector<TagStatEntry>{row("a", "Neu", 1)}));
}

} // namespace
