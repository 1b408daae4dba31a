#pragma once

#include "app/features/session/session_kinds.h"
#include "app/features/sport_engine/controller/operator_action_recorder.h"

#include "crdt/json/json_value.h"
#include "domain/models/scene/session_event.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AuthStateRepository;
class HandballCockpitModel;
class OperatorControlBarModel;
class SessionPageBloc;
class SportEngineCubit;
class TimerSource;

/// The events surface of the live tagging page: the sport engine's operator controls, as the
/// control bar or the handball cockpit, over the session's recent actions. Has controls only
/// while the sport engine's manifest offers them; events recorded through a view that outlives
/// this surface are recorded nowhere. Main thread only; owned by its page controller, which
/// feeds it the session's actions and the engine's changes.
class LiveTaggingEventsSurface
{
public:
    LiveTaggingEventsSurface(SessionPageBloc &page, QPointer<SportEngineCubit> sportEngine,
                             std::shared_ptr<const AuthStateRepository> auth,
                             OperatorControlServices controls, std::shared_ptr<TimerSource> timers);
    ~LiveTaggingEventsSurface();
    LiveTaggingEventsSurface(const LiveTaggingEventsSurface &) = delete;
    LiveTaggingEventsSurface &operator=(const LiveTaggingEventsSurface &) = delete;

    /// The session actions in the page's state, in the session's order; none before it loaded.
    static std::vector<SessionAction> actionsOf(const SessionPageBloc &page);

    bool hasOperatorControls() const { return m_manifest.has_value(); }
    EventsView eventsView() const;
    /// Whose name the operator views record new match events under.
    std::string eventOwnerId() const;
    OperatorControlBarModel *controlBar() const { return m_controlBar.get(); }
    HandballCockpitModel *cockpit() const { return m_cockpit.get(); }
    const std::vector<SessionAction> &actions() const { return m_actions; }

    /// The views show `actions` from now on.
    void setActions(std::vector<SessionAction> actions);
    /// Reads the sport engine's manifest again; true when the controls changed.
    bool refreshManifest();
    void dispose();

private:
    void updateViews();

    SessionPageBloc &m_page;
    QPointer<SportEngineCubit> m_sportEngine;
    std::shared_ptr<const AuthStateRepository> m_auth;
    OperatorControlServices m_controls;
    std::vector<SessionAction> m_actions;
    /// The manifest while the session's sport engine offers operator controls.
    std::optional<JsonValue> m_manifest;
    std::unique_ptr<OperatorControlBarModel> m_controlBar;
    std::unique_ptr<HandballCockpitModel> m_cockpit;
    /// Expires with this surface: a cockpit's late record goes nowhere.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
