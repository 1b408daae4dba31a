/*
 * Joins three live inputs into one scene list: scene documents, session documents and the user's
 * roster slot ids. watchScenes pairs the two document lists first and then combines the pair with
 * the slot ids, so a change to one input rebuilds the list. The header is a constant that reads no
 * documents.
 */
#include "data/repositories/scene_container/my_scenes_container_source_impl.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/container_source_streams.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

#include "domain/crdt/crdt_materializer.h"

#include <algorithm>
#include <utility>

namespace zavro {

namespace {

constexpr const char *myScenesContainerSourceUnsupported =
    "MyScenesContainerSourceImpl only handles MyScenesContainerRef";

using Documents = std::vector<CrdtDocument>;
using SlotIds = std::optional<std::set<std::string>>;

} // namespace

MyScenesContainerSourceImpl::MyScenesContainerSourceImpl(CrdtDocumentRepository &documents,
                                                         MySlotIds mySlotIds,
                                                         const CrdtMaterializer &materializer)
    : m_documents(documents), m_mySlotIds(std::move(mySlotIds)), m_materializer(materializer)
{}

Stream<Result<std::vector<ContainerScene>>>
MyScenesContainerSourceImpl::watchScenes(const SceneContainerRef &ref)
{
    const auto *mine = ref.as<MyScenesContainerRef>();
    if (!mine)
        return noScenes();
    // The lambda runs after this method has returned, so it holds a pointer to the materializer,
    // which must outlive the stream.
    const CrdtMaterializer *materializer = &m_materializer;
    // Scenes are watched without an entity; the entity limits only the sessions, and a scene whose
    // session is not among them is dropped later by scenesOfSessions.
    auto documents = combineLatest(
        m_documents.watchDocumentsByType(std::string{SceneKeys::type}),
        m_documents.watchDocumentsByType(std::string{SessionKeys::type}, mine->entityId),
        [](const Documents &scenes, const Documents &sessions) {
            return std::make_pair(scenes, sessions);
        });
    return asResults(combineLatest(
        std::move(documents), m_mySlotIds(),
        [materializer](const std::pair<Documents, Documents> &lists, const SlotIds &slotIds) {
            // Unknown ids must be caught before the predicate dereferences slotIds; an empty set
            // could match nothing.
            if (!slotIds || slotIds->empty())
                return std::vector<ContainerScene>{};
            return scenesOfSessions(
                *materializer, lists.first, firstVideosBySession(*materializer, lists.second),
                [&](const CrdtDocument &scene, const std::string &) {
                    const auto carried = materializer->rosterSlotIdsOf(scene);
                    // One shared id is enough: a scene with slots a and b passes for a user with b
                    // and c, one with only a does not.
                    return std::any_of(carried.begin(), carried.end(), [&](const std::string &id) {
                        return slotIds->contains(id);
                    });
                });
        }));
}

Stream<Result<ContainerHeader>>
MyScenesContainerSourceImpl::watchHeader(const SceneContainerRef &ref)
{
    if (!ref.as<MyScenesContainerRef>())
        return unsupportedHeader(myScenesContainerSourceUnsupported);
    ContainerHeader header;
    header.iconKind = ContainerHeaderIconKind::Collection;
    return singleValue(Result<ContainerHeader>(header));
}

ContainerCapabilities MyScenesContainerSourceImpl::capabilitiesFor(const SceneContainerRef &)
{
    return ContainerCapabilities::readOnly().copyWith({.allowsFavoritesFilter = true});
}

} // namespace zavro
