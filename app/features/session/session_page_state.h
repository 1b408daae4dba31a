#pragma once

#include "app/features/session/playback_intent.h"
#include "app/features/session/session_event_filter.h"

#include "domain/models/session/media.h"
#include "domain/models/session/session.h"

#include "core/result/failure.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

/// What the workspace of an open session shows.
enum class SessionPageMode { LiveTagging, Media, Tactics };

/// "SessionPageMode.media".
const char *sessionPageModeText(SessionPageMode mode);

/// Before the first value of the session stream.
struct SessionPageInitial
{
    bool operator==(const SessionPageInitial &) const = default;
};

/// The session could not be loaded.
struct SessionPageUnknown
{
    Failure failure;
    bool operator==(const SessionPageUnknown &other) const
    {
        return failure.isSameAs(other.failure);
    }
};

namespace detail {
struct FilterMemo;
}

/// An open session with its selection, filter, mode and the newest instructions for the player,
/// the viewport and the notices. Immutable value: the session is shared between copies (session
/// updates arrive every second while tagging, so equality first compares the pointer).
class SessionPageLoaded
{
public:
    /// `taggingTags` start as the session's available scene tags.
    SessionPageLoaded(SessionPageMode mode, std::shared_ptr<const Session> session,
                      SessionEventFilter filter);

    SessionPageMode mode = SessionPageMode::Media;
    SessionEventFilter sessionEventFilter;
    std::optional<Media> selectedMedia;
    /// The uuid of the selected scene or session action.
    std::optional<std::string> selectedEvent;
    bool isEditing = false;
    std::optional<SessionPlaybackIntent> lastIntent;
    std::optional<ViewportApply> viewportIntent;
    /// The side menu to show; "event_editing" while an event is edited.
    std::optional<std::string> activeMenuId;
    std::vector<Tag> taggingTags;
    std::optional<ArchiveUpdatingNotice> archiveUpdatingNotice;
    bool liveSourceUnavailable = false;

    /// The categories of the tagging focus; empty is no focus. The filter holds the one copy.
    const std::set<std::string> &taggingFocus() const
    {
        return sessionEventFilter.focusCategoryUuids;
    }

    const Session &session() const { return *m_session; }
    const std::shared_ptr<const Session> &sharedSession() const { return m_session; }
    /// Replaces the session; the period starts follow it.
    void setSession(std::shared_ptr<const Session> session);

    /// The visible events; computed once per (session, filter, selected event) and shared by
    /// every copy of the state that has the same three.
    const FilterResult &filteredEvents() const;
    bool isVisible(const SessionEvent &event) const;

    /// (period number, its start) for a moment: the number of period starts up to the first that
    /// lies after `time`, with that count's last start (the first start while the count is 0).
    /// None without any period start.
    std::optional<std::pair<int, std::chrono::system_clock::time_point>>
    periodInfo(std::chrono::system_clock::time_point time) const;
    const std::vector<std::chrono::system_clock::time_point> &periodStarts() const
    {
        return *m_periodStarts;
    }

    /// The derived period starts and the memo take no part.
    bool operator==(const SessionPageLoaded &other) const;

private:
    std::shared_ptr<const Session> m_session;
    std::shared_ptr<const std::vector<std::chrono::system_clock::time_point>> m_periodStarts;
    std::shared_ptr<detail::FilterMemo> m_memo;
};

using SessionPageState = std::variant<SessionPageInitial, SessionPageUnknown, SessionPageLoaded>;

/// The fields of a state under their mapper keys, for logs and diagnostics. Videos appear as their
/// ids and flags, instructions as their text form: no URL, signed or not, is ever part of it.
nlohmann::ordered_json sessionPageStateJson(const SessionPageState &state);

/// The failure of an unknown state; none otherwise.
std::optional<Failure> sessionPageFailure(const SessionPageState &state);

} // namespace zavro
