/*
 * Narrows an entity's sessions to the games against one opponent and lists their scenes.
 * watchScenes combines the scene and session streams, filters the sessions with isOpponentGame and
 * passes the rest to the shared helpers for videos and conversion. watchHeader is independent of
 * that and follows the opponent's own document for its name. Failures thrown while combining reach
 * the listener as failure values through asResults.
 */
#include "data/repositories/scene_container/opponent_container_source_impl.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/container_source_streams.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

#include "domain/crdt/crdt_materializer.h"

namespace zavro {

namespace {

constexpr const char *opponentContainerSourceUnsupported =
    "OpponentContainerSourceImpl only handles OpponentContainerRef";

/// A game (no or an unknown session type counts as one) with the opponent at home or away.
bool isOpponentGame(const CrdtMaterializer &materializer, const CrdtDocument &session,
                    const std::string &opponentEntityId)
{
    // The type is tested first, so the team ids of other sessions are not read and cannot fail the
    // list; a read failure here throws and fails the whole emission.
    if (valueOrThrow(materializer.sessionTypeOf(session)) != SessionType::Game)
        return false;
    return valueOrThrow(materializer.sessionHomeEntityId(session)) == opponentEntityId ||
           valueOrThrow(materializer.sessionAwayEntityId(session)) == opponentEntityId;
}

} // namespace

OpponentContainerSourceImpl::OpponentContainerSourceImpl(CrdtDocumentRepository &documents,
                                                         const CrdtMaterializer &materializer)
    : m_documents(documents), m_materializer(materializer)
{}

Stream<Result<std::vector<ContainerScene>>>
OpponentContainerSourceImpl::watchScenes(const SceneContainerRef &ref)
{
    const auto *opponent = ref.as<OpponentContainerRef>();
    if (!opponent)
        return noScenes();
    // The lambda outlives this call, so it takes a pointer to the materializer and its own copy of
    // the opponent id.
    const CrdtMaterializer *materializer = &m_materializer;
    return asResults(combineLatest(
        m_documents.watchDocumentsByType(std::string{SceneKeys::type}),
        m_documents.watchDocumentsByType(std::string{SessionKeys::type}, opponent->entityId),
        [materializer, opponentId = opponent->opponentEntityId](
            const std::vector<CrdtDocument> &scenes, const std::vector<CrdtDocument> &sessions) {
            std::vector<CrdtDocument> games;
            for (const auto &session : sessions) {
                if (session.type == SessionKeys::type &&
                    isOpponentGame(*materializer, session, opponentId))
                    games.push_back(session);
            }
            // The games become the keys that scenesOfSessions accepts: if s1 is such a game and s2
            // is not, scenes of s2 drop out even though they are watched too.
            return scenesOfSessions(*materializer, scenes,
                                    firstVideosBySession(*materializer, games));
        }));
}

Stream<Result<ContainerHeader>>
OpponentContainerSourceImpl::watchHeader(const SceneContainerRef &ref)
{
    const auto *opponent = ref.as<OpponentContainerRef>();
    if (!opponent)
        return unsupportedHeader(opponentContainerSourceUnsupported);
    const CrdtMaterializer *materializer = &m_materializer;
    return asResults(
        map(m_documents.watchDocument(opponent->opponentEntityId),
            [materializer](const std::optional<CrdtDocument> &document) -> Result<ContainerHeader> {
                // A deleted opponent is answered like an absent one, before its name is read.
                if (!document || materializer->isDeleted(*document))
                    return Failure::notFound("Opponent entity not found");
                auto name = materializer->nameOf(*document);
                if (!name)
                    return name.failure();
                ContainerHeader header;
                // A missing name is no failure and gives an empty title.
                header.title = name.value().value_or("");
                header.iconKind = ContainerHeaderIconKind::Opponent;
                return header;
            }));
}

ContainerCapabilities OpponentContainerSourceImpl::capabilitiesFor(const SceneContainerRef &)
{
    return ContainerCapabilities::readOnly();
}

} // namespace zavro
