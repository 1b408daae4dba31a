/*
 * Drives ContainerStatsCubit by publishing into three subjects and reading its state back as one
 * line of text, and checks groupContainerStats and hexToColor with plain values. A test publishes
 * tag definitions and scenes, calls start() to build the cubit, then publishes again or advances
 * the manual timers. What is there when the cubit first loads is the baseline. A later rise is
 * measured against it and shown as a "+n" badge for 1500 ms, and the row order is held for that
 * time.
 */
#include "app/features/scene_container/controller/container_stats_cubit.h"

#include "app/shared/format/hex_color.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zavro {
namespace {

// The defaults give a countable tag in category "c1". Pass std::nullopt for a tag without a
// category, which differs from an id that no published category has.
SceneTagDefinition tag(const char *id, const char *label,
                       std::optional<std::string> category = "c1", bool counts = true)
{
    SceneTagDefinition d;
    d.id = id;
    d.label = label;
    d.categoryId = std::move(category);
    d.countsForStats = counts;
    return d;
}

// The tags are a set, so one scene can add at most 1 to the count of a tag.
ContainerScene scene(const char *id, std::set<std::string> tags)
{
    ContainerScene s;
    s.id = id;
    s.tags = std::move(tags);
    return s;
}

class ContainerStatsCubitTest : public ::testing::Test
{
protected:
    void start()
    {
        // Building the cubit here and not in SetUp lets a test choose what the subjects already
        // hold. A repeated call builds the new cubit first and then destroys the old one.
        cubit = std::make_unique<ContainerStatsCubit>(definitions.stream(), scenes.stream(),
                                                      categories.stream(), timers);
    }
    /// "label:count[+delta]" in shown order.
    std::string shown() const
    {
        const auto *loaded = std::get_if<LoadableLoaded<ContainerStatsView>>(&cubit->state());
        if (!loaded)
            return cubit->status() == ContainerStatsCubit::Status::Loading ? "loading" : "failed";
        std::string text;
        for (const auto &entry : loaded->data.entries) {
            text += (text.empty() ? "" : " ") + entry.label + ":" + std::to_string(entry.count);
            // Deltas are looked up by tag id, and a tag without a rise has no entry, so its text
            // ends at the count.
            if (const auto d = loaded->data.deltas.find(entry.tagId);
                d != loaded->data.deltas.end())
                text += "+" + std::to_string(d->second);
        }
        return text;
    }

    // Members are destroyed in reverse order, so the cubit goes before the subjects and timers it
    // was built on.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    BehaviorSubject<std::vector<SceneTagDefinition>> definitions;
    BehaviorSubject<std::vector<ContainerScene>> scenes;
    BehaviorSubject<std::vector<SceneTagCategory>> categories;
    std::unique_ptr<ContainerStatsCubit> cubit;
};

TEST_F(ContainerStatsCubitTest, WaitsForBothStreamsAndNeverHighlightsTheFirstCounts)
{
    start();
    EXPECT_EQ(shown(), "loading");
    // Scenes alone are not enough to count. Once the definitions arrive, t1 is in s1 and s2 and t2
    // only in s2, giving 2 and 1. The categories are never published here, so loading must not
    // wait for them.
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1", "t2"})});
    EXPECT_EQ(shown(), "loading");
    definitions.add({tag("t1", "Ecke"), tag("t2", "Konter")});
    EXPECT_EQ(shown(), "Ecke:2 Konter:1");
}

TEST_F(ContainerStatsCubitTest, TheListHoldsEachGroupsHeaderAndEveryTagsRow)
{
    SceneTagCategory attack;
    attack.id = "c1";
    attack.label = "Angriff";
    categories.add({attack});
    definitions.add({tag("t1", "Ecke"), tag("t2", "Konter"), tag("t3", "Frei", std::nullopt),
                     tag("t4", "Wurf", "gone")});
    // A header total adds up the counts of its rows, not the distinct scenes: s2 carries both t1
    // and t2, so "Angriff" shows 2 + 1 = 3 for two scenes.
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1", "t2"}), scene("s3", {"t3", "t4"})});
    start();
    // "[header total]" and "label:count", as the list shows them.
    std::string items;
    for (const auto &value : cubit->rows()->rows()) {
        const auto row = value.value<ContainerStatsRow>();
        items += (items.empty() ? "" : " ") +
                 (row.header ? "[" + row.label.toStdString() + " " +
                                   std::to_string(static_cast<int>(row.total)) + "]"
                             : row.label.toStdString() + ":" +
                                   std::to_string(static_cast<int>(row.count)));
    }
    EXPECT_EQ(items, "[Angriff 3] Ecke:2 Konter:1 [No category 1] Frei:1 [No category 1] Wurf:1")
        << "an unknown category is a group of its own";
}

TEST_F(ContainerStatsCubitTest, ARiseKeepsTheOrderFor1500MsThenSorts)
{
    definitions.add({tag("t1", "Ecke"), tag("t2", "Konter")});
    scenes.add(
        {scene("s1", {"t1"}), scene("s2", {"t1"}), scene("s3", {"t2"}), scene("s4", {"t2"})});
    start();
    EXPECT_EQ(shown(), "Ecke:2 Konter:2");
    // The fifth scene lifts Konter from 2 to 3. It now outranks Ecke but stays second until the
    // full 1500 ms have passed.
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"}), scene("s3", {"t2"}), scene("s4", {"t2"}),
                scene("s5", {"t2"})});
    EXPECT_EQ(shown(), "Ecke:2 Konter:3+1") << "the row keeps its place with its badge";
    timers->advance(1499ms);
    EXPECT_EQ(shown(), "Ecke:2 Konter:3+1");
    timers->advance(1ms);
    EXPECT_EQ(shown(), "Konter:3 Ecke:2");
}

