/*
 * Gives callers one entry point for reading shared documents as domain models, handing each read
 * to the static reader of that document type. Reads of one document pass that reader's result on
 * unchanged, failure included. List reads run through readEach, which filters by type and turns a
 * failure into a logged skip. Session reads go further and attach scenes, either from the map
 * inside the session document or from separate child documents. The logger is the only member, so
 * calls depend on no earlier call.
 */
#include "domain/crdt/crdt_materializer.h"

#include "core/time/iso_time.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/documents/document_values.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"
#include "domain/documents/tactics/tactics_board_document.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/documents/video/video_entry.h"

#include <nlohmann/json.hpp>

namespace zavro {

// The readers live in the schema modules under domain/documents, beside the keys and writers of
// their document type; this class keeps one entry point for the many callers and adds the
// skipping and logging of list reads.

CrdtMaterializer::CrdtMaterializer() : m_log("CrdtMaterializer") {}

// Takes readers of two shapes, those returning Result<T> and those returning
// Result<std::optional<T>>, and picks the handling at compile time. Models keep the order of the
// documents and duplicates are not removed. The result can be shorter than the input, so never
// match the two by index.
template <typename T, typename Read>
std::vector<T> CrdtMaterializer::readEach(const std::vector<CrdtDocument> &documents,
                                          std::string_view type, Read &&read) const
{
    std::vector<T> models;
    for (const auto &document : documents) {
        // The type is tested before the read, so documents of other types cost no decoding and
        // raise no warning in a mixed list.
        if (!type.empty() && document.type != type)
            continue;
        auto model = read(document);
        if (!model) {
            m_log.warning("Skipping " + document.type + " " + document.id + ": " +
                          model.failure().toString());
            continue;
        }
        // Dereferencing the Result gives a reference, so the type is decayed before the
        // comparison; without that the optional branch would never be chosen. An empty optional is
        // a successful read with nothing to show and is dropped without a log line. Five
        // documents, of which one has another type, one fails and one reads as empty, give two
        // models and one warning.
        if constexpr (std::is_same_v<std::decay_t<decltype(*model)>, std::optional<T>>) {
            if (*model)
                models.push_back(std::move(**model));
        } else {
            models.push_back(std::move(model).value());
        }
    }
    return models;
}

// A failure in the session's own fields fails the whole read, while a failure in a scene costs
// only that scene. A document without the scenes map is still a valid session.
Result<SessionV2> CrdtMaterializer::materializeSession(const CrdtDocument &document) const
{
    ZAVRO_READ(session, SessionDocument::read(document, m_log));
    if (const auto *scenes = document.maps.find(SessionKeys::scenes)) {
        for (const auto &[key, child] : scenes->active()) {
            // Being in the scenes map is what makes a child a scene here; its type is not
            // compared, unlike in materializeSessionWithChildren.
            auto scene = materializeScene(*child);
            if (!scene) {
                m_log.warning("Skipping scene " + child->id + " of session " + document.id + ": " +
                              scene.failure().toString());
                continue;
            }
            // The deleted mark is part of the scene model, so it can only be tested after a
            // successful read. Three children, one failing and one deleted, leave one scene in the
            // session and one warning in the log.
            if (!scene->deleted)
                session.scenes.push_back(std::move(scene).value());
        }
    }
    return session;
}

// The scenes map of the session document is not consulted here, so a scene present both there and
// in `children` is added once. Nothing checks that a child belongs to this session; the caller
// must pass the right ones.
Result<SessionV2>
CrdtMaterializer::materializeSessionWithChildren(const CrdtDocument &document,
                                                 const std::vector<CrdtDocument> &children) const
{
    ZAVRO_READ(session, SessionDocument::read(document, m_log));
    for (const auto &child : children) {
        // The type of each child selects its reader. A child that is neither a scene nor a session
        // action falls through without a warning, so callers may pass a mixed list.
        if (child.type == SceneKeys::type) {
            auto scene = materializeScene(child);
            if (!scene) {
                m_log.warning("Skipping scene " + child.id + " of session " + document.id + ": " +
                              scene.failure().toString());
                continue;
            }
            if (!scene->deleted)
                session.scenes.push_back(std::move(scene).value());
        } else if (child.type == SessionActionKeys::type) {
            auto action = materializeSessionAction(child);
            if (!action) {
                m_log.warning("Skipping session action " + child.id + " of session " + document.id +
                              ": " + action.failure().toString());
                continue;
            }
            session.sessionActions.push_back(std::move(action).value());
        }
    }
    return session;
}

// Sees one entry and not its document. To leave out purged videos, a caller has to compare ids
// with purgedVideoIdsOf.
Result<VideoV2> CrdtMaterializer::materializeVideo(const nlohmann::ordered_json &entry) const
{
    return VideoEntry::read(entry, m_log);
}

// Callers have two levels to test: a failed Result means the read broke, while a successful one
// holding an empty optional means that no video qualified.
Result<std::optional<VideoV2>> CrdtMaterializer::firstVideoOf(const CrdtDocument &document) const
{
    return VideoEntry::firstOf(document, m_log);
}

std::vector<JsonValue> CrdtMaterializer::sessionVideoEntries(const CrdtDocument &document) const
{
    return VideoEntry::entriesOf(document);
}

std::set<std::string> CrdtMaterializer::purgedVideoIdsOf(const CrdtDocument &document) const
{
    return VideoEntry::purgedIdsOf(document);
}

std::set<std::string>
CrdtMaterializer::deletedSessionIds(const std::vector<CrdtDocument> &documents) const
{
    return SessionDocument::deletedIdsOf(documents);
}

// Goes through the session reader for both document types, which works only while the two keys are
// equal. If either key changes, the build stops instead of collection titles silently going
// missing.
Result<std::optional<std::string>> CrdtMaterializer::titleOf(const CrdtDocument &document) const
{
    // Sessions and collections keep their title under the same key.
    static_assert(SessionKeys::title == CollectionKeys::title);
    return SessionDocument::titleOf(document);
}

Result<SessionType> CrdtMaterializer::sessionTypeOf(const CrdtDocument &document) const
{
    return SessionDocument::typeOf(document);
}

Result<std::optional<std::string>>
CrdtMaterializer::sessionHomeEntityId(const CrdtDocument &document) const
{
    return SessionDocument::homeEntityIdOf(document);
}

Result<std::optional<std::string>>
CrdtMaterializer::sessionAwayEntityId(const CrdtDocument &document) const
{
    return SessionDocument::awayEntityIdOf(document);
}

// The return type has no place for a failure, so a caller that gets none cannot learn why. The
// home and away ids above return a Result and can report one.
std::optional<std::string>
CrdtMaterializer::sessionOpponentNameOf(const CrdtDocument &document) const
{
    return SessionDocument::opponentNameOf(document);
}

std::optional<std::string>
CrdtMaterializer::sessionAnalyzedTeamNameOf(const CrdtDocument &document) const
{
    return SessionDocument::analyzedTeamNameOf(document);
}

std::optional<std::string>
CrdtMaterializer::sessionSportModeIdOf(const CrdtDocument &document) const
{
    return SessionDocument::sportModeIdOf(document);
}

bool CrdtMaterializer::sessionHasExpectedDuration(const CrdtDocument &document) const
{
    return SessionDocument::hasExpectedDuration(document);
}

// The three switches share one reader and differ only in the enum value passed. The default for a
// missing flag is therefore chosen behind that value, not in this class.
bool CrdtMaterializer::playerAccessOf(const CrdtDocument &document) const
{
    return SessionDocument::switchOf(document, SessionSwitch::PlayerAccess);
}

bool CrdtMaterializer::playerAudioEnabledOf(const CrdtDocument &document) const
{
    return SessionDocument::switchOf(document, SessionSwitch::PlayerAudioEnabled);
}

bool CrdtMaterializer::uploadExcludedOf(const CrdtDocument &document) const
{
    return SessionDocument::switchOf(document, SessionSwitch::UploadExcluded);
}

std::optional<std::chrono::system_clock::time_point>
CrdtMaterializer::sessionScheduledStart(const CrdtDocument &document) const
{
    return SessionDocument::scheduledStartOf(document);
}

bool CrdtMaterializer::sessionScheduledStartNeedsUtcMigration(const CrdtDocument &document) const
{
    return SessionDocument::scheduledStartNeedsUtcMigration(document);
}

// Only computes the replacement text and leaves the document as it is; storing it is up to the
// caller. None means there is nothing to write, so this can be called on sessions that were never
// in local time.
std::optional<std::string>
CrdtMaterializer::sessionScheduledStartUtcMigration(const CrdtDocument &document) const
{
    if (!sessionScheduledStartNeedsUtcMigration(document))
        return std::nullopt;
    const auto start = sessionScheduledStart(document);
    // The check above and this read are separate calls, and the read may still give none, so the
    // guard must stay before the dereference.
    if (!start)
        return std::nullopt;
    // If local time is one hour ahead of UTC, a stored 10:00 without a zone becomes 09:00 with a
    // closing Z.
    return formatIsoTimeUtc(*start);
}

// A deleted scene is a successful read with `deleted` set, not a failure. Both session readers
// rely on this to drop such scenes without a warning.
Result<SceneV2> CrdtMaterializer::materializeScene(const CrdtDocument &document) const
{
    return SceneDocument::read(document);
}

Result<SessionAction> CrdtMaterializer::materializeSessionAction(const CrdtDocument &document) const
{
    return SessionActionDocument::read(document);
}

Result<ContainerScene>
CrdtMaterializer::materializeContainerScene(const CrdtDocument &document,
                                            const std::string &sessionId,
                                            const std::optional<VideoV2> &video) const
{
    return SceneDocument::readContainerScene(document, sessionId, video);
}

// One session id and one video apply to the whole list, so the scenes passed in should belong to
// the same session. Resolve the video once with firstVideoOf before the call.
std::vector<ContainerScene>
CrdtMaterializer::materializeContainerSceneList(const std::vector<CrdtDocument> &documents,
                                                const std::string &sessionId,
                                                const std::optional<VideoV2> &video) const
{
    return readEach<ContainerScene>(documents, SceneKeys::type, [&](const CrdtDocument &document) {
        return materializeContainerScene(document, sessionId, video);
    });
}

std::vector<std::string> CrdtMaterializer::sceneTagIdsOf(const CrdtDocument &document) const
{
    return SceneDocument::tagIds(document);
}

std::vector<std::string> CrdtMaterializer::rosterSlotIdsOf(const CrdtDocument &document) const
{
    return SceneDocument::rosterSlotIds(document);
}

SimpleOrSet CrdtMaterializer::sceneTagsSimpleSetOrInit(const CrdtDocument &document) const
{
    return SceneDocument::tagSet(document);
}

bool CrdtMaterializer::isDeleted(const CrdtDocument &document) const
{
    return isDocumentDeleted(document);
}

// Three outcomes are possible: a failure, a success without a value when the label is missing, and
// a definition. The list form logs the first, drops the second quietly and keeps the third.
Result<std::optional<SceneTagDefinition>>
CrdtMaterializer::materializeSceneTagDefinition(const CrdtDocument &document) const
{
    return TagDefinitionDocument::read(document);
}

Result<std::optional<SceneTagCategory>>
CrdtMaterializer::materializeTagCategory(const CrdtDocument &document) const
{
    return TagCategoryDocument::read(document);
}

Result<std::optional<Collection>>
CrdtMaterializer::materializeCollection(const CrdtDocument &document) const
{
    return CollectionDocument::read(document);
}

Result<std::optional<TacticsBoard>>
CrdtMaterializer::materializeTacticsBoard(const CrdtDocument &document) const
{
    return TacticsBoardDocument::read(document);
}

std::vector<SceneTagDefinition> CrdtMaterializer::materializeSceneTagDefinitionList(
    const std::vector<CrdtDocument> &documents) const
{
    // The reader's nested optional is passed on as it is; readEach unwraps it.
    return readEach<SceneTagDefinition>(documents, TagDefinitionKeys::type, [&](const auto &d) {
        return TagDefinitionDocument::read(d);
    });
}

std::vector<SceneTagCategory>
CrdtMaterializer::materializeTagCategoryList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<SceneTagCategory>(documents, TagCategoryKeys::type,
                                      [&](const auto &d) { return TagCategoryDocument::read(d); });
}

