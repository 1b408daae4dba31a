#pragma once

#include "domain/models/collection/collection.h"
#include "domain/models/entity/sport_template_option.h"
#include "domain/models/scene/scene_v2.h"
#include "domain/models/scene/session_event.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/session/session_enums.h"
#include "domain/models/session/session_v2.h"
#include "domain/models/session/video_v2.h"
#include "domain/models/tactics/tactics_board.h"
#include "domain/models/tag/scene_tag_definition.h"

#include "crdt/document/crdt_document.h"
#include "crdt/json/json_value.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Turns shared documents into the domain's models, through the typed readers of the schema
/// modules (domain/documents). Stateless and pure: it reads no database,
/// clock or setting and caches nothing; one instance serves the whole process.
///
/// A single-document read fails with a decoding failure when a strictly read value has the wrong
/// kind or a present time does not parse; missing values take their defaults. Readers of many
/// documents (the children of a session, the `...List` readers) skip a document that fails and
/// log a warning with its id, so one bad document from a peer does not hide all the others; the
/// `...List` readers also pass over documents of other types.
class CrdtMaterializer
{
public:
    CrdtMaterializer();

    // Sessions and videos.

    /// Scenes from the document's own map "scenes"; no session actions.
    Result<SessionV2> materializeSession(const CrdtDocument &document) const;
    /// Scenes and session actions from `children` (other types ignored), in their order.
    Result<SessionV2>
    materializeSessionWithChildren(const CrdtDocument &document,
                                   const std::vector<CrdtDocument> &children) const;
    /// One element map of the add-only set "videos".
    Result<VideoV2> materializeVideo(const nlohmann::ordered_json &entry) const;
    /// The first video with an id and a usable time line that is not purged.
    Result<std::optional<VideoV2>> firstVideoOf(const CrdtDocument &document) const;
    /// The element maps of "videos" in entry order; elements that are not maps are skipped.
    std::vector<JsonValue> sessionVideoEntries(const CrdtDocument &document) const;
    std::set<std::string> purgedVideoIdsOf(const CrdtDocument &document) const;
    std::set<std::string> deletedSessionIds(const std::vector<CrdtDocument> &documents) const;

    Result<std::optional<std::string>> titleOf(const CrdtDocument &document) const;
    Result<SessionType> sessionTypeOf(const CrdtDocument &document) const;
    Result<std::optional<std::string>> sessionHomeEntityId(const CrdtDocument &document) const;
    Result<std::optional<std::string>> sessionAwayEntityId(const CrdtDocument &document) const;
    /// Trimmed; none when blank.
    std::optional<std::string> sessionOpponentNameOf(const CrdtDocument &document) const;
    std::optional<std::string> sessionAnalyzedTeamNameOf(const CrdtDocument &document) const;
    /// None when empty (not trimmed).
    std::optional<std::string> sessionSportModeIdOf(const CrdtDocument &document) const;
    bool sessionHasExpectedDuration(const CrdtDocument &document) const;
    bool playerAccessOf(const CrdtDocument &document) const;
    /// True unless the flag says otherwise.
    bool playerAudioEnabledOf(const CrdtDocument &document) const;
    bool uploadExcludedOf(const CrdtDocument &document) const;
    /// The stored scheduled start, or none; never the creation time.
    std::optional<std::chrono::system_clock::time_point>
    sessionScheduledStart(const CrdtDocument &document) const;
    /// The stored start is a zone-less (local) time not covered by a "utc" marker at least as new.
    bool sessionScheduledStartNeedsUtcMigration(const CrdtDocument &document) const;
    /// For a legacy local start: that time in UTC as "2024-03-01T09:00:00.000Z".
    std::optional<std::string>
    sessionScheduledStartUtcMigration(const CrdtDocument &document) const;

    // Scenes, session actions and container scenes.

    Result<SceneV2> materializeScene(const CrdtDocument &document) const;
    Result<SessionAction> materializeSessionAction(const CrdtDocument &document) const;
    /// `video` is normally `firstVideoOf` the scene's session; without one the start is 0.
    Result<ContainerScene> materializeContainerScene(const CrdtDocument &document,
                                                     const std::string &sessionId,
                                                     const std::optional<VideoV2> &video) const;
    std::vector<ContainerScene>
    materializeContainerSceneList(const std::vector<CrdtDocument> &documents,
                                  const std::string &sessionId,
                                  const std::optional<VideoV2> &video) const;
    std::vector<std::string> sceneTagIdsOf(const CrdtDocument &document) const;
    std::vector<std::string> rosterSlotIdsOf(const CrdtDocument &document) const;
    /// A copy of the document's OR-set "tags", or a new empty set; the caller edits it and writes
    /// it back in a new document.
    SimpleOrSet sceneTagsSimpleSetOrInit(const CrdtDocument &document) const;
    bool isDeleted(const CrdtDocument &document) const;

    // Tag vocabulary, collections, tactics boards, entity configuration. A definition or category
    // without a label, a collection without a title and a board without a session give none.

    Result<std::optional<SceneTagDefinition>>
    materializeSceneTagDefinition(const CrdtDocument &document) const;
    Result<std::optional<SceneTagCategory>>
    materializeTagCategory(const CrdtDocument &document) const;
    Result<std::optional<Collection>> materializeCollection(const CrdtDocument &document) const;
    Result<std::optional<TacticsBoard>> materializeTacticsBoard(const CrdtDocument &document) const;
    std::vector<SceneTagDefinition>
    materializeSceneTagDefinitionList(const std::vector<CrdtDocument> &documents) const;
    std::vector<SceneTagCategory>
    materializeTagCategoryList(const std::vector<CrdtDocument> &documents) const;
    std::vector<Collection>
    materializeCollectionList(const std::vector<CrdtDocument> &documents) const;
    std::vector<TacticsBoard>
    materializeTacticsBoardList(const std::vector<CrdtDocument> &documents) const;
    std::vector<SessionV2> materializeSessionList(const std::vector<CrdtDocument> &documents) const;

    /// Register "type", else "collectionType", else "static".
    Result<std::string> collectionTypeStringOf(const CrdtDocument &document) const;
    std::vector<std::string> collectionStaticSceneIds(const CrdtDocument &document) const;
    Result<std::optional<std::string>>
    collectionFilterCriteriaJson(const CrdtDocument &document) const;

    Result<std::optional<std::string>> nameOf(const CrdtDocument &document) const;
    Result<std::optional<std::string>> shortNameOf(const CrdtDocument &document) const;
    /// "sportSlug", else "sport_slug"; a present empty text stops the fallback and gives none.
    std::optional<std::string> entitySportSlugOf(const CrdtDocument &document) const;
    std::vector<SportTemplateOption> entityEnabledSportModesOf(const CrdtDocument &document) const;
    /// Sorted by sort index; elements without a slug are skipped.
    std::vector<TacticsBoardDefault> entityTacticsDefaultsOf(const CrdtDocument &document) const;
    std::vector<TacticsBackground> entityTacticsBackgroundsOf(const CrdtDocument &document) const;

private:
    /// `type` empty: every document.
    template <typename T, typename Read>
    std::vector<T> readEach(const std::vector<CrdtDocument> &documents, std::string_view type,
                            Read &&read) const;

    ZavroLogger m_log;
};

} // namespace zavro
