#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the session's views tell apart, so that they compare against
/// `SessionKinds.GateDenied` rather than against a name. QML knows every value of the namespace
/// by its name alone, so the names do not repeat across its enums.
namespace session_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(SessionKinds)

/// What the gate in front of a session shows: the refusal, the wait for the release to players,
/// the workspace, or the notice of a deleted session.
enum class GateView { GateDenied, GateWaiting, GateWorkspace, GateDeleted };
Q_ENUM_NS(GateView)

/// What the session media player shows over its video: the player, the no-source content or the
/// failure content.
enum class PlayerContent { PlayerShown, PlayerNoSource, PlayerFailure };
Q_ENUM_NS(PlayerContent)

/// Which operator view the live tagging's events surface shows: none without operator
/// controls, the control bar, or the cockpit of a manifest with a line-up grid.
enum class EventsView { NoEventsView, EventsControlBar, EventsCockpit };
Q_ENUM_NS(EventsView)
} // namespace session_kinds

using session_kinds::EventsView;
using session_kinds::GateView;
using session_kinds::PlayerContent;

} // namespace zavro
