#pragma once

#include "app/features/session/session_page_event.h"
#include "app/features/session/session_page_state.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/models/session/session.h"

#include "core/result/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class SessionLiveChecks;
class SessionPageEvents;
class SessionPageHost;
class SessionTaggingFocus;
struct SessionPageServices;

/// The session's values and the box's recordings, folded into the page's next state.
/// - It keeps the newest value of each; `next` is none until the session has had a value.
/// - A failed session makes the page unknown; the first loaded one a fresh page showing its
///   videos, and every later one goes through `reduceSessionUpdate`. Either carries the stored
///   tagging focus.
/// - While a media server plays them, the box's recordings of the session join its videos.
/// - A page without a video yet whose session has one selects its first, following the live
///   edge or reviewing as that video is live or not. The selection, like every event a session
///   update causes, is in `follow`, to be queued once the state is published.
/// - The events that came or went since the page's session are told to the user.
/// Owned by the session page, whose parts it reads; main thread only.
class SessionUpdateFeed
{
public:
    struct Next
    {
        SessionPageState state;
        std::vector<SessionPageEvent> follow;
    };

    SessionUpdateFeed(SessionPageHost &host, const SessionPageServices &services,
                      const std::string &sessionId, SessionLiveChecks &live,
                      SessionPageEvents &events, const SessionTaggingFocus &focus,
                      std::int64_t &intentSeq)
        : m_host(host), m_services(services), m_sessionId(sessionId), m_live(live),
          m_events(events), m_focus(focus), m_intentSeq(intentSeq)
    {}

    void sessionChanged(Result<Session> result) { m_lastSessionResult = std::move(result); }
    /// A box that cannot be read counts as one without recordings.
    void recordingsChanged(const Result<std::vector<BoxRecording>> &recordings);
    std::optional<Next> next();

private:
    SessionPageState nextStateFor(const Result<Session> &result,
                                  std::vector<SessionPageEvent> &follow);
    void selectInitial(const Session &session, std::vector<SessionPageEvent> &follow);

    SessionPageHost &m_host;
    const SessionPageServices &m_services;
    const std::string &m_sessionId;
    SessionLiveChecks &m_live;
    SessionPageEvents &m_events;
    const SessionTaggingFocus &m_focus;
    std::int64_t &m_intentSeq;
    std::optional<Result<Session>> m_lastSessionResult;
    std::vector<BoxRecording> m_recordings;
};

} // namespace zavro
