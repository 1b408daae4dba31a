/*
 * Describes the workspace page's menu in two independent forms: the tree of panels with their
 * width limits, and the entries of the icon rail. The tree depends on capabilities alone, while
 * the rail also weighs readiness, roles, features and live status, so a panel may exist in the
 * tree with no entry to open it. Both use the same ids, and railPressTarget turns a press on an
 * entry into the id to open. Live tagging and tactics have rail entries but no panel in this tree.
 */
#include "app/features/scene_container/view/menu/container_main_menu.h"

#include "app/features/scene_container/download/download_rail_bar.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/side_bars/side_bar_menu_item.h"

#include <QtGlobal>

namespace zavro {

namespace {

namespace ids = container_menu_ids;
using keys = SceneContainerViewKeys;

// Code points of the icon font.
constexpr unsigned iconBookmarks = 0xF0E16;
constexpr unsigned iconTagOutline = 0xF04FC;
constexpr unsigned iconVideo = 0xF0567;
constexpr unsigned iconLeaderboard = 0xF0128;
constexpr unsigned iconPresentToScreen = 0xF1483;
constexpr unsigned iconStopSharing = 0xF0D90;
constexpr unsigned iconDownload = 0xF0B7D;
constexpr unsigned iconShare = 0xF0497;
constexpr unsigned iconMicrophone = 0xF036C;
constexpr unsigned iconMicrophoneOutline = 0xF036E;

// Makes a panel without children. Widths are given as minimum, maximum and an optional initial
// width, and a panel opens on the Before side unless told otherwise.
std::shared_ptr<SideBarMenuItem>
panel(const char *id, double minimum, double maximum, std::optional<double> initial = std::nullopt,
      SideBarMenuAlignment alignment = SideBarMenuAlignment::Before)
{
    return SideBarMenuItem::make(id, minimum, maximum,
                                 {.initialWidth = initial, .alignment = alignment});
}

} // namespace

std::shared_ptr<SideBarMenuItem> containerMainMenu(const ContainerCapabilities &capabilities)
{
    std::vector<std::shared_ptr<SideBarMenuItem>> children;
    // Only an editable container nests the filter and event editing panels under the scenes panel;
    // otherwise the scenes panel has the same limits but no children.
    if (capabilities.isEditable()) {
        std::vector<std::shared_ptr<SideBarMenuItem>> sceneChildren;
        sceneChildren.push_back(
            panel(ids::sceneFilter, 200, 500, 300, SideBarMenuAlignment::After));
        sceneChildren.push_back(
            panel(ids::eventEditing, 200, 500, 300, SideBarMenuAlignment::After));
        children.push_back(SideBarMenuItem::make(
            ids::scene, 200, 500,
            {.children = std::move(sceneChildren), .alignment = SideBarMenuAlignment::Before}));
    } else {
        children.push_back(panel(ids::scene, 200, 500));
    }
    // The rail tests the same capability for its media entry, so the two conditions have to change
    // together.
    if (!capabilities.hasMultipleVideoSources)
        children.push_back(panel(ids::media, 250, 500, 250, SideBarMenuAlignment::After));
    if (capabilities.showsStats)
        children.push_back(panel(ids::stats, 250, 420));
    children.push_back(panel(ids::presentation, 250, 420));
    if (capabilities.canDownload)
        children.push_back(panel(ids::download, 250, 500));
    children.push_back(panel(ids::share, 250, 500));
    if (capabilities.isEditable())
        children.push_back(panel(ids::voice, 280, 500));
    // Equal minimum and maximum fix the root at a width of 50.
    return SideBarMenuItem::make(
        ids::root, 50, 50,
        {.children = std::move(children), .alignment = SideBarMenuAlignment::After});
}

std::string railPressTarget(const std::string &id, const std::set<std::string> &openIds)
{
    // Pressing an open entry leads back to the root and so closes its panel: with "scene" open,
    // pressing "scene" gives the root id, while pressing "stats" gives "stats".
    return openIds.count(id) ? std::string(ids::root) : id;
}

std::vector<ContainerRailEntry> containerRailEntries(const ContainerRailInputs &in)
{
    std::vector<ContainerRailEntry> entries;
    const auto &caps = in.capabilities;
    // Applies once the state is ready. Before that the role does not hide anything, so the scenes
    // entry is there while the page loads.
    const bool hiddenForPlayer = in.ready && in.isSession && in.playerOnly;
    auto add = [&](const char *id, std::string_view key, unsigned icon, const char *label) {
        ContainerRailEntry entry;
        entry.id = id;
        entry.key = std::string(key);
        entry.icon = icon;
        entry.label = label;
        // Selected by default while the panel is open; entries that follow another state overwrite
        // this.
        entry.selected = in.openIds.count(id) > 0;
        entries.push_back(std::move(entry));
        // The pointer is valid only until the next add, since the vector may move its entries as
        // it grows. Set further fields straight away.
        return &entries.back();
    };

    if (!hiddenForPlayer)
        add(ids::scene, keys::menuScenesButton, iconBookmarks, "");

    if (in.ready && caps.canTagLive) {
        const auto &live = in.liveTagging;
        // Three cases: without a session page the entry is shown but disabled; with a page and the
        // right to tag it is enabled only while the schedule is live; with a page but no such
        // right there is no entry.
        if (!live.pageExists) {
            auto *entry = add(ids::liveTagging, keys::menuLiveTaggingButton, iconTagOutline, "");
            entry->selected = false;
            entry->enabled = false;
        } else if (live.mayTagLive) {
            auto *entry = add(ids::liveTagging, keys::menuLiveTaggingButton, iconTagOutline, "");
            // There is no panel for this id in the tree, so the selection comes from the tagging
            // state and not from openIds.
            entry->selected = live.selected;
            entry->enabled = live.scheduleLive;
        }
    }

    if (in.ready && !caps.hasMultipleVideoSources) {
        auto *entry = add(ids::media, keys::menuMediaButton, iconVideo, "");
        entry->dot = in.boxRecordsLive;
    }

    if (in.statsFeature && in.ready && caps.showsStats && !hiddenForPlayer)
        add(ids::stats, keys::menuStatsButton, iconLeaderboard, "");

    // Drawn as a formation by the view; the entry has no icon of the font.
    const auto &tactics = in.tactics;
    // Tactics needs all of these at once: the feature, a ready session that can tag live, boards
    // or defaults to show, and the right to view them.
    if (tactics.featureAvailable && in.ready && caps.canTagLive && in.isSession &&
        tactics.hasBoardsOrDefaults && tactics.mayView) {
        auto *entry = add(ids::tactics, TacticsViewKeys::menuButton, 0,
                          QT_TRANSLATE_NOOP("ContainerMenuRail", "Tactics"));
        entry->selected = tactics.selected;
    }

    // Does not wait for the ready state, so presenting can be offered while the scenes still load.
    if (in.presentationFeature && in.presentationServiceRegistered && !hiddenForPlayer) {
        // Both branches keep the id and key; only the icon and the label tell whether a
        // presentation is running.
        if (in.presenting)
            add(ids::presentation, keys::menuPresentationButton, iconStopSharing,
                QT_TRANSLATE_NOOP("ContainerMenuRail", "Presentation"));
        else
            add(ids::presentation, keys::menuPresentationButton, iconPresentToScreen,
                QT_TRANSLATE_NOOP("ContainerMenuRail", "Present"));
    }

    // Only a session's videos can be downloaded; the bar shows how far that download is.
    if (in.ready && caps.canDownload && in.isSession) {
        auto *entry = add(ids::download, keys::menuDownloadButton, iconDownload,
                          QT_TRANSLATE_NOOP("ContainerMenuRail", "Download"));
        const auto bar = downloadRailBar(in.downloadProgress);
        entry->bar = true;
        entry->barColor = bar.color;
        entry->barFill = bar.fill;
    }

    // Either right is enough, so someone who may only release still gets the entry.
    if (in.ready && (in.mayShare || in.mayRelease))
        add(ids::share, keys::menuShareButton, iconShare,
            QT_TRANSLATE_NOOP("ContainerMenuRail", "Share"));

    const auto &voice = in.voice;
    // A session without a recorder id gets no intercom entry, whatever the user's rights.
    if (voice.featureAvailable && in.ready && in.isSession && voice.recorderId && voice.mayJoin) {
        // The filled microphone needs both joined and talking; a leftover talking flag after
        // leaving shows the outline.
        auto *entry = add(ids::voice, keys::menuVoiceButton,
                          voice.joined && voice.talking ? iconMicrophone : iconMicrophoneOutline,
                          QT_TRANSLATE_NOOP("ContainerMenuRail", "Intercom"));
        // Joined without a connection gives neither the dot nor hold-to-talk; hold-to-talk also
        // needs pttEnabled.
        const bool connected = voice.joined && voice.connected;
        entry->dot = connected;
        entry->holdToTalk = connected && voice.pttEnabled;
    }
    return entries;
}

} // namespace zavro
