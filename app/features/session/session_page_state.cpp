#include "app/features/session/session_page_state.h"

#include <algorithm>

namespace zavro {

namespace detail {

struct FilterMemo
{
    // The session is kept, not only its address: a freed session's address may come back.
    std::shared_ptr<const Session> session;
    SessionEventFilter filter;
    std::optional<std::string> selectedEvent;
    std::optional<FilterResult> result;
};

} // namespace detail

namespace {

std::shared_ptr<const std::vector<std::chrono::system_clock::time_point>>
periodStartsOf(const Session &session)
{
    auto starts = std::make_shared<std::vector<std::chrono::system_clock::time_point>>();
    for (const auto &event : session.events) {
        if (const auto *action = std::get_if<SessionAction>(&event);
            action && action->isPeriodStart())
            starts->push_back(action->startTime);
    }
    return starts;
}

} // namespace

const char *sessionPageModeText(SessionPageMode mode)
{
    switch (mode) {
    case SessionPageMode::LiveTagging: return "SessionPageMode.liveTagging";
    case SessionPageMode::Media: return "SessionPageMode.media";
    case SessionPageMode::Tactics: return "SessionPageMode.tactics";
    }
    return "SessionPageMode.media";
}

SessionPageLoaded::SessionPageLoaded(SessionPageMode mode, std::shared_ptr<const Session> session,
                                     SessionEventFilter filter)
    : mode(mode), sessionEventFilter(std::move(filter)),
      m_memo(std::make_shared<detail::FilterMemo>())
{
    if (!session)
        session = std::make_shared<const Session>();
    taggingTags = session->availableSceneTags();
    setSession(std::move(session));
}

void SessionPageLoaded::setSession(std::shared_ptr<const Session> session)
{
    if (!session)
        return;
    if (!m_session || m_session->events != session->events)
        m_periodStarts = periodStartsOf(*session);
    m_session = std::move(session);
}

const FilterResult &SessionPageLoaded::filteredEvents() const
{
    auto &memo = *m_memo;
    if (!memo.result || memo.session != m_session || !(memo.filter == sessionEventFilter) ||
        memo.selectedEvent != selectedEvent) {
        memo.result = filterSessionEvents(*m_session, sessionEventFilter, selectedEvent);
        memo.session = m_session;
        memo.filter = sessionEventFilter;
        memo.selectedEvent = selectedEvent;
    }
    return *memo.result;
}

bool SessionPageLoaded::isVisible(const SessionEvent &event) const
{
    return isSessionEventVisible(event, sessionEventFilter, m_session->hiddenSceneListTagIds,
                                 selectedEvent);
}

std::optional<std::pair<int, std::chrono::system_clock::time_point>>
SessionPageLoaded::periodInfo(std::chrono::system_clock::time_point time) const
{
    const auto &starts = *m_periodStarts;
    if (starts.empty())
        return std::nullopt;
    const auto after =
        std::find_if(starts.begin(), starts.end(), [&](const auto &start) { return start > time; });
    if (after == starts.end())
        return std::pair{int(starts.size()), starts.back()};
    const int count = int(after - starts.begin());
    return std::pair{count, count == 0 ? starts.front() : starts[std::size_t(count - 1)]};
}

bool SessionPageLoaded::operator==(const SessionPageLoaded &other) const
{
    return (m_session == other.m_session || *m_session == *other.m_session) && mode == other.mode &&
           sessionEventFilter == other.sessionEventFilter && selectedMedia == other.selectedMedia &&
           selectedEvent == other.selectedEvent && isEditing == other.isEditing &&
           lastIntent == other.lastIntent && viewportIntent == other.viewportIntent &&
           activeMenuId == other.activeMenuId && taggingFocus == other.taggingFocus &&
           taggingTags == other.taggingTags &&
           archiveUpdatingNotice == other.archiveUpdatingNotice &&
           liveSourceUnavailable == other.liveSourceUnavailable;
}

std::optional<Failure> sessionPageFailure(const SessionPageState &state)
{
    if (const auto *unknown = std::get_if<SessionPageUnknown>(&state))
        return unknown->failure;
    return std::nullopt;
}

} // namespace zavro
