/*
 * Registers the tag repositories and, over them, the use cases that watch, create, update and
 * delete tag categories and scene tag definitions. The two document-backed repositories are built
 * from the same documents, materializer, clock and sign-in state. Use cases that need one
 * repository go through `registerOver`, the creating ones also need the sign-in state, and
 * deleting a category takes both repositories. The factories written here run at the first lookup,
 * so the database and document services have to be registered by then, and the locator has to
 * outlive them.
 */
#include "app/di/tag_registration.h"

#include "app/di/lazy_registration.h"
#include "app/di/shared_ownership.h"
#include "core/locator/service_locator.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/tags/scene_tag_definition_repository_impl.h"
#include "data/repositories/tags/tag_category_repository_impl.h"
#include "data/repositories/tags/tagging_focus_repository_impl.h"
#include "data/services/zavro_db/dao/tagging_focus_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"
#include "domain/features/tags/update_tag_category_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"

namespace zavro {

namespace {

// Registers a use case whose constructor takes a repository and the sign-in state, in that order.
// `Repository` is the interface it is looked up by, so a replacement registered under that type is
// used as well.
template <typename UseCase, typename Repository> void registerTagWriter(ServiceLocator &locator)
{
    locator.registerLazySingleton<UseCase>([&locator] {
        auto repository = locator.get<Repository>();
        auto auth = locator.get<AuthStateRepository>();
        // The use case holds references only; the two shared pointers go along so that their
        // objects are not left without an owner when this lambda returns.
        return keepingAlive(new UseCase(*repository, *auth), repository, auth);
    });
}

/// The data-layer services of tags: the tagging focus and the category and definition
/// repositories over the shared documents.
void registerTagRepositories(ServiceLocator &locator)
{
    // Registered under the interface alone. The lambda names its return type because the pointer
    // made inside is one to the implementation.
    locator.registerLazySingleton<TaggingFocusRepository>(
        [&locator]() -> std::shared_ptr<TaggingFocusRepository> {
            auto dao = locator.get<TaggingFocusDao>();
            return keepingAlive(new TaggingFocusRepositoryImpl(*dao), dao);
        });
    // Registered with both interface and implementation type, while the use cases below ask for
    // the interface.
    locator.registerLazySingletonAs<TagCategoryRepository, TagCategoryRepositoryImpl>([&locator] {
        auto documents = locator.get<CrdtDocumentRepository>();
        auto materializer = locator.get<CrdtMaterializer>();
        auto clock = locator.get<HlcClock>();
        auto auth = locator.get<AuthStateRepository>();
        // Every dereferenced object appears again in the list of owners. A dependency added to the
        // constructor belongs in both places, or nothing here holds on to it.
        return keepingAlive(new TagCategoryRepositoryImpl(*documents, *materializer, *clock, *auth),
                            documents, materializer, clock, auth);
    });
    locator.registerLazySingletonAs<SceneTagDefinitionRepository, SceneTagDefinitionRepositoryImpl>(
        [&locator] {
            auto documents = locator.get<CrdtDocumentRepository>();
            auto materializer = locator.get<CrdtMaterializer>();
            auto clock = locator.get<HlcClock>();
            auto auth = locator.get<AuthStateRepository>();
            return keepingAlive(
                new SceneTagDefinitionRepositoryImpl(*documents, *materializer, *clock, *auth),
                documents, materializer, clock, auth);
        });
}

} // namespace

QCoro::Task<> initTags(ServiceLocator &locator)
{
    registerTagRepositories(locator);
    registerOver<WatchTagCategoriesUseCase, TagCategoryRepository>(locator);
    registerTagWriter<CreateTagCategoryUseCase, TagCategoryRepository>(locator);
    registerOver<UpdateTagCategoryUseCase, TagCategoryRepository>(locator);
    // Written out because the helpers pass one repository, and this use case takes the categories
    // and the definitions.
    locator.registerLazySingleton<DeleteTagCategoryUseCase>([&locator] {
        auto categories = locator.get<TagCategoryRepository>();
        auto definitions = locator.get<SceneTagDefinitionRepository>();
        return keepingAlive(new DeleteTagCategoryUseCase(*categories, *definitions), categories,
                            definitions);
    });
    registerOver<WatchSceneTagDefinitionsUseCase, SceneTagDefinitionRepository>(locator);
    // `registerTagWriter` serves the creating use cases only; updating and deleting a definition
    // get the repository without the sign-in state.
    registerTagWriter<CreateSceneTagDefinitionUseCase, SceneTagDefinitionRepository>(locator);
    registerOver<UpdateSceneTagDefinitionUseCase, SceneTagDefinitionRepository>(locator);
    registerOver<DeleteSceneTagDefinitionUseCase, SceneTagDefinitionRepository>(locator);
    // Nothing above is awaited, so the registrations are done in one go; the `co_return` is what
    // makes this function a coroutine and gives the caller its task.
    co_return;
}

} // namespace zavro
