#pragma once

#include "domain/features/downloads/session_download_progress.h"
#include "domain/models/scene_container/container_capabilities.h"

#include <cstdint>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class SideBarMenuItem;

/// The ids of the workspace's side-bar items.
namespace container_menu_ids {
inline constexpr const char *root = "container_main_menu";
inline constexpr const char *scene = "scene";
inline constexpr const char *sceneFilter = "scene_filter";
inline constexpr const char *eventEditing = "event_editing";
inline constexpr const char *media = "media";
inline constexpr const char *stats = "stats";
inline constexpr const char *presentation = "presentation";
inline constexpr const char *download = "download";
inline constexpr const char *share = "share";
inline constexpr const char *voice = "voice";
/// Rail entries that open no panel: the live tagging switch and the tactics board.
inline constexpr const char *liveTagging = "live_tagging";
inline constexpr const char *tactics = "tactics";
} // namespace container_menu_ids

/// The workspace's side-bar tree for a container: a fixed 50 px rail as the root, with one
/// child per panel the capabilities allow. The "scene" item is the editable scene menu (with its
/// filter and properties children) when scenes may be created, edited or tagged live, and the
/// read-only list otherwise.
std::shared_ptr<SideBarMenuItem> containerMainMenu(const ContainerCapabilities &capabilities);

/// The live tagging entry of the rail, as far as the session page knows it.
struct LiveTaggingRailInputs
{
    /// A session page exists for the container.
    bool pageExists = false;
    /// The user may tag live in this session now.
    bool mayTagLive = false;
    /// The page is in live tagging.
    bool selected = false;
    /// The session is live by its schedule.
    bool scheduleLive = false;
};

/// The voice entry of the rail.
struct VoiceRailInputs
{
    bool featureAvailable = false;
    /// The first connected box of the permission context.
    std::optional<std::string> recorderId;
    bool mayJoin = false;
    /// A channel is joined.
    bool joined = false;
    bool connected = false;
    /// Push to talk is not disabled.
    bool pttEnabled = false;
    /// Push to talk is held or locked.
    bool talking = false;
};

/// The tactics entry of the rail.
struct TacticsRailInputs
{
    bool featureAvailable = false;
    /// The session's tactics cubit is loaded with boards or team defaults.
    bool hasBoardsOrDefaults = false;
    bool mayView = false;
    /// The session page is in tactics mode.
    bool selected = false;
};

/// Everything the rail's buttons follow; a container that is not ready has only the defaults.
struct ContainerRailInputs
{
    bool ready = false;
    ContainerCapabilities capabilities;
    bool isSession = false;
    /// The user's right to see the session's scene list is denied for an insufficient role
    /// (a player-only account); only a session counts.
    bool playerOnly = false;
    LiveTaggingRailInputs liveTagging;
    bool statsFeature = false;
    TacticsRailInputs tactics;
    bool presentationFeature = false;
    bool presentationServiceRegistered = false;
    bool presenting = false;
    bool mayShare = false;
    bool mayRelease = false;
    VoiceRailInputs voice;
    /// The connected box records anything live.
    bool boxRecordsLive = false;
    /// The session's latest download record; none before the first one.
    std::optional<SessionDownloadProgress> downloadProgress;
    /// The ids on the controller's open path.
    std::set<std::string> openIds;
};

/// One button of the rail, top to bottom.
struct ContainerRailEntry
{
    /// The item it opens; "live_tagging" for the live tagging switch.
    std::string id;
    std::string key;
    /// The code point of its icon in the icon font.
    unsigned icon = 0;
    /// Its tooltip or accessibility label; empty for none.
    std::string label;
    bool selected = false;
    bool enabled = true;
    /// A small red dot at the top right corner: a live recording, or a joined voice channel.
    bool dot = false;
    /// Holding the button talks.
    bool holdToTalk = false;
    /// A progress bar under the icon (the download button), its colour as 0xAARRGGBB and its
    /// fill from 0 to 1.
    bool bar = false;
    std::uint32_t barColor = 0;
    double barFill = 0.0;

    bool operator==(const ContainerRailEntry &) const = default;
};

/// The rail's buttons in their fixed order, each only when its rules let it show. Labels are the
/// English source texts; the view translates them. Rights checked here only hide buttons: the
/// server and the box decide.
std::vector<ContainerRailEntry> containerRailEntries(const ContainerRailInputs &inputs);

/// What a rail button's press selects: the root when its item is on the open path (a second
/// press closes the panel), else the item.
std::string railPressTarget(const std::string &id, const std::set<std::string> &openIds);

} // namespace zavro