std::vector<Collection>
CrdtMaterializer::materializeCollectionList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<Collection>(documents, CollectionKeys::type,
                                [&](const auto &d) { return CollectionDocument::read(d); });
}

std::vector<TacticsBoard>
CrdtMaterializer::materializeTacticsBoardList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<TacticsBoard>(documents, TacticsBoardKeys::type,
                                  [&](const auto &d) { return TacticsBoardDocument::read(d); });
}

std::vector<SessionV2>
CrdtMaterializer::materializeSessionList(const std::vector<CrdtDocument> &documents) const
{
    // Uses materializeSession and not the bare session reader, so listed sessions carry the scenes
    // of their own map, but no session actions. An unreadable session is left out, whereas an
    // unreadable scene only shortens its session.
    return readEach<SessionV2>(documents, SessionKeys::type,
                               [&](const auto &d) { return materializeSession(d); });
}

Result<std::string> CrdtMaterializer::collectionTypeStringOf(const CrdtDocument &document) const
{
    return CollectionDocument::typeStringOf(document);
}

std::vector<std::string>
CrdtMaterializer::collectionStaticSceneIds(const CrdtDocument &document) const
{
    return CollectionDocument::staticSceneIdsOf(document);
}

Result<std::optional<std::string>>
CrdtMaterializer::collectionFilterCriteriaJson(const CrdtDocument &document) const
{
    return CollectionDocument::filterCriteriaTextOf(document);
}

Result<std::optional<std::string>> CrdtMaterializer::nameOf(const CrdtDocument &document) const
{
    return EntityDocument::nameOf(document);
}

Result<std::optional<std::string>> CrdtMaterializer::shortNameOf(const CrdtDocument &document) const
{
    return EntityDocument::shortNameOf(document);
}

std::optional<std::string> CrdtMaterializer::entitySportSlugOf(const CrdtDocument &document) const
{
    return EntityDocument::sportSlugOf(document);
}

// An empty list is the only sign of trouble a caller can get, because the return type cannot carry
// a failure.
std::vector<SportTemplateOption>
CrdtMaterializer::entityEnabledSportModesOf(const CrdtDocument &document) const
{
    return EntityDocument::enabledSportModesOf(document);
}

std::vector<TacticsBoardDefault>
CrdtMaterializer::entityTacticsDefaultsOf(const CrdtDocument &document) const
{
    return EntityDocument::tacticsDefaultsOf(document);
}

std::vector<TacticsBackground>
CrdtMaterializer::entityTacticsBackgroundsOf(const CrdtDocument &document) const
{
    return EntityDocument::tacticsBackgroundsOf(document);
}

} // namespace zavro
