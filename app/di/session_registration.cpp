/*
 * Registers the lazy builders for sessions, so initSessions creates no repository or use case
 * itself; the first lookup of a type runs its lambda, which pulls its services from the locator.
 * Because of that, the order of the registrations does not matter, but every required service must
 * be registered before the first lookup. The built objects refer to their services by reference or
 * raw pointer, and keepingAlive ties the lifetime of those services to the object. A scheduled
 * deletion passes from the pending deletions back through the locator to the deletion use case.
 * startRemoteSessionDeletionListener needs initSessions to have run before it.
 */
#include "app/di/session_registration.h"

#include "app/di/lazy_registration.h"
#include "app/di/shared_ownership.h"
#include "app/features/session/session_page_factory.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sessions/session_document_streams.h"
#include "data/repositories/sessions/session_repository_impl.h"
#include "data/repositories/tags/scene_tag_definition_repository_impl.h"
#include "data/repositories/tags/tag_category_repository_impl.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/account/video_thumbnail_resolver.h"
#include "domain/features/downloads/delete_local_session_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/media/media_cache_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/services/pending_session_deletion_service.h"
#include "domain/features/sessions/services/remote_session_deletion_listener.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/create_session_use_case.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/delete_session_use_case.h"
#include "domain/features/sessions/use_cases/get_entity_enabled_templates_use_case.h"
#include "domain/features/sessions/use_cases/persist_assumed_session_duration_use_case.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_title_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_upload_excluded_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/features/sessions/use_cases/watch_sessions_use_case.h"
#include "domain/features/sync/missing_document_reporter.h"
#include "domain/features/tags/scene_tag_definition_scope_streams.h"
#include "domain/features/tags/tag_category_scope_streams.h"

namespace zavro {

namespace {

const ZavroLogger &sessionRegistrationLogger()
{
    // A function-local static is built at the first call, so logging does not depend on the order
    // in which globals are initialised.
    static const ZavroLogger log("SessionRegistration");
    return log;
}

/// A use case over the document store and the clock alone, as most writers are.
template <typename UseCase> void registerDocumentWriter(ServiceLocator &locator)
{
    // The lambda captures the locator by reference and runs long after this function has returned,
    // so the locator must outlive each registration made here.
    locator.registerLazySingleton<UseCase>([&locator] {
        auto documents = locator.get<DocumentRepository>();
        auto clock = locator.get<HlcClock>();
        // The owners are passed as copies, not moved. The order in which arguments are evaluated
        // is unspecified, so a std::move(documents) could empty the pointer before *documents is
        // read for the constructor.
        return keepingAlive(new UseCase(*documents, *clock), documents, clock);
    });
}

/// A reader over the document store and a materialiser of its own (it holds no state).
template <typename UseCase> void registerDocumentReader(ServiceLocator &locator)
{
    locator.registerLazySingleton<UseCase>([&locator] {
        auto documents = locator.get<DocumentRepository>();
        // Made here rather than looked up, so a reader needs only DocumentRepository to be
        // registered. The session repository, in contrast, takes the registered CrdtMaterializer.
        auto materializer = std::make_shared<CrdtMaterializer>();
        return keepingAlive(new UseCase(*documents, *materializer), documents, materializer);
    });
}

/// The user id of the latest account state, read without waiting.
SignedInUserId signedInUserIdOf(std::shared_ptr<AuthStateRepository> auth)
{
    // The returned function owns a share of the repository, so it can be called for as long as it
    // exists. It asks again at each call, which lets a use case built once follow a change of
    // account.
    return [auth = std::move(auth)]() -> std::optional<std::string> {
        const auto state = auth->current();
        // No state and a state with an empty user id both count as nobody signed in: userId ""
        // gives nullopt, while "u1" gives "u1". Callers therefore never receive an empty id.
        if (!state || state->session.userId.empty())
            return std::nullopt;
        return state->session.userId;
    };
}

/// The permission context of the moment: the registered source's when there is one, else an
/// empty context (no memberships, roles or rights). Looked up at each use, because the App
/// registers its source after the use cases that read it may have been created.
class RegisteredPermissionContext final : public PermissionContextSource
{
public:
    // Only the reference is stored; no source is looked up yet, so building this before the App
    // registers its source is fine.
    explicit RegisteredPermissionContext(ServiceLocator &locator) : m_locator(locator) {}

