#pragma once

#include "domain/features/box/guest_box_resolver.h"
#include "domain/models/scene/session_event.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session_enums.h"
#include "domain/models/tag/tag.h"

#include "core/result/failure.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

// The events of the session page. Views and services add the public ones; the container adds
// the ones marked internal itself.

struct SessionPageStarted
{
};
struct SessionPageLiveTaggingToggled
{
    bool enabled = false;
};
struct SessionPageTacticsToggled
{
    bool enabled = false;
};
struct SessionPageMediaSelected
{
    Media media;
    /// The session moment to show; none keeps the current one.
    std::optional<std::chrono::system_clock::time_point> sessionTime;
    MediaSelectionPlaybackPolicy policy = MediaSelectionPlaybackPolicy::PreserveCurrent;
    /// Remember the camera (or track) for later look-ups by time.
    bool rememberTrack = false;
    /// Applies only while the selected video still has this uuid.
    std::optional<std::string> expectedCurrentMediaId;
};
/// Internal: the track playing now ends and the next one of its chain is ready.
struct SessionPageChainContinuationReady
{
    std::string fromTrackId;
    std::string nextTrackId;
    bool autoplay = false;
};
struct SessionPageLiveModeRequested
{
    Media media;
    bool rememberTrack = false;
};
/// Opens the live stream of a guest box (the registry playback path only).
struct SessionPageGuestPlaybackRequested
{
    GuestLiveRef ref;
};
struct SessionPageEventSelected
{
    SessionEvent event;
};
struct SessionPageEventEditingToggled
{
    /// None toggles.
    std::optional<bool> editing;
    SessionEvent event;
};
struct SessionPageEventReplayRequested
{
    SessionEvent event;
};
struct SessionPageFilterTagSelectionChanged
{
    std::vector<Tag> tags;
};
struct SessionPageFilterSessionActionsToggled
{
};
struct SessionPageFilterFavoritesToggled
{
};
struct SessionPageFilterHiddenToggled
{
    /// None toggles.
    std::optional<bool> show;
};
struct SessionPageSceneFavoriteStatusChanged
{
    std::string sceneId;
    bool favorite = false;
};
struct SessionPageTaggingFocusCategoryToggled
{
    std::string categoryUuid;
};
struct SessionPageTaggingFocusCategorySoloed
{
    std::string categoryUuid;
};
struct SessionPageTaggingFocusCleared
{
};
struct SessionPageTaggingFocusSuppressionToggled
{
    bool suppressed = true;
};
/// Internal: the stored focus of the team changed.
struct SessionPageTaggingFocusChanged
{
    std::set<std::string> categoryUuids;
};
/// Internal: a failure of the media server or of the player controller.
struct SessionPagePlayerFailureReported
{
    std::optional<std::string> mediaId;
    Failure failure;
    bool fromController = false;
};
struct SessionPageReconnectRequested
{
    bool automatic = false;
};
/// Internal: a source of the selected video became reachable again.
struct SessionPageMediaSourceRecovered
{
};
/// Internal: the network turned to mobile data while a recorded video plays.
struct SessionPageMobileDataPlaybackBlocked
{
};
/// Internal.
struct SessionPageArchiveUpdatingReported
{
    std::string mediaId;
};
/// Internal: the user moved the player.
struct SessionPageUserSeeked
{
    std::chrono::milliseconds position{0};
};
/// Internal.
struct SessionPageLiveSourceChecked
{
    bool unavailable = false;
};

using SessionPageEvent = std::variant<
    SessionPageStarted, SessionPageLiveTaggingToggled, SessionPageTacticsToggled,
    SessionPageMediaSelected, SessionPageChainContinuationReady, SessionPageLiveModeRequested,
    SessionPageGuestPlaybackRequested, SessionPageEventSelected, SessionPageEventEditingToggled,
    SessionPageEventReplayRequested, SessionPageFilterTagSelectionChanged,
    SessionPageFilterSessionActionsToggled, SessionPageFilterFavoritesToggled,
    SessionPageFilterHiddenToggled, SessionPageSceneFavoriteStatusChanged,
    SessionPageTaggingFocusCategoryToggled, SessionPageTaggingFocusCategorySoloed,
    SessionPageTaggingFocusCleared, SessionPageTaggingFocusSuppressionToggled,
    SessionPageTaggingFocusChanged, SessionPagePlayerFailureReported, SessionPageReconnectRequested,
    SessionPageMediaSourceRecovered, SessionPageMobileDataPlaybackBlocked,
    SessionPageArchiveUpdatingReported, SessionPageUserSeeked, SessionPageLiveSourceChecked>;

} // namespace zavro
