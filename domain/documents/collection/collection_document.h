#pragma once

#include "domain/models/collection/collection.h"

#include "crdt/document/crdt_document.h"
#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

/// The keys of a collection document and of the filter criteria its dynamic form stores.
struct CollectionKeys
{
    static constexpr std::string_view type = "collection";
    static constexpr std::string_view title = "title";
    /// "static" or "dynamic"; older writers used `legacyCollectionType`.
    static constexpr std::string_view collectionType = "type";
    static constexpr std::string_view legacyCollectionType = "collectionType";
    static constexpr std::string_view staticType = "static";
    static constexpr std::string_view dynamicType = "dynamic";
    static constexpr std::string_view sceneIds = "sceneIds";
    /// "players" releases the collection to the players.
    static constexpr std::string_view visibility = "visibility";
    static constexpr std::string_view playersVisibility = "players";
    static constexpr std::string_view trainerOnlyVisibility = "trainerOnly";
    /// A JSON text with the criteria below.
    static constexpr std::string_view filterCriteria = "filterCriteria";
    static constexpr std::string_view ownerId = "ownerId";

    static constexpr std::string_view criteriaTags = "tags";
    static constexpr std::string_view criteriaRosterSlotIds = "rosterSlotIds";
    static constexpr std::string_view criteriaSessionIds = "sessionIds";
    static constexpr std::string_view criteriaEntityId = "entityId";
    static constexpr std::string_view criteriaDateFrom = "dateFrom";
    static constexpr std::string_view criteriaDateTo = "dateTo";
};

/// The schema of a collection document: its typed reads and the values its writers store.
class CollectionDocument
{
public:
    /// None without a title. Criteria text that cannot be read as criteria (no JSON object, a
    /// malformed date, a value of the wrong kind) gives the collection without criteria.
    static Result<std::optional<Collection>> read(const CrdtDocument &document);
    static Result<std::string> typeStringOf(const CrdtDocument &document);
    static std::vector<std::string> staticSceneIdsOf(const CrdtDocument &document);
    static Result<std::optional<std::string>> filterCriteriaTextOf(const CrdtDocument &document);
    static Result<std::optional<std::string>> titleOf(const CrdtDocument &document);
    /// Released to players; a failure for a visibility of the wrong kind.
    static Result<bool> releasedToPlayersOf(const CrdtDocument &document);

    /// The stored text of criteria: compact JSON with the six keys in their order, null for what
    /// is absent, dates as UTC ISO-8601 with a trailing "Z".
    static std::string filterCriteriaText(const FilterCriteria &criteria);
    /// The registers a write of the whole collection sets, in their order: title, type,
    /// criteria text (null without), visibility and owner (null without).
    static std::vector<std::pair<std::string_view, JsonValue>>
    registersOf(const Collection &collection);
};

} // namespace zavro
