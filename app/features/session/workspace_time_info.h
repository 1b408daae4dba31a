#pragma once

#include "app/features/scene_container/scene_container_state.h"
#include "app/features/session/session_page_state.h"

#include "playback/recording_chains.h"

#include "core/async/timer_source.h"
#include "core/state/cubit.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;
class PermissionService;
struct PermissionContext;

// The small displays around the workspace player: the period clock of the seek bar and of the
// event cards, the gap panel of a continued recording, the "Released" badge of the header and
// the gate that hides an unreleased video.

/// The seek bar's time: with a period, its number (shown small in brackets) and the time since
/// that period's start; without one, the plain position.
struct SeekBarTimeInfo
{
    std::optional<int> period;
    std::string time;
    bool operator==(const SeekBarTimeInfo &) const = default;
};

/// `startTime` + `position` against the page's period starts; plain minutes and seconds of the
/// position without a start time or a period.
SeekBarTimeInfo seekBarTimeInfo(std::chrono::milliseconds position,
                                std::optional<std::chrono::system_clock::time_point> startTime,
                                const SessionPageState &state);

/// The seek bar's rich text: the period number small and grey in brackets, then the time.
std::string seekBarTimeMarkup(const SeekBarTimeInfo &info);

/// An event card's time: "[2] 12:05" in its period, else the local date and time; a duration of
/// at least 1 µs adds " - 12.3s".
std::string eventTimeInfo(std::chrono::system_clock::time_point moment,
                          std::chrono::microseconds duration, const SessionPageState &state,
                          const AppLocalizations &l10n);

/// The whole seconds the gap panel shows: the gap's milliseconds / 1000 rounded up, at least 1.
int gapOverlaySeconds(std::chrono::microseconds gap);

/// The gap the panel covers. With the registry driver's gaps (`chainGap` given) the latest one
/// while it has a gap; without them the selected video's own gap (a continued recording with a
/// gap above zero) while the position lies inside it.
std::optional<std::chrono::microseconds>
visibleGap(const std::optional<Media> &selected, std::chrono::microseconds position,
           const std::optional<std::optional<ChainContinuation>> &chainGap);

/// Whether the session's video may show: hidden while the session's release state is not known
/// and when the decision is the denial of an unreleased session; a container that is not a
/// session always shows it.
bool releasedVideoVisible(const SceneContainerState &state, const PermissionService &permissions,
                          const PermissionContext &context);

/// The header's "Released" badge: it shows for 4 s each time the container's video becomes
/// released, and goes at once when it is withdrawn.
class ReleaseBadgeCubit : public Cubit<bool>
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ state NOTIFY stateChanged)
public:
    static constexpr auto shownFor = std::chrono::seconds{4};

    /// Follows `released` of the ready state's header (false when not ready or without one).
    ReleaseBadgeCubit(Stream<SceneContainerState> states, const SceneContainerState &current,
                      std::shared_ptr<TimerSource> timers = {}, QObject *parent = nullptr);
    ~ReleaseBadgeCubit() override;
    void close() override;

private:
    void onReleased(bool released);

    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_hide;
    bool m_lastReleased = false;
};

} // namespace zavro
