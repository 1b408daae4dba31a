/*
 * Does the arithmetic of a list that follows a playhead: which event was passed last, where the
 * current-time card goes, how far to scroll, and when following may happen. The list functions are
 * pure and build on passedEvent, so card position and ids agree for the same input. The follow and
 * throttle classes hold state driven by one-shot timers.
 */
#include "app/features/scene_container/view/menu/scene_menu_timeline.h"

#include "core/async/timer_source.h"

#include <algorithm>

using namespace std::chrono;

namespace zavro {

namespace {
// Tolerance around an event for passedEvent. Inside PlayheadThrottle the same name means that
// class's own 50 ms member instead.
constexpr auto window = milliseconds{500};
}

PassedEvent passedEvent(std::optional<system_clock::time_point> time,
                        const std::vector<SessionEvent> &events)
{
    if (!time)
        return {};
    PassedEvent passed;
    // The last match wins, which is why the events must be sorted by start. With the playhead at
    // 10.0 s an event starting at 10.4 s already counts, one starting at 10.5 s does not.
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (sessionEventStart(events[i]) < *time + window)
            passed.index = i;
    }
    // Only the chosen event is tested: at 10.0 s it is ongoing if it ends at 9.6 s, but not if it
    // ends at 9.5 s.
    if (passed.index)
        passed.ongoing = sessionEventEnd(events[*passed.index]) > *time - window;
    return passed;
}

std::optional<std::size_t> currentTimeCardIndex(const std::vector<SessionEvent> &events,
                                                std::optional<system_clock::time_point> time)
{
    if (events.empty())
        return std::nullopt;
    const auto passed = passedEvent(time, events);
    if (passed.ongoing)
        return std::nullopt;
    // Without a time, or before the first event, the card goes to 0. After the last of three
    // events it is 3, one past the end, which the insert below accepts as an append.
    return passed.index ? *passed.index + 1 : 0;
}

SceneMenuItems sceneMenuItems(const std::vector<SessionEvent> &events,
                              std::optional<system_clock::time_point> time)
{
    SceneMenuItems items;
    items.ids.reserve(events.size() + 1);
    for (const auto &event : events)
        items.ids.push_back(sessionEventUuid(event));
    items.currentTimeIndex = currentTimeCardIndex(events, time);
    if (items.currentTimeIndex)
        items.ids.insert(items.ids.begin() + static_cast<std::ptrdiff_t>(*items.currentTimeIndex),
                         currentTimeItemId);
    return items;
}

void ItemHeights::update(const std::string &id, double height)
{
    m_heights[id] = height;
    // Summed afresh, so measuring an id again replaces its old share: 40 and 60 give 50, and
    // changing 60 to 80 gives 60.
    double sum = 0;
    for (const auto &[key, value] : m_heights)
        sum += value;
    m_average = sum / static_cast<double>(m_heights.size());
}

double ItemHeights::offsetOf(const std::string &id, const std::vector<std::string> &ids) const
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return 0;
    double offset = 0;
    for (auto before = ids.begin(); before != it; ++before) {
        const auto measured = m_heights.find(*before);
        // Unmeasured items count with the mean, so the offset is an estimate until everything
        // before the item has been measured.
        offset += measured == m_heights.end() ? m_average : measured->second;
    }
    return offset;
}

double autoScrollTarget(double offset, double viewportHeight, double contentHeight)
{
    // Never below 0, since std::clamp needs ordered bounds. With viewport 300 and content 1000 the
    // maximum is 700: offset 900 aims at 800 and ends at 700, offset 50 aims at -50 and ends at 0.
    const double maximum = std::max(0.0, contentHeight - viewportHeight);
    return std::clamp(offset - viewportHeight / 3.0, 0.0, maximum);
}

SceneMenuAutoFollow::SceneMenuAutoFollow(std::shared_ptr<TimerSource> timers)
    : m_resume(timers->createTimer([this] {
          if (m_pointerOver)
              return;
          m_following = true;
          // Forgotten so that takeTarget accepts the same id again and the list returns to the
          // event it had already shown.
          m_lastTarget.reset();
      }))
{}

SceneMenuAutoFollow::~SceneMenuAutoFollow() = default;

SceneMenuAutoFollow::Phase SceneMenuAutoFollow::phase() const
{
    if (m_following)
        return Phase::Following;
    return m_resume->isActive() ? Phase::Resuming : Phase::Paused;
}

void SceneMenuAutoFollow::userScrolled()
{
    if (m_programmatic || !m_following)
        return;
    m_following = false;
    m_resume->stop();
}

void SceneMenuAutoFollow::userIdle()
{
    if (m_programmatic || m_pointerOver)
        return;
    m_resume->start(resumeDelay);
}

void SceneMenuAutoFollow::setPointerOver(bool over)
{
    // Repeated reports of the same state must not touch the timer or the following flag.
    if (over == m_pointerOver)
        return;
    m_pointerOver = over;
    if (over) {
        m_following = false;
        m_resume->stop();
    } else {
        m_resume->start(resumeDelay);
    }
}

bool SceneMenuAutoFollow::takeTarget(const std::string &id)
{
    if (m_lastTarget == id)
        return false;
    m_lastTarget = id;
    return true;
}

PlayheadThrottle::PlayheadThrottle(std::shared_ptr<TimerSource> timers,
                                   std::function<void(Time)> onTime)
    : m_onTime(std::move(onTime))
{
    m_timer = timers->createTimer([this] {
        if (!m_carried)
            return;
        const auto time = *m_carried;
        // Emptied before the callback runs, so clearing cannot wipe a value stored during that
        // call.
        m_carried.reset();
        m_onTime(time);
    });
}

PlayheadThrottle::~PlayheadThrottle() = default;

void PlayheadThrottle::push(Time time)
{
    // Values pushed at 0, 20 and 40 ms deliver just the first, at about 50 ms.
    if (m_timer->isActive())
        return;
    m_carried = time;
    m_timer->start(window);
}

} // namespace zavro
