/*
 * Compares the scene container's menu tree and rail buttons with expected values, mostly as short
 * strings, so a failing row shows the whole result at once. Capabilities go through
 * containerMainMenu and come out as nested text by way of describe. Rail inputs start from
 * readySession, take one row's change, pass through containerRailEntries and are then flattened by
 * keysOf or checked field by field. The last test gives railPressTarget a button id and the ids
 * that are open. The tests share no state, and the tables build their inputs anew for each row.
 */
#include "app/features/scene_container/view/menu/container_main_menu.h"

#include "app/shared/side_bars/side_bar_menu_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zavro {
namespace {

/// "id min/max[/initial] B|A" per item, children in brackets.
std::string describe(const SideBarMenuItem &item)
{
    std::ostringstream out;
    out << item.id() << ' ' << item.minimumWidth() << '/' << item.maximumWidth();
    // Only items with an initial width get a third number, so "200/500/300" has one and "200/500"
    // has none.
    if (item.initialWidth())
        out << '/' << *item.initialWidth();
    out << (item.alignment() == SideBarMenuAlignment::Before ? " B" : " A");
    // Children are described by a recursive call, so the brackets nest as deep as the tree, and a
    // leaf ends after its alignment letter. Children keep their order, so a swapped pair fails the
    // comparison.
    if (!item.children().empty()) {
        out << " [";
        for (std::size_t i = 0; i < item.children().size(); ++i)
            out << (i ? ", " : "") << describe(*item.children()[i]);
        out << ']';
    }
    return out.str();
}

TEST(ContainerMainMenu, BuildsTheRailTreeTheCapabilitiesAllow)
{
    struct Case
    {
        const char *name;
        ContainerCapabilitiesChange change;
        const char *tree;
    };
    // Media appears only in the row without several video sources. The rows that can create scenes
    // or tag live give the scene item its two children and also bring voice; in the other two,
    // scene stays a leaf. Presentation and share stand in all four trees, because the rights that
    // hide their rail buttons are not an input here.
    const Case cases[] = {
        {"creating scenes, one video source, no statistics, no downloads",
         {.canCreateScene = true},
         "container_main_menu 50/50 A [scene 200/500 B [scene_filter 200/500/300 A, "
         "event_editing 200/500/300 A], media 250/500/250 A, presentation 250/420 B, "
         "share 250/500 B, voice 280/500 B]"},
        {"nothing editable and several video sources",
         {.hasMultipleVideoSources = true},
         "container_main_menu 50/50 A [scene 200/500 B, presentation 250/420 B, "
         "share 250/500 B]"},
        {"live tagging alone makes the scene menu editable",
         {.canTagLive = true, .hasMultipleVideoSources = true},
         "container_main_menu 50/50 A [scene 200/500 B [scene_filter 200/500/300 A, "
         "event_editing 200/500/300 A], presentation 250/420 B, share 250/500 B, "
         "voice 280/500 B]"},
        {"statistics and downloads in their places",
         {.hasMultipleVideoSources = true, .canDownload = true, .showsStats = true},
         "container_main_menu 50/50 A [scene 200/500 B, stats 250/420 B, "
         "presentation 250/420 B, download 250/500 B, share 250/500 B]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row's change is laid over default capabilities, so a row names just the flags it
        // turns on.
        const auto root = containerMainMenu(ContainerCapabilities{}.copyWith(c.change));
        EXPECT_EQ(describe(*root), c.tree);
    }
}

// Joins the ids in rail order and appends the state marks in a fixed order, so an open scene panel
// reads "scene(selected)". An empty rail gives an empty string. Icon, label, key and bar are left
// out; the later tests check those directly.
std::string keysOf(const std::vector<ContainerRailEntry> &entries)
{
    std::string keys;
    for (const auto &entry : entries) {
        // The separator is added before an id and only once something is there, so no leading or
        // trailing space can upset the exact comparison.
        keys += keys.empty() ? "" : " ";
        keys += entry.id;
        if (!entry.enabled)
            keys += "(disabled)";
        if (entry.selected)
            keys += "(selected)";
        if (entry.dot)
            keys += "(dot)";
        if (entry.holdToTalk)
            keys += "(talk)";
    }
    return keys;
}

// Baseline in which the rules for the eight usual buttons hold, so a row can switch off one
// condition and show which button goes. The tactics inputs keep their defaults, which give no
// tactics button; the tactics table sets them itself.
ContainerRailInputs readySession()
{
    ContainerRailInputs in;
    in.ready = true;
    in.isSession = true;
    in.capabilities = ContainerCapabilities::forSession();
    in.statsFeature = true;
    in.presentationFeature = true;
    in.presentationServiceRegistered = true;
    in.mayShare = true;
    in.mayRelease = true;
    in.liveTagging = {.pageExists = true, .mayTagLive = true, .scheduleLive = true};
    // Without a recorder id the voice button goes, even with the feature and the right in place.
    // No channel is joined, so the baseline button carries neither a dot nor a talk mark.
    in.voice = {.featureAvailable = true, .recorderId = "box1", .mayJoin = true};
    return in;
}

TEST(ContainerRailEntries, ShowEachButtonOnlyWhenItsRulesHold)
{
    struct Case
    {
        const char *name;
        std::function<void(ContainerRailInputs &)> change;
        const char *entries;
    };
    // Live tagging follows two kinds of rule: a missing page or a schedule that is not live leaves
    // the button disabled in its place, while a missing right removes it. A player-only account
    // keeps it. Before the container is ready, buttons whose rights hold are still held back,
    // apart from scene and presentation.
    const Case cases[] = {
        {"a coach in a live session sees every button", [](auto &) {},
         "scene live_tagging media stats presentation download share voice"},
        {"a player-only account loses the scenes, statistics and presentation buttons",
         [](auto &in) { in.playerOnly = true; }, "live_tagging media download share voice"},
        {"not ready: only the scene list and the presentation", [](auto &in) { in.ready = false; },
         "scene presentation"},
        {"several video sources: no media button",
         [](auto &in) { in.capabilities.hasMultipleVideoSources = true; },
         "scene live_tagging stats presentation download share voice"},
        {"no session page yet: the live tagging button is there but disabled",
         [](auto &in) { in.liveTagging.pageExists = false; },
         "scene live_tagging(disabled) media stats presentation download share voice"},
        {"a user who may not tag live does not see the live tagging button",
         [](auto &in) { in.liveTagging.mayTagLive = false; },
         "scene media stats presentation download share voice"},
        {"a schedule that is not live leaves live tagging disabled",
         [](auto &in) { in.liveTagging.scheduleLive = false; },
         "scene live_tagging(disabled) media stats presentation download share voice"},
        {"the features switched off hide their buttons",
         [](auto &in) {
             // The rights and capabilities of the baseline stay on, so a feature switched off
             // hides its button whatever the user may do.
             in.statsFeature = false;
             in.presentationFeature = false;
             in.voice.featureAvailable = false;
         },
         "scene live_tagging media download share"},
        {"no presentation service, no presentation button",
         [](auto &in) { in.presentationServiceRegistered = false; },
         "scene live_tagging media stats download share voice"},
        {"neither share nor release: no share button",
         [](auto &in) { in.mayShare = in.mayRelease = false; },
         "scene live_tagging media stats presentation download voice"},
        {"no connected box: no voice button", [](auto &in) { in.voice.recorderId.reset(); },
         "scene live_tagging media stats presentation download share"},
        {"a collection has no voice button",
         [](auto &in) {
             // Clearing isSession alone would still leave live tagging, media and statistics, as
             // the tactics table shows. Here the live tagging inputs and the capabilities change
             // too, and the several video sources keep media away.
             in.isSession = false;
             in.liveTagging = {};
             in.capabilities =
                 ContainerCapabilities::readOnly().copyWith({.hasMultipleVideoSources = true});
         },
         "scene presentation share"},
        {"open panels are selected, a live recording marks the media button",
         [](auto &in) {
             // The ids run from the root down to the filter panel. The root and scene_filter have
             // no rail button, so the only selected mark lands on scene. The dot on media comes
             // from boxRecordsLive, not from an open panel.
             in.openIds = {"container_main_menu", "scene", "scene_filter"};
             in.boxRecordsLive = true;
         },
         "scene(selected) live_tagging media(dot) stats presentation download share voice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // change edits its argument in place, so a shared baseline would carry one row's edits
        // into the next.
        auto in = readySession();
        c.change(in);
        EXPECT_EQ(keysOf(containerRailEntries(in)), c.entries);
    }
}

TEST(ContainerRailEntries, TheTacticsButtonNeedsBoardsOrDefaultsTheRightAndASession)
{
    struct Case
    {
        const char *name;
        std::function<void(TacticsRailInputs &, ContainerRailInputs &)> change;
        const char *entries;
    };
    // Losing the boards, the right or the feature costs just the tactics button. Leaving the
    // session also takes download and voice. Without canTagLive both live_tagging and tactics go,
    // although the tactics inputs themselves still hold.
    const Case cases[] = {
        {"between statistics and presentation", [](auto &, auto &) {},
         "scene live_tagging media stats tactics presentation download share voice"},
        {"selected in tactics mode", [](auto &t, auto &) { t.selected = true; },
         "scene live_tagging media stats tactics(selected) presentation download share voice"},
        {"no boards and no defaults", [](auto &t, auto &) { t.hasBoardsOrDefaults = false; },
         "scene live_tagging media stats presentation download share voice"},
        {"no right to see boards", [](auto &t, auto &) { t.mayView = false; },
         "scene live_tagging media stats presentation download share voice"},
        {"feature switched off", [](auto &t, auto &) { t.featureAvailable = false; },
         "scene live_tagging media stats presentation download share voice"},
        {"not a session", [](auto &, auto &in) { in.isSession = false; },
         "scene live_tagging media stats presentation share"},
        {"no live tagging", [](auto &, auto &in) { in.capabilities.canTagLive = false; },
         "scene media stats presentation download share voice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto in = readySession();
        // The values are positional and so depend on the field order of TacticsRailInputs: the
        // conditions hold and nothing is selected, as the first row expects.
        in.tactics = {true, true, true, false};
        // The first argument refers to a member of the second, so both reach the same input that
        // is passed on below.
        c.change(in.tactics, in);
        EXPECT_EQ(keysOf(containerRailEntries(in)), c.entries);
    }
}

TEST(ContainerRailEntries, VoiceButtonFollowsTheJoinedChannel)
{
    struct Case
    {
        const char *name;
        VoiceRailInputs voice;
        unsigned icon;
        bool dot;
        bool talk;
    };
    const unsigned outlined = 0xF036E;
    const unsigned filled = 0xF036C;
    // The icon follows talking alone, so it stays filled while the channel reconnects. The dot
    // needs a connection, and holdToTalk needs both a connection and pttEnabled: reconnecting
    // while holding therefore gives filled, false, false.
    const Case cases[] = {
        {"no channel", {}, outlined, false, false},
        {"connected, idle",
         {.joined = true, .connected = true, .pttEnabled = true},
         outlined,
         true,
         true},
        {"connected, holding",
         {.joined = true, .connected = true, .pttEnabled = true, .talking = true},
         filled,
         true,
         true},
        {"connected, push to talk disabled",
         {.joined = true, .connected = true},
         outlined,
         true,
         false},
        {"reconnecting while holding",
         {.joined = true, .pttEnabled = true, .talking = true},
         filled,
         false,
         false},
        {"joining, idle", {.joined = true, .pttEnabled = true}, outlined, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto in = readySession();
        auto voice = c.voice;
        // These three fields decide whether the button exists at all. Setting them here lets the
        // rows describe just the state of the channel.
        voice.featureAvailable = true;
        voice.recorderId = "box1";
        voice.mayJoin = true;
        in.voice = voice;
        const auto entries = containerRailEntries(in);
        // Voice closes the rail, so back() finds it. The assertion stops the row before the checks
        // below could read another button.
        ASSERT_EQ(entries.back().id, "voice");
        EXPECT_EQ(entries.back().key, "scene_container.menu.voice_button");
        EXPECT_EQ(entries.back().icon, c.icon);
        EXPECT_EQ(entries.back().dot, c.dot);
        EXPECT_EQ(entries.back().holdToTalk, c.talk);
    }
}

TEST(ContainerRailEntries, PresentingSwitchesTheIconAndLabel)
{
    auto in = readySession();
    // A missing button comes back as a default entry, so its absence shows as a wrong label
    // instead of ending the search in an invalid access.
    const auto find = [](const std::vector<ContainerRailEntry> &entries) {
        for (const auto &entry : entries)
            if (entry.id == "presentation")
                return entry;
        return ContainerRailEntry{};
    };
    EXPECT_EQ(find(containerRailEntries(in)).label, "Present");
    in.presenting = true;
    EXPECT_EQ(find(containerRailEntries(in)).label, "Presentation");
    EXPECT_NE(find(containerRailEntries(in)).icon, 0u);
}

TEST(ContainerRailEntries, TheDownloadBarFollowsTheSessionsLatestRecord)
{
    // Builds a record with one medium of 80 minutes, so the expected fill is the downloaded
    // minutes divided by 80.
    const auto record = [](DownloadStatus status, bool sourceUnavailable,
                           std::chrono::milliseconds downloaded) {
        SessionDownloadProgress progress;
        progress.status = status;
        progress.sourceUnavailable = sourceUnavailable;
        progress.media = {{"m", std::chrono::minutes{80}, downloaded, 1}};
        return progress;
    };
    using std::chrono::minutes;
    struct Case
    {
        const char *name;
        std::optional<SessionDownloadProgress> progress;
        std::uint32_t color;
        double fill;
    };
    // 20 of 80 minutes fill 0.25, while 90 of 80 would be 1.125 and is capped at 1.0. An
    // unavailable source overrides the Downloading status. Paused and failed records also show
    // grey and empty, even though 20 minutes are already there.
    const Case cases[] = {
        {"no record yet", std::nullopt, 0xFF9E9E9E, 0.0},
        {"downloading a quarter", record(DownloadStatus::Downloading, false, minutes{20}),
         0xFFFFC107, 0.25},
        {"downloading from an unavailable source",
         record(DownloadStatus::Downloading, true, minutes{20}), 0xFF9E9E9E, 0.0},
        {"more downloaded than the total", record(DownloadStatus::Downloading, false, minutes{90}),
         0xFFFFC107, 1.0},
        {"completed", record(DownloadStatus::Completed, false, minutes{80}), 0xFF4CAF50, 1.0},
        {"paused", record(DownloadStatus::Paused, false, minutes{20}), 0xFF9E9E9E, 0.0},
        {"failed", record(DownloadStatus::Failed, false, minutes{20}), 0xFF9E9E9E, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto in = readySession();
        in.capabilities.canDownload = true;
        in.downloadProgress = c.progress;
        const auto entries = containerRailEntries(in);
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [](const auto &e) { return e.id == "download"; });
        ASSERT_NE(it, entries.end());
        // The bar is expected even without a record; only its colour and fill tell the states
        // apart.
        EXPECT_TRUE(it->bar);
        EXPECT_EQ(it->barColor, c.color);
        EXPECT_DOUBLE_EQ(it->barFill, c.fill);
    }
    // Only a session can be downloaded.
    auto collection = readySession();
    // The capability stays on, so isSession alone has to remove the button.
    collection.capabilities.canDownload = true;
    collection.isSession = false;
    for (const auto &entry : containerRailEntries(collection))
        EXPECT_NE(entry.id, "download");
}

TEST(ContainerRailEntries, ASecondPressClosesThePanel)
{
    // The result is the id to open next. With only the root open, the pressed panel is the target;
    // if the panel is already open, the root is, which closes it.
    EXPECT_EQ(railPressTarget("stats", {"container_main_menu"}), "stats");
    EXPECT_EQ(railPressTarget("stats", {"container_main_menu", "stats"}), "container_main_menu");
    // The scene button also closes the scene menu while its filter panel is open.
    EXPECT_EQ(railPressTarget("scene", {"container_main_menu", "scene", "scene_filter"}),
              "container_main_menu");
}

} // namespace
} // namespace zavro
