#pragma once

#include "domain/models/scene/session_event.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// The id of the "Current Time" card in the scene menu's list.
inline constexpr const char *currentTimeItemId = "currentTime";

/// The event at or just before the playhead, with a window of 500 ms on each side.
struct PassedEvent
{
    /// Index into the events; none when no event has begun by the playhead + 500 ms.
    std::optional<std::size_t> index;
    /// The playhead lies within 500 ms of the event's span.
    bool ongoing = false;
    bool operator==(const PassedEvent &) const = default;
};

/// `events` in the session's order by start time; no time gives no event.
PassedEvent passedEvent(std::optional<std::chrono::system_clock::time_point> time,
                        const std::vector<SessionEvent> &events);

/// The ids of the scene menu's list: one per event, and the current-time card right after the
/// passed event (first when none has begun) unless that event is ongoing or there are no events.
struct SceneMenuItems
{
    std::vector<std::string> ids;
    /// Where the current-time card stands; none without one.
    std::optional<std::size_t> currentTimeIndex;
    bool operator==(const SceneMenuItems &) const = default;
};

SceneMenuItems sceneMenuItems(const std::vector<SessionEvent> &events,
                              std::optional<std::chrono::system_clock::time_point> time);
/// Where `sceneMenuItems` puts the current-time card, without building the list: the rows
/// change with the playhead only when this does.
std::optional<std::size_t>
currentTimeCardIndex(const std::vector<SessionEvent> &events,
                     std::optional<std::chrono::system_clock::time_point> time);

/// The measured heights of the list's items, with their mean for those not measured yet.
class ItemHeights
{
public:
    /// Stores the height under the id; the mean follows every stored height.
    void update(const std::string &id, double height);
    double average() const { return m_average; }
    /// The sum of the heights of the items before `id`; 0 when it is not in the list.
    double offsetOf(const std::string &id, const std::vector<std::string> &ids) const;

private:
    std::map<std::string, double> m_heights;
    double m_average = 50;
};

/// Where an automatic scroll to an item at `offset` ends: a third of the viewport above it, kept
/// within the list's scroll range.
double autoScrollTarget(double offset, double viewportHeight, double contentHeight);

/// Whether the list follows the playhead: on until the user scrolls by hand or rests the pointer
/// over it, back on 3 s after the user lets go or the pointer leaves (then the next passed event
/// is scrolled to even when it was the last target). Scrolls the list starts itself never pause
/// it. Main thread only.
class SceneMenuAutoFollow
{
public:
    enum class Phase { Following, Paused, Resuming };
    static constexpr auto resumeDelay = std::chrono::milliseconds{3000};

    explicit SceneMenuAutoFollow(std::shared_ptr<TimerSource> timers);
    ~SceneMenuAutoFollow();

    Phase phase() const;
    bool isFollowing() const { return m_following; }

    /// The user drags or flicks the list (not while an automatic scroll runs).
    void userScrolled();
    /// The user let go of the list.
    void userIdle();
    /// The pointer came over the list or left it: while it rests there the list does not follow,
    /// so the row under it stays put; 3 s after it left, following resumes.
    void setPointerOver(bool over);
    bool pointerOver() const { return m_pointerOver; }
    void setProgrammaticScroll(bool running) { m_programmatic = running; }
    bool isProgrammaticScroll() const { return m_programmatic; }
    /// True once per new target: an automatic scroll goes to each item once.
    bool takeTarget(const std::string &id);

private:
    std::unique_ptr<OneShotTimer> m_resume;
    bool m_following = true;
    bool m_programmatic = false;
    bool m_pointerOver = false;
    std::optional<std::string> m_lastTarget;
};

/// Lets through the first value of each 50 ms window and hands it on when the window ends;
/// values arriving meanwhile are dropped. Main thread only.
class PlayheadThrottle
{
public:
    static constexpr auto window = std::chrono::milliseconds{50};
    using Time = std::chrono::system_clock::time_point;

    PlayheadThrottle(std::shared_ptr<TimerSource> timers, std::function<void(Time)> onTime);
    ~PlayheadThrottle();
    void push(Time time);

private:
    std::unique_ptr<OneShotTimer> m_timer;
    std::function<void(Time)> m_onTime;
    std::optional<Time> m_carried;
};

} // namespace zavro
