/*
 * Holds the loaded page's session along with two things derived from it: the period start times,
 * rebuilt in setSession when the events differ, and the filtered event list, computed on demand in
 * filteredEvents. Copies of a state share the session, the period starts and one memo, which keeps
 * copying cheap. The constructor makes sure a session is present, and the accessors rely on that.
 * The rest turns any page state into JSON, with a failure key in each form.
 */
#include "app/features/session/session_page_state.h"

#include "core/json/json_members.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace detail {

// One slot shared by a state and its copies, holding the last result with the three inputs it came
// from. A copy with another filter or selection overwrites it, so a reference returned by
// filteredEvents should not be kept across such a call.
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

// The starts keep the order of the session's events and are not sorted here. periodInfo stops at
// the first later start, so its count depends on that order.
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
    // Reached only for a value outside the enumerators. With no default case above, compilers can
    // warn when a new mode lacks its text.
    return "SessionPageMode.media";
}

SessionPageLoaded::SessionPageLoaded(SessionPageMode mode, std::shared_ptr<const Session> session,
                                     SessionEventFilter filter)
    : mode(mode), sessionEventFilter(std::move(filter)),
      m_memo(std::make_shared<detail::FilterMemo>())
{
    // An empty session stands in for null. setSession ignores null, so without this m_session and
    // m_periodStarts would stay null and session() would dereference a null pointer.
    if (!session)
        session = std::make_shared<const Session>();
    // Must come before the move below, which leaves `session` empty. Later calls of setSession do
    // not refresh these tags; withTaggingFocus does.
    taggingTags = session->availableSceneTags();
    setSession(std::move(session));
}

void SessionPageLoaded::setSession(std::shared_ptr<const Session> session)
{
    // Null keeps the session already held, so a loaded page never loses it.
    if (!session)
        return;
    // Compared with the old session, so this has to run before m_session is replaced. An update
    // with equal events keeps the shared vector instead of building a new one.
    if (!m_session || m_session->events != session->events)
        m_periodStarts = periodStartsOf(*session);
    m_session = std::move(session);
}

const FilterResult &SessionPageLoaded::filteredEvents() const
{
    auto &memo = *m_memo;
    // The session is compared by pointer, which is cheap but strict: a new session object with
    // equal content is filtered again. The memo is written from a const method because it is only
    // a cache and operator== leaves it out.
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
    // The comparison is strict, so a moment exactly on a start belongs to that period. With starts
    // at 10:00 and 11:00, 10:30 gives (1, 10:00), 11:00 gives (2, 11:00) by the branch below, and
    // 09:00 gives (0, 10:00).
    const auto after =
        std::find_if(starts.begin(), starts.end(), [&](const auto &start) { return start > time; });
    if (after == starts.end())
        return std::pair{int(starts.size()), starts.back()};
    const int count = int(after - starts.begin());
    return std::pair{count, count == 0 ? starts.front() : starts[std::size_t(count - 1)]};
}

bool SessionPageLoaded::operator==(const SessionPageLoaded &other) const
{
    // States that share a session skip the deep comparison; separate session objects are compared
    // by content. The tagging focus is covered by the filter.
    return (m_session == other.m_session || *m_session == *other.m_session) && mode == other.mode &&
           sessionEventFilter == other.sessionEventFilter && selectedMedia == other.selectedMedia &&
           selectedEvent == other.selectedEvent && isEditing == other.isEditing &&
           lastIntent == other.lastIntent && viewportIntent == other.viewportIntent &&
           activeMenuId == other.activeMenuId && taggingTags == other.taggingTags &&
           archiveUpdatingNotice == other.archiveUpdatingNotice &&
           liveSourceUnavailable == other.liveSourceUnavailable;
}