TEST_F(ContainerStatsCubitTest, ALaterRiseRestartsTheHighlightAndShowsOnlyItsOwnRise)
{
    definitions.add({tag("t1", "Ecke")});
    scenes.add({scene("s1", {"t1"})});
    start();
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"})});
    timers->advance(1000ms);
    // The second rise is compared with the count of 2 just before it, so the badge reads +1 and
    // not +2 against the original 1. The highlight now ends at 2500 ms on the test's clock, not at
    // 1500.
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"}), scene("s3", {"t1"})});
    EXPECT_EQ(shown(), "Ecke:3+1");
    timers->advance(1000ms);
    EXPECT_EQ(shown(), "Ecke:3+1") << "1500 ms after the second rise, not the first";
    timers->advance(500ms);
    EXPECT_EQ(shown(), "Ecke:3");
}

TEST_F(ContainerStatsCubitTest, AFallSortsAtOnceAndEndsAPendingHighlight)
{
    definitions.add({tag("t1", "Ecke"), tag("t2", "Konter")});
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"}), scene("s3", {"t2"})});
    start();
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"}), scene("s3", {"t2"}), scene("s4", {"t2"}),
                scene("s5", {"t2"})});
    EXPECT_EQ(shown(), "Ecke:2 Konter:3+2");
    // Dropping s1 takes Ecke from 2 to 1 while Konter still has its badge. The fall clears the
    // badge and sorts at once, and no timer may be left to do it again later.
    scenes.add(
        {scene("s2", {"t1"}), scene("s3", {"t2"}), scene("s4", {"t2"}), scene("s5", {"t2"})});
    EXPECT_EQ(shown(), "Konter:3 Ecke:1");
    EXPECT_EQ(timers->activeTimers(), 0u);
}

TEST_F(ContainerStatsCubitTest, ATagThatBecomesCountableComesLastWithItsFullCount)
{
    definitions.add({tag("t1", "Ecke"), tag("t2", "Konter", "c1", false)});
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t2"}), scene("s3", {"t2"})});
    start();
    EXPECT_EQ(shown(), "Ecke:1");
    // Only the definitions change here. Konter had no row before, so its two existing scenes count
    // as a rise from 0 to 2, and the new row waits below Ecke although its count is higher.
    definitions.add({tag("t1", "Ecke"), tag("t2", "Konter")});
    EXPECT_EQ(shown(), "Ecke:1 Konter:2+2");
    timers->advance(1500ms);
    EXPECT_EQ(shown(), "Konter:2 Ecke:1");
}

TEST_F(ContainerStatsCubitTest, AStreamErrorFailsUntilTheNextData)
{
    definitions.add({tag("t1", "Ecke")});
    scenes.add({scene("s1", {"t1"})});
    start();
    scenes.addError(std::make_exception_ptr(Failure::network("weg")));
    EXPECT_EQ(shown(), "failed");
    EXPECT_EQ(cubit->emptyText().toStdString(), "Statistics could not be loaded.");
    // The baseline outlives the failed state: 2 is compared with the 1 from before the error.
    // Starting afresh would show "Ecke:2" without a badge.
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"})});
    EXPECT_EQ(shown(), "Ecke:2+1") << "the counts before the error still count";
}

