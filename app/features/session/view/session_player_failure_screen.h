#pragma once

#include "video_player/models/zavro_video_player_value.h"

#include "core/result/failure.h"

#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;

enum class PlayerFailureIcon { CloudOff, WifiOff, VideocamOff, HourglassDisabled, Lock, Error };

/// What the session player shows for a failure: an icon, a text, and for failures of no kind
/// the player knows the button that opens the failure's details.
struct PlayerFailureScreen
{
    PlayerFailureIcon icon = PlayerFailureIcon::Error;
    /// The two-line text that the video plays only through the box.
    bool boxOnlyText = false;
    bool detailsButton = false;
    bool operator==(const PlayerFailureScreen &) const = default;
};

/// The first matching row of the session player's failure table. `recorderOnlyWithoutLocalCopy`:
/// the selected video comes only from the box and is not downloaded to this device; `boxOnly`:
/// the selected video is marked as playable only through the box.
PlayerFailureScreen playerFailureScreen(const std::optional<Failure> &failure,
                                        bool recorderOnlyWithoutLocalCopy, bool boxOnly);

/// The screen's text in the catalogue's language: the box-only text, the failure's standard
/// text, or "Unknown error" without a failure.
std::string playerFailureText(const PlayerFailureScreen &screen,
                              const std::optional<Failure> &failure, const AppLocalizations &l10n);

/// What the session player shows for each player value: the player, the no-source content or the
/// failure content. It remembers the last failure and its video, so that while the page
/// reconnects to that same video the failure stays on screen instead of flashing to the player.
class PlayerFailureMemory
{
public:
    enum class Content { Player, NoSource, Failure };

    /// `reconnecting`: the session page is reconnecting the stream now.
    Content onValue(const ZavroVideoPlayerValue &value, bool reconnecting);
    /// The failure the failure content shows.
    const std::optional<Failure> &shownFailure() const { return m_shown; }
    /// A new player controller: nothing is remembered.
    void forget();

private:
    std::optional<Failure> m_failure;
    std::optional<std::string> m_videoId;
    std::optional<Failure> m_shown;
};

} // namespace zavro
