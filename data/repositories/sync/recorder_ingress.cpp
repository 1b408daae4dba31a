/*
 * Works out, from its arguments alone and with no state of its own, what a box delivery left
 * behind. `skippedFrontier` turns the delivered changes and two key sets into one clock per node;
 * `withSkippedFrontier` raises a version vector by it, and `parkedHoleCoveredBy` tells which
 * skipped keys lie under it and so need a hole to be asked for again. The other functions sort
 * document types into overlapping groups and build the texts this bookkeeping is filed under.
 */
#include "data/repositories/sync/recorder_ingress.h"

#include "core/format/sorted_join.h"
#include "core/json/json_members.h"
#include "data/repositories/sync/incoming_change.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/roster_slot/roster_slot_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/tactics/tactics_board_document.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/permissions/permission_context.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

namespace zavro::RecorderIngress {

namespace {

using Json = nlohmann::ordered_json;

std::string joined(const std::set<std::string> &parts)
{
    return sortedJoin(std::vector<std::string>(parts.begin(), parts.end()), ",");
}

const char *text(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The groups are not exclusive: tag categories and tag definitions are admin-only as well, and
// roster slots are both admin-only and never relayed, so a caller's order of checks matters.
bool isProOnlyType(std::string_view type)
{
    return type == SceneKeys::type || type == SessionActionKeys::type ||
           type == CollectionKeys::type || type == TagCategoryKeys::type ||
           type == TagDefinitionKeys::type || type == TacticsBoardKeys::type;
}

bool isNeverRelayedType(std::string_view type)
{
    return type == RosterSlotKeys::type;
}

bool isAdminOnlyType(std::string_view type)
{
    return type == EntityKeys::type || type == TagCategoryKeys::type ||
           type == TagDefinitionKeys::type || type == RosterSlotKeys::type;
}

std::string skippedPeerId(const std::string &recorderId)
{
    return "recorder_skipped:" + recorderId;
}

std::string parkedPrefix(const std::string &recorderId)
{
    // The closing colon keeps ids apart in a prefix search: without it, "box1" would also match
    // what is filed under "box12".
    return "recorder_parked:" + recorderId + ":";
}

std::string rightsFingerprint(RecorderRelayScope scope, const PermissionContext *context,
                              const ServerAuthSession *session, bool trusted)
{
    std::vector<std::string> lines;
    lines.push_back(recorderRelayScopeText(scope));
    // A context without a user id falls back to the session's user, while the memberships below
    // come from the context as soon as there is one, even when it lists none.
    std::string user;
    if (context && context->userId)
        user = *context->userId;
    else if (session)
        user = session->userId;
    lines.push_back(user);
    const auto &memberships =
        context ? context->memberships
                : (session ? session->entityMemberships : std::vector<EntityMembership>{});
    for (const auto &m : memberships) {
        // Roles are sorted within the line and the lines are sorted later, so the same rights
        // listed in another order give the same fingerprint.
        std::vector<std::string> roles;
        for (const auto &role : m.roles)
            roles.push_back(memberRoleName(role));
        lines.push_back(m.entityId + "|" + sortedJoin(roles, ",") + "|" + text(m.canTag) + "|" +
                        taggingModeName(m.taggingMode) + "|" + text(m.canViewSessionEvents));
    }
    lines.push_back("admin:" + (context ? joined(context->boxAdminEntities) : std::string{}));
    lines.push_back("slots:" + (context && context->ownRosterSlotIds
                                    ? joined(*context->ownRosterSlotIds)
                                    : std::string{}));
    lines.push_back(std::string("trust:") + (trusted ? "1" : "0"));
    const auto body = sortedJoin(lines, "\n");
    const auto digest =
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256);
    // 16 hex characters are the first 8 bytes of the digest.
    return digest.toHex().left(16).toStdString();
}

SkippedFrontier skippedFrontier(const std::vector<Json> &changes,
                                const std::set<std::string> &committedKeys,
                                const std::set<std::string> &skippedKeys)
{
    // Both maps are ordered, so the walk below meets a node's clocks in ascending order; one clock
    // may hold several keys.
    std::map<std::string, std::map<Hlc, std::set<std::string>>> byNode;
    for (const auto &change : changes) {
        const auto text = jsonText(change, "hlc");
        if (!text)
            continue;
        const auto parsed = Hlc::parse(*text);
        if (!parsed)
            continue;
        const auto &hlc = parsed.value();
        byNode[hlc.nodeId][hlc].insert(canonicalIngressKey(change));
    }
    SkippedFrontier frontier;
    for (const auto &[node, clocks] : byNode) {
        for (const auto &[hlc, keys] : clocks) {
            bool handled = true;
            bool skipped = false;
            for (const auto &key : keys) {
                // Checked first, so a key in both sets counts as skipped.
                if (skippedKeys.contains(key))
                    skipped = true;
                else if (!committedKeys.contains(key))
                    handled = false;
            }
            // Ends this node's walk, not the others'. Passing an open key would tell the box that
            // it was dealt with.
            if (!handled)
                break;
            // With clocks 1 skipped, 2 committed, 3 skipped, 4 open and 5 skipped, the frontier is
            // 3. A node whose passed clocks were all committed gets no entry.
            if (skipped)
                frontier.insert_or_assign(node, hlc);
        }
    }
    return frontier;
}

std::optional<SyncHole> parkedHoleCoveredBy(const std::string &skippedKey,
                                            const SkippedFrontier &frontier)
{
    // A skipped key is read as clock text, a NUL, then the document id; anything else gives no
    // hole.
    const auto nul = skippedKey.find('\0');
    if (nul == std::string::npos)
        return std::nullopt;
    const auto hlcText = skippedKey.substr(0, nul);
    const auto documentId = skippedKey.substr(nul + 1);
    const auto parsed = Hlc::parse(hlcText);
    if (!parsed || documentId.empty())
        return std::nullopt;
    // The bound itself is covered: with a frontier at 5, keys at 3 and 5 give a hole and one at 7
    // does not, as the box may still offer it.
    const auto bound = frontier.find(parsed.value().nodeId);
    if (bound == frontier.end() || bound->second < parsed.value())
        return std::nullopt;
    return SyncHole{hlcText, documentId};
}

std::map<std::string, Hlc> withSkippedFrontier(std::map<std::string, Hlc> local,
                                               const SkippedFrontier &frontier)
{
    for (const auto &[node, hlc] : frontier) {
        const auto it = local.find(node);
        // Raises only, so a local clock already ahead of the frontier stays.
        if (it == local.end() || it->second < hlc)
            local.insert_or_assign(node, hlc);
    }
    return local;
}

} // namespace zavro::RecorderIngress
