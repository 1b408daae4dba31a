#include "app/di/scene_container_registration.h"

#include "app/shared/presentation/active_playback_registry.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "data/repositories/scene_container/opponent_container_source_impl.h"
#include "data/repositories/scene_container/session_container_source_impl.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/sharing/inbox_repo.h"

#include "core/locator/service_locator.h"

namespace zavro {

QCoro::Task<> initSceneContainers(ServiceLocator &locator)
{
    if (!locator.isRegistered<ActivePlaybackRegistry>())
        locator.registerSingleton(std::make_shared<ActivePlaybackRegistry>());
    // The workspace holds its session here; the download evictor skips what is held.
    if (!locator.isRegistered<OpenSessionPlayers>())
        locator.registerSingleton(std::make_shared<OpenSessionPlayers>());
    if (!locator.isRegistered<SessionContainerSourceImpl>()) {
        locator.registerLazySingleton<SessionContainerSourceImpl>([&locator] {
            return std::make_shared<SessionContainerSourceImpl>(
                *locator.get<CrdtDocumentRepository>(), *locator.get<CrdtMaterializer>());
        });
    }
    if (!locator.isRegistered<OpponentContainerSourceImpl>()) {
        locator.registerLazySingleton<OpponentContainerSourceImpl>([&locator] {
            return std::make_shared<OpponentContainerSourceImpl>(
                *locator.get<CrdtDocumentRepository>(), *locator.get<CrdtMaterializer>());
        });
    }
    if (!locator.isRegistered<ImportedSessionContainerSourceImpl>() &&
        locator.isRegistered<InboxRepo>()) {
        locator.registerLazySingleton<ImportedSessionContainerSourceImpl>([&locator] {
            return std::make_shared<ImportedSessionContainerSourceImpl>(*locator.get<InboxRepo>());
        });
    }
    co_return;
}

} // namespace zavro
