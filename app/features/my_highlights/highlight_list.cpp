/*
 * Joins the user's approved roster slots with scene, entity and session documents to produce the
 * sorted rows of the highlights list. Lookup tables for team names, slots and sessions are built
 * first, so that one pass over the scenes can filter and fill each row without searching the other
 * lists again. Nothing is kept between calls, so a change in any input means a new call with the
 * complete lists.
 */
#include "app/features/my_highlights/highlight_list.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/crdt/entity_document_mapper.h"
#include "domain/crdt/scene_document_mapper.h"
#include "domain/documents/session/session_document.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace zavro {

std::vector<HighlightItem> highlightsFrom(const std::vector<CrdtDocument> &scenes,
                                          const std::vector<CrdtDocument> &entities,
                                          const std::vector<CrdtDocument> &sessions,
                                          const MyRosterSnapshot &snapshot,
                                          const std::optional<std::string> &personalEntityId)
{
    const auto slotIds = snapshot.slotIds();
    std::vector<HighlightItem> items;
    if (slotIds.empty())
        return items;

    std::unordered_map<std::string, std::string> teamNames;
    const EntityDocumentMapper entityMapper;
    for (const auto &document : entities) {
        const auto view = entityMapper.fromDocument(document);
        if (view && !view.value().name.empty())
            teamNames[view.value().id] = view.value().name;
    }
    // `emplace` keeps the first slot if an id occurs twice.
    std::unordered_map<std::string, MyRosterSlot> approved;
    for (const auto &slot : snapshot.approvedSlots())
        approved.emplace(slot.id, slot);
    std::unordered_map<std::string, std::optional<std::string>> sessionTeams;
    for (const auto &session : sessions)
        sessionTeams[session.id] = session.meta.entityId;
    const auto deletedSessions = SessionDocument::deletedIdsOf(sessions);

    const SceneDocumentMapper sceneMapper;
    for (const auto &document : scenes) {
        const auto read = sceneMapper.fromDocument(document);
        if (!read)
            continue;
        const auto &scene = read.value();
        if (scene.deleted)
            continue;
        const auto &parent = document.meta.parentDocumentId;
        if (parent && deletedSessions.count(*parent))
            continue;
        // Without a personal entity the whole check must be skipped: a scene with no team of its
        // own or from a session would otherwise compare equal to it, none to none, and be dropped.
        if (personalEntityId) {
            std::optional<std::string> team = document.meta.entityId;
            if (!team && parent) {
                if (const auto it = sessionTeams.find(*parent); it != sessionTeams.end())
                    team = it->second;
            }
            if (team == personalEntityId)
                continue;
        }
        // The search follows the scene's order, not the snapshot's: a scene tagging c then b, for
        // a user with slots b and c, matches c.
        const auto match = std::find_if(scene.rosterSlotIds.begin(), scene.rosterSlotIds.end(),
                                        [&](const std::string &id) { return slotIds.count(id); });
        if (match == scene.rosterSlotIds.end())
            continue;
        HighlightItem item;
        item.sceneId = document.id;
        item.title = scene.title;
        // Only the scene's own entity is looked up here; a team found through the session above
        // serves the filter and does not fill the name.
        if (document.meta.entityId) {
            if (const auto it = teamNames.find(*document.meta.entityId); it != teamNames.end())
                item.entityName = it->second;
        }
        item.timestamp = scene.time ? *scene.time : documentCreationTime(document);
        if (const auto it = approved.find(*match); it != approved.end())
            item.matchingSlot = it->second;
        item.notes = scene.notes;
        items.push_back(std::move(item));
    }
    // A stable sort leaves scenes with equal timestamps in the order they came in, so rows do not
    // swap places between recomputations.
    std::stable_sort(
        items.begin(), items.end(),
        [](const HighlightItem &a, const HighlightItem &b) { return a.timestamp > b.timestamp; });
    return items;
}

} // namespace zavro