    PermissionContext current() const override { return source()->current(); }
    // The source is chosen when watch is called. A source registered later is found by the next
    // call, not by a stream that was already handed out.
    Stream<PermissionContext> watch() const override { return source()->watch(); }

private:
    // Returns a shared pointer so that the chosen source stays alive for the duration of the call
    // made on it. An instance of this class must not itself be registered as
    // PermissionContextSource: it would then find itself here and recurse without end.
    std::shared_ptr<const PermissionContextSource> source() const
    {
        if (auto registered = m_locator.getIfRegistered<PermissionContextSource>())
            return registered;
        return m_empty;
    }

    ServiceLocator &m_locator;
    // Made with the object and never reset, so source() has something to return in either case and
    // its callers need no null check.
    std::shared_ptr<const PermissionContextSource> m_empty =
        std::make_shared<FixedPermissionContextSource>(PermissionContext{});
};

/// Runs the deletion use case registered at the moment of the commit.
QCoro::Task<Result<void>> commitSessionDeletion(ServiceLocator *locator,
                                                SessionDeletionRequest request)
{
    // Declared outside the try block because the coroutine frame must hold the use case until the
    // awaited call has finished. The call itself also stays outside, so the handler below covers
    // the lookup alone and does not report an error from the deletion as an unsupported operation.
    std::shared_ptr<DeleteSessionUseCase> deleteSession;
    try {
        deleteSession = locator->get<DeleteSessionUseCase>();
    } catch (const ServiceLocatorError &error) {
        // The local-copy remover belongs to the downloads; without it nothing can be deleted,
        // and the user is told so rather than seeing the session stay silently.
        sessionRegistrationLogger().error(std::string{"Session deletion cannot run: "} +
                                          error.what());
        co_return Failure::unsupportedOperation("Sessions cannot be deleted in this version");
    }
    co_return co_await deleteSession->call(std::move(request));
}

// Builds the session watcher from two bundles: inputs, which are functions that open streams, and
// services, which are raw pointers. Six services are required; the four fetched with
// getIfRegistered may be null.
void registerWatchSession(ServiceLocator &locator)
{
    locator.registerLazySingleton<WatchSessionUseCase>([&locator] {
        // Asks for the CRDT repository type, where the other builders here ask for
        // DocumentRepository, since this is the object handed to bindSessionDocumentStreams.
        auto documents = locator.get<CrdtDocumentRepository>();
        auto categories = locator.get<TagCategoryRepository>();
        auto definitions = locator.get<SceneTagDefinitionRepository>();
        auto media = locator.get<MediaServer>();
        auto online = locator.get<OnlineStateRepository>();
        auto auth = locator.get<AuthStateRepository>();
        auto missing = locator.getIfRegistered<MissingDocumentReporter>();
        auto server = locator.getIfRegistered<ServerRepo>();
        auto thumbnails = locator.getIfRegistered<VideoThumbnailResolver>();
        auto cache = locator.getIfRegistered<MediaCacheRepository>();

        WatchSessionInputs inputs;
        bindSessionDocumentStreams(inputs, *documents);
        // The stream functions capture shared pointers by value, because they are called after
        // this builder has returned and its locals are gone.
        inputs.watchTagCategories = [categories](const std::string &entityId) {
            return TagCategoryScopeStreams::watchForEntity(*categories, entityId);
        };
        // Deleted definitions stay in: scenes tagged before a deletion still show their tags.
        inputs.watchTagDefinitions = [definitions](const std::string &entityId) {
            return SceneTagDefinitionScopeStreams::watchForEntity(*definitions, entityId, true);
        };
        inputs.watchToken = [auth] { return auth->watchToken(); };

        // These are plain pointers without ownership. An optional service that was not registered
        // is an empty shared pointer, whose get() yields nullptr, so the use case sees null for
        // it.
        WatchSessionServices services;
        services.mediaServer = media.get();
        services.onlineState = online.get();
        services.missingDocuments = missing.get();
        services.serverRepo = server.get();
        services.thumbnails = thumbnails.get();
        services.mediaCache = cache.get();
        // Any service added to the inputs or services by reference or raw pointer must also be
        // added to this owner list, or nothing here would keep it alive for the use case. Empty
        // pointers may be listed too; they simply own nothing.
        return keepingAlive(new WatchSessionUseCase(std::move(inputs), services), documents,
                            categories, definitions, media, online, auth, missing, server,
                            thumbnails, cache);
    });
}

// Like registerDocumentWriter, but the use case also receives a function that gives the signed-in
// user id. It gets the function and not the id because the singleton may outlive the account that
// was signed in when it was built.
template <typename UseCase> void registerOwnedWriter(ServiceLocator &locator)
{
    locator.registerLazySingleton<UseCase>([&locator] {
        auto documents = locator.get<DocumentRepository>();
        auto clock = locator.get<HlcClock>();
        auto auth = locator.get<AuthStateRepository>();
        return keepingAlive(new UseCase(*documents, *clock, signedInUserIdOf(auth)), documents,
                            clock, auth);
    });
}

/// The data-layer services of sessions: the pending deletions and the session repository.
void registerSessionRepositories(ServiceLocator &locator)
{
    // The second lambda is the disposal step that goes with this registration.
    locator.registerLazySingleton<PendingSessionDeletions>(
        [&locator]() -> std::shared_ptr<PendingSessionDeletions> {
            // The commit gets a function over the locator instead of the use case itself, because
            // the dependencies form a ring: DeleteSessionUseCase needs SessionRepository, which is
            // built over these pending deletions. Looking the use case up at commit time breaks
            // the ring both while building and in ownership, where shared pointers in a circle
            // would never be freed.
            return std::make_shared<PendingSessionDeletionService>(
                [&locator](SessionDeletionRequest request) {
                    return commitSessionDeletion(&locator, std::move(request));
                });
        },
        [](PendingSessionDeletions &pending) {
            // Disposal clears the countdowns and closes the stream without suspending.
            [[maybe_unused]] auto done = pending.dispose();
        });
    locator.registerLazySingleton<SessionRepository>(
        [&locator]() -> std::shared_ptr<SessionRepository> {
            auto documents = locator.get<DocumentRepository>();
            auto materializer = locator.get<CrdtMaterializer>();
            auto clock = locator.get<HlcClock>();
            auto visibility = locator.get<EntityVisibilityRepository>();
            // Optional, so the repository can be built without pending deletions; it then receives
            // a null pointer for them.
            auto pending = locator.getIfRegistered<PendingSessionDeletions>();
            return keepingAlive(new SessionRepositoryImpl(*documents, *materializer, *clock,
                                                          *visibility, pending.get()),
                                documents, materializer, clock, visibility, pending);
        });
}

} // namespace

// Runs to its end without awaiting anything. The lambdas below capture the locator the caller
// passed, not a copy in the coroutine frame, so they stay valid after this task is finished.
QCoro::Task<> initSessions(ServiceLocator &locator)
{
    registerSessionRepositories(locator);
    registerWatchSession(locator);
    registerDocumentWriter<DeleteEventUseCase>(locator);
    registerDocumentWriter<CreateSessionActionUseCase>(locator);
    registerDocumentWriter<TombstoneSessionActionUseCase>(locator);
    registerDocumentWriter<SetSessionActionMetadataFieldUseCase>(locator);
    registerOwnedWriter<CreateSceneUseCase>(locator);
    registerDocumentWriter<UpdateSceneTagsUseCase>(locator);
    registerDocumentWriter<UpdateSceneNameUseCase>(locator);
    registerDocumentWriter<UpdateSceneTimeUseCase>(locator);
    registerDocumentWriter<SetSceneFavoriteUseCase>(locator);
    locator.registerLazySingleton<CreateSessionUseCase>([&locator] {
        auto documents = locator.get<DocumentRepository>();
        auto clock = locator.get<HlcClock>();
        auto auth = locator.get<AuthStateRepository>();
        auto permissions = locator.get<PermissionService>();
        // Each use case that checks permissions gets its own RegisteredPermissionContext. The
        // separate instances agree, because each one asks the same locator.
        auto contexts = std::make_shared<RegisteredPermissionContext>(locator);
        return keepingAlive(new CreateSessionUseCase(*documents, *clock, signedInUserIdOf(auth),
                                                     *permissions, *contexts),
                            documents, clock, auth, permissions, contexts);
    });
    locator.registerLazySingleton<PersistAssumedSessionDurationUseCase>([&locator] {
        auto documents = locator.get<DocumentRepository>();
        auto clock = locator.get<HlcClock>();
        auto materializer = std::make_shared<CrdtMaterializer>();
        auto permissions = locator.get<PermissionService>();
        auto contexts = std::make_shared<RegisteredPermissionContext>(locator);
        return keepingAlive(new PersistAssumedSessionDurationUseCase(
                                *documents, *clock, *materializer, *permissions, *contexts),
                            documents, clock, materializer, permissions, contexts);
    });
    registerDocumentReader<GetEntityEnabledTemplatesUseCase>(locator);
    registerOver<WatchSessionsUseCase, SessionRepository>(locator);
    registerDocumentReader<WatchSessionTitleUseCase>(locator);
    // Needs DeleteLocalSessionUseCase, which is not registered here. If it cannot be found, the
    // lookup of this use case fails, and commitSessionDeletion turns that into a failure result.
    locator.registerLazySingleton<DeleteSessionUseCase>([&locator] {
        auto sessions = locator.get<SessionRepository>();
        auto deleteLocal = locator.get<DeleteLocalSessionUseCase>();
        return keepingAlive(new DeleteSessionUseCase(*sessions, *deleteLocal), sessions,
                            deleteLocal);
    });
    // Scheduling works on the pending deletions and the permissions alone. It does not need
    // DeleteSessionUseCase, which is looked up only when a deletion is committed.
    locator.registerLazySingleton<ScheduleSessionDeletionUseCase>([&locator] {
        auto pending = locator.get<PendingSessionDeletions>();
        auto permissions = locator.get<PermissionService>();
        auto contexts = std::make_shared<RegisteredPermissionContext>(locator);
        return keepingAlive(new ScheduleSessionDeletionUseCase(*pending, *permissions, *contexts),
                            pending, permissions, contexts);
    });
    registerOver<CancelSessionDeletionUseCase, PendingSessionDeletions>(locator);
    registerOver<CommitSessionDeletionsUseCase, PendingSessionDeletions>(locator);
    // The listener receives a function that looks up the local deletion, not the use case, so it
    // can be built when none is registered; the function then returns null.
    locator.registerLazySingleton<RemoteSessionDeletionListener>([&locator] {
        auto documents = locator.get<DocumentRepository>();
        return keepingAlive(
            new RemoteSessionDeletionListener(
                *documents,
                [&locator] { return locator.getIfRegistered<DeleteLocalSessionUseCase>(); }),
            documents);
    });
    registerOver<SetSessionPlayerAccessUseCase, SessionRepository>(locator);
    registerOver<SetSessionPlayerAudioUseCase, SessionRepository>(locator);
    registerOver<SetSessionUploadExcludedUseCase, SessionRepository>(locator);
    registerDocumentReader<WatchSessionUploadExcludedUseCase>(locator);
    // Built when the first session opens, over what the App registered by then.
    locator.registerLazySingleton<SessionPageFactory>([&locator] {
        return std::make_shared<SessionPageFactory>(SessionPageFactory::servicesFrom(locator));
    });
    // With no co_await in the body, this statement is what makes the function a coroutine and
    // gives it a task to return.
    co_return;
}

void startRemoteSessionDeletionListener(ServiceLocator &locator)
{
    // The lookup builds the listener if this is its first use. The lazy singleton stays with the
    // locator, so it goes on living after this call.
    locator.get<RemoteSessionDeletionListener>()->start();
}

} // namespace zavro