namespace {

using nlohmann::ordered_json;

/// A video by what identifies it; its format (URLs and headers) stays out.
ordered_json mediaJson(const std::optional<Media> &media)
{
    if (!media)
        return nullptr;
    return ordered_json{
        {"uuid", media->uuid},          {"recording_id", jsonTextOrNull(media->recordingId)},
        {"is_live", media->isLive},     {"is_recording", media->isRecording},
        {"is_static", media->isStatic}, {"has_format", media->format.has_value()}};
}

ordered_json filterJson(const SessionEventFilter &filter)
{
    // Started as an array because a default JSON value is null: with no tags the output is []
    // rather than null.
    ordered_json tags = ordered_json::array();
    for (const auto &tag : filter.filterTags)
        tags.push_back(tag.uuid);
    return ordered_json{{"filter_tags", std::move(tags)},
                        {"show_session_actions", filter.showSessionActions},
                        {"show_only_favorites", filter.showOnlyFavorites},
                        {"show_hidden_tags", filter.showHiddenTags},
                        {"focus_category_uuids", filter.focusCategoryUuids},
                        {"focus_suppressed", filter.focusSuppressed}};
}

ordered_json loadedJson(const SessionPageLoaded &state)
{
    const auto &session = state.session();
    ordered_json media = ordered_json::array();
    for (const auto &m : session.media)
        media.push_back(m.uuid);
    ordered_json tags = ordered_json::array();
    for (const auto &tag : state.taggingTags)
        tags.push_back(tag.uuid);
    // Stays null without an instruction, so the key is present either way. Mode and scaling are
    // written as their enum numbers.
    ordered_json viewport = nullptr;
    if (const auto &v = state.viewportIntent) {
        viewport = ordered_json{
            {"seq", v->seq},
            {"width", v->size.width},
            {"height", v->size.height},
            {"max_rotation", v->maxRotation},
            {"mode", int(v->mode)},
            {"scaling", v->scaling ? ordered_json(int(*v->scaling)) : ordered_json(nullptr)}};
    }
    ordered_json notice = nullptr;
    if (const auto &n = state.archiveUpdatingNotice)
        notice = ordered_json{{"media_id", n->mediaId}, {"seq", n->seq}};
    // Media and tags are reduced to uuids and events to their count, which keeps the output short
    // for a session with many events. The tagging focus appears here and again inside the filter,
    // both read from the same set.
    return ordered_json{{"session",
                         {{"session_id", session.sessionId},
                          {"start_time", formatIsoTimeUtc(session.startTime)},
                          {"media", std::move(media)},
                          {"events", session.events.size()}}},
                        {"session_event_filter", filterJson(state.sessionEventFilter)},
                        {"mode", sessionPageModeText(state.mode)},
                        {"selected_media", mediaJson(state.selectedMedia)},
                        {"selected_event", jsonTextOrNull(state.selectedEvent)},
                        {"is_editing", state.isEditing},
                        {"last_intent", state.lastIntent
                                            ? ordered_json(playbackIntentText(*state.lastIntent))
                                            : ordered_json(nullptr)},
                        {"viewport_intent", std::move(viewport)},
                        {"active_menu_id", jsonTextOrNull(state.activeMenuId)},
                        {"tagging_focus", state.taggingFocus()},
                        {"tagging_tags", std::move(tags)},
                        {"archive_updating_notice", std::move(notice)},
                        {"live_source_unavailable", state.liveSourceUnavailable},
                        {"failure", nullptr}};
}

} // namespace

ordered_json sessionPageStateJson(const SessionPageState &state)
{
    if (const auto *loaded = std::get_if<SessionPageLoaded>(&state))
        return loadedJson(*loaded);
    // Only these two forms carry a "state" key; a loaded page is recognised by its "session" key
    // instead.
    ordered_json json{{"state", std::holds_alternative<SessionPageInitial>(state)
                                    ? "SessionPageInitial"
                                    : "SessionPageUnknown"}};
    const auto failure = sessionPageFailure(state);
    json["failure"] = failure ? ordered_json(failure->toString()) : ordered_json(nullptr);
    return json;
}

// An unknown state hands out a copy of its failure, so the result does not depend on the state
// living on.
std::optional<Failure> sessionPageFailure(const SessionPageState &state)
{
    if (const auto *unknown = std::get_if<SessionPageUnknown>(&state))
        return unknown->failure;
    return std::nullopt;
}

} // namespace zavro
