#pragma once

#include "crdt/json/json_value.h"
#include "domain/models/scene/session_event.h"

#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AuthStateRepository;

/// The most recent actions the operator views of live tagging list at most.
inline constexpr std::size_t liveRecentActionLimit = 20;

/// One recent action as the operator views of live tagging show it.
struct RecentActionDigest
{
    std::string id;
    std::string eventType;
    /// The start in the given zone, 24-hour "HH:mm:ss".
    QString timestamp;
    /// The metadata's "shooter", else its "player"; none when neither is set.
    std::optional<std::string> subjectId;
    /// The running score "home:away" after this action when it is a goal, else empty.
    std::string score;

    bool operator==(const RecentActionDigest &) const = default;
    /// The map the operator views read: "id", "eventType", "timestamp", "subjectId" (null without
    /// one) and "score".
    QVariantMap toVariantMap() const;
};

/// The 20 newest actions, newest first (equal starts in their given order), with the running
/// score counted over all goals of the session, oldest first: a "SHOT" whose "outcome" is "goal"
/// counts for the away side when its "party_id" is "p2", for the home side otherwise.
std::vector<RecentActionDigest> recentActionDigest(const std::vector<SessionAction> &actions,
                                                   const QTimeZone &zone);

/// Whether the events surface shows the tracking cockpit rather than the operator control bar:
/// the manifest's "widgets" list holds an object whose "type" is "lineup_grid" or "LineupGrid".
/// A missing or malformed list, and elements that are no objects, choose the control bar.
bool wantsTrackingCockpit(const JsonValue &manifest);

/// Who owns the actions recorded in live tagging: the signed-in account's organisation, else its
/// user; the session itself while nobody is signed in or without the account repository.
std::string liveEventOwnerId(const AuthStateRepository *auth, const std::string &sessionId);

} // namespace zavro
