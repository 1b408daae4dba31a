/*
 * Prepares what live tagging needs around its events: the list of recent actions with running
 * scores, the choice between two event surfaces, and the owner id for recorded actions. The digest
 * sorts the actions twice, first oldest first to count goals, then newest first to list them. The
 * functions keep no state, and missing or oddly typed metadata and manifest entries lead to a
 * fallback value.
 */
#include "app/features/session/view/widgets/live_tagging_events_digest.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_auth_session.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <map>

namespace zavro {
namespace {

// The type is tested before get_ref, which throws when the value is not a string. A missing key or
// a value of another type is simply no match.
bool metadataIs(const SessionAction &action, const std::string &key, std::string_view value)
{
    const auto it = action.metadata.find(key);
    return it != action.metadata.end() && it->second.get().is_string() &&
           it->second.get().get_ref<const std::string &>() == value;
}

/// A subject is normally a text id; a number is kept as its JSON text, and null counts as unset.
std::optional<std::string> metadataText(const SessionAction &action, const std::string &key)
{
    const auto it = action.metadata.find(key);
    if (it == action.metadata.end() || it->second.isNull())
        return std::nullopt;
    const auto &value = it->second.get();
    if (value.is_string())
        return value.get<std::string>();
    // The number 7 becomes "7"; objects, arrays and booleans are also written out as JSON.
    return value.dump();
}

bool isGoal(const SessionAction &action)
{
    return action.eventType == "SHOT" && metadataIs(action, "outcome", "goal");
}

} // namespace

QVariantMap RecentActionDigest::toVariantMap() const
{
    // The "subjectId" key stays in the map without a subject, holding an invalid QVariant.
    return {
        {QStringLiteral("id"), QString::fromStdString(id)},
        {QStringLiteral("eventType"), QString::fromStdString(eventType)},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("subjectId"),
         subjectId ? QVariant(QString::fromStdString(*subjectId)) : QVariant()},
        {QStringLiteral("score"), QString::fromStdString(score)},
    };
}

std::vector<RecentActionDigest> recentActionDigest(const std::vector<SessionAction> &actions,
                                                   const QTimeZone &zone)
{
    // Sorts pointers rather than copying the actions; they point into the caller's vector and are
    // used only during this call.
    std::vector<const SessionAction *> ordered;
    ordered.reserve(actions.size());
    for (const auto &action : actions)
        ordered.push_back(&action);
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const SessionAction *a, const SessionAction *b) { return a->startTime < b->startTime; });

    // Scores are counted over the whole list before the limit cuts it, so a listed goal includes
    // goals too old to be listed. Goals by home, "p2" and home again are stored as "1:0", "1:1"
    // and "2:1".
    std::map<std::string, std::string> scores;
    int home = 0;
    int away = 0;
    for (const auto *action : ordered) {
        if (!isGoal(*action))
            continue;
        // A goal without a party is the home side's: single-team sessions record no party.
        if (metadataIs(*action, "party_id", "p2"))
            ++away;
        else
            ++home;
        scores[action->uuid] = std::to_string(home) + ":" + std::to_string(away);
    }

    // Filled from a second stable sort instead of by walking the first one backwards, which would
    // also turn round actions with equal starts. The first sort left those in their given order,
    // and this one keeps it.
    std::vector<RecentActionDigest> digest;
    // Newest first, but actions of one instant keep their given order.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const SessionAction *a, const SessionAction *b) { return a->startTime > b->startTime; });
    for (const auto *action : ordered) {
        if (digest.size() == liveRecentActionLimit)
            break;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            action->startTime.time_since_epoch())
                            .count();
        const auto score = scores.find(action->uuid);
        // A "shooter" that is missing or null falls back to "player", while an empty text counts
        // as set. The goal test is repeated because scores are found by uuid: an action that is no
        // goal but shares a goal's uuid gets no score.
        digest.push_back(RecentActionDigest{
            action->uuid,
            action->eventType,
            QDateTime::fromMSecsSinceEpoch(ms, zone).toString(QStringLiteral("HH:mm:ss")),
            metadataText(*action, "shooter") ? metadataText(*action, "shooter")
                                             : metadataText(*action, "player"),
            score != scores.end() && isGoal(*action) ? score->second : std::string{},
        });
    }
    return digest;
}

bool wantsTrackingCockpit(const JsonValue &manifest)
{
    const auto &object = manifest.get();
    if (!object.is_object())
        return false;
    const auto widgets = object.find("widgets");
    if (widgets == object.end() || !widgets->is_array())
        return false;
    // One matching widget is enough, so malformed elements beside it do not matter. The type must
    // match one of the two spellings exactly, including case.
    return std::any_of(widgets->begin(), widgets->end(), [](const nlohmann::ordered_json &widget) {
        if (!widget.is_object())
            return false;
        const auto type = widget.find("type");
        return type != widget.end() && type->is_string() &&
               (*type == "lineup_grid" || *type == "LineupGrid");
    });
}

std::string liveEventOwnerId(const AuthStateRepository *auth, const std::string &sessionId)
{
    // A null repository is never called; it takes the same path as a repository without a
    // signed-in state, and the session id is returned.
    const auto state = auth ? auth->current() : std::nullopt;
    if (!state)
        return sessionId;
    const auto &session = state->session;
    // An empty organisation id names no organisation; the action would have no owner.
    if (session.orgId && !session.orgId->empty())
        return *session.orgId;
    return session.userId;
}

} // namespace zavro