TEST_F(ContainerStatsCubitTest, ClosingStopsAPendingHighlight)
{
    definitions.add({tag("t1", "Ecke")});
    scenes.add({scene("s1", {"t1"})});
    start();
    scenes.add({scene("s1", {"t1"}), scene("s2", {"t1"})});
    cubit->close();
    // 2000 ms is past the end of the highlight, so a timer still running would have removed the
    // "+1". The last state stays readable after close().
    timers->advance(2000ms);
    EXPECT_EQ(shown(), "Ecke:2+1");
    EXPECT_FALSE(scenes.hasListener());
}

TEST_F(ContainerStatsCubitTest, TellsWhyTheListIsEmptyAndCountsTheExcludedTags)
{
    struct Case
    {
        std::vector<SceneTagDefinition> definitions;
        std::vector<ContainerScene> scenes;
        const char *emptyText;
        const char *footnote;
    };
    const Case cases[] = {
        {{}, {}, "No tag has been used in this session yet.", ""},
        {{tag("t1", "Ecke"), tag("t2", "Foul", "c1", false)},
         {},
         "No tags enabled for statistics. You can turn them on in tag management.",
         ""},
        {{tag("t1", "Ecke"), tag("t2", "Foul", "c1", false)},
         {scene("s1", {"t1"})},
         "",
         "1 more tag(s) not marked as countable."},
    };
    // Each case publishes before start(), so the new cubit meets its data as a first load. In the
    // second case the footnote stays empty although Foul is excluded, because there are no rows to
    // add it to.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.emptyText);
        definitions.add(c.definitions);
        scenes.add(c.scenes);
        start();
        EXPECT_EQ(cubit->emptyText().toStdString(), c.emptyText);
        EXPECT_EQ(cubit->footnote().toStdString(), c.footnote);
    }
}

TEST(GroupContainerStats, GroupsByCategoryIdInTheOrderOfTheirFirstRow)
{
    SceneTagCategory attack;
    attack.id = "c1";
    attack.label = "Angriff";
    const std::vector<TagStatEntry> entries = {{"t1", "Konter", 5, "c1"},
                                               {"t2", "Foul", 4, std::nullopt},
                                               {"t3", "Ecke", 3, "c1"},
                                               {"t4", "Abseits", 2, "gone"},
                                               {"t5", "Gelb", 1, std::nullopt}};
    // Groups follow their first row: c1 (5 + 3 = 8), then the rows without a category (4 + 1 = 5),
    // then "gone". Ecke joins the c1 group although Foul stands between it and Konter.
    const auto groups = groupContainerStats(entries, {{"c1", attack}});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].category->label, "Angriff");
    EXPECT_EQ(groups[0].total, 8);
    EXPECT_EQ(groups[1].category, std::nullopt);
    EXPECT_EQ(groups[1].entries.size(), 2u);
    EXPECT_EQ(groups[1].total, 5);
    EXPECT_EQ(groups[2].category, std::nullopt) << "an unknown category is a group of its own";
    EXPECT_EQ(groups[2].entries.front().tagId, "t4");
}

TEST(HexToColor, ReadsStoredColoursAndFallsBackToGrey)
{
    struct Case
    {
        const char *text;
        // QRgb is laid out as 0xAARRGGBB. Six digits get an opaque alpha, while eight digits bring
        // their own in front, so "80112233" has alpha 0x80. In "ab#c" the inner # is dropped and
        // FF goes before the three digits left, which reads as 0x000FFABC with alpha 0.
        QRgb argb;
    };
    const Case cases[] = {
        {"#0ea5e9", 0xFF0EA5E9},  {"0ea5e9", 0xFF0EA5E9}, {"#AABBCC", 0xFFAABBCC},
        {"80112233", 0x80112233}, {"ab#c", 0x000FFABC},   {"rot", 0xFF9E9E9E},
        {"", 0xFF9E9E9E},         {"#12 34", 0xFF9E9E9E},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hexToColor(c.text).rgba(), c.argb);
    }
}

} // namespace
} // namespace zavro
