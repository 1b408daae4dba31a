/*
 * Rates a box's health answer against the signed-in account. The policy asks its two callbacks
 * afresh on every assessment, so a sign-in or a new admin token counts from the next call on. The
 * protocol version is judged first, then the box's mode decides which of the account rules
 * applies.
 */
#include "domain/features/box/recorder_compatibility.h"

#include <algorithm>

namespace zavro {

std::string_view recorderIncompatibilityName(RecorderIncompatibility reason)
{
    switch (reason) {
    case RecorderIncompatibility::ProtocolTooOld: return "protocolTooOld";
    case RecorderIncompatibility::ModeMismatch: return "modeMismatch";
    case RecorderIncompatibility::NoSharedOrg: return "noSharedOrg";
    case RecorderIncompatibility::ForeignBox: return "foreignBox";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "unknown";
}

bool recorderAcceptsSession(const RecorderHealth &health, const ServerAuthSession &session)
{
    const auto orgIds = session.allOrgIds();
    // One shared organisation is enough, whatever the user's role; the teams are looked at only
    // when none is shared.
    for (const auto &orgId : health.authorizedOrgIds)
        if (std::find(orgIds.begin(), orgIds.end(), orgId) != orgIds.end())
            return true;
    for (const auto &membership : session.entityMemberships) {
        const bool qualifies = membership.isTeamAdmin ||
                               membership.roles.count(MemberRole::Trainer) > 0 ||
                               membership.roles.count(MemberRole::Betreuer) > 0;
        // A plain member's team does not count, even when the box serves it.
        if (!qualifies)
            continue;
        for (const auto &entity : health.entities)
            if (entity.id == membership.entityId)
                return true;
    }
    return false;
}

SessionRecorderCompatibilityPolicy::SessionRecorderCompatibilityPolicy(int minimumProtocolVersion,
                                                                       SessionSource session,
                                                                       AdministersCheck administers)
    : m_minimumProtocolVersion(minimumProtocolVersion), m_session(std::move(session)),
      m_administers(std::move(administers))
{}

std::optional<RecorderIncompatibility>
SessionRecorderCompatibilityPolicy::assess(const RecorderHealth &health) const
{
    // A box that names no version passes. With a minimum of 3, version 2 is too old and version 3
    // is accepted.
    if (health.protocolVersion && *health.protocolVersion < m_minimumProtocolVersion)
        return RecorderIncompatibility::ProtocolTooOld;
    // An empty callback counts as "no admin token", and an empty session source below as "signed
    // out".
    const bool administers = m_administers && m_administers(health.recorderId);
    const auto session = m_session ? m_session() : std::nullopt;
    if (health.mode == RecorderMode::Pro) {
        // Has to come before the session checks: an admin token makes a Pro box suit even a
        // signed-out user.
        if (administers)
            return std::nullopt;
        if (!session)
            return RecorderIncompatibility::ModeMismatch;
        if (!recorderAcceptsSession(health, *session))
            return RecorderIncompatibility::NoSharedOrg;
        return std::nullopt;
    }
    // A Community box suits anyone who is signed out; a signed-in user needs its admin token.
    if (session && !administers)
        return RecorderIncompatibility::ForeignBox;
    return std::nullopt;
}

} // namespace zavro
