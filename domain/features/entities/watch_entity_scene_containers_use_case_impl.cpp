/*
 * Turns sessions into the cards shown for an entity. The inbox id takes a path of its own, where
 * each imported session becomes a card without a permission check. For other ids the sessions, the
 * permission context and the resolver's generation are joined, isListedSession drops what the user
 * may not see, and entitySessionOf builds a card from each of the rest. Both paths end in a
 * replayed stream, but only the inbox path starts it with an empty list.
 */
#include "domain/features/entities/watch_entity_scene_containers_use_case_impl.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/account/video_thumbnail_resolver.h"
#include "domain/features/entities/replayed_stream.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/repositories/session_repository.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "domain/models/session/session_v2.h"

#include <cstdint>

namespace zavro {

namespace {

using Containers = Result<std::vector<EntitySceneContainer>>;

// Keeps the sessions and the permission context together, so a change of either filters again with
// the latest value of the other.
struct Inputs
{
    Result<std::vector<SessionV2>> sessions;
    PermissionContext context;
};

/// An imported session's length when the inbox knows none.
constexpr std::int64_t importedExpectedMinutes = 90;

} // namespace

EntitySession entitySessionOf(const SessionV2 &session, VideoThumbnailResolver *resolver)
{
    EntitySession card;
    card.uuid = session.id;
    card.name = session.title;
    card.type = sessionTypeName(session.sessionType);
    card.startTime = session.scheduledStart;
    card.expectedDurationMinutes = session.expectedDurationMinutes;
    card.isArchived = session.isArchived;
    card.hasMedia = !session.videos.empty();
    card.playerAccess = session.playerAccess;
    card.opponentName = session.opponentName;
    card.analyzedTeamName = session.analyzedTeamName;
    card.locationLabel = session.locationLabel();
    for (const auto &video : session.videos) {
        // A video without a duration keeps an open end. One that starts at 18:00 and lasts 45
        // minutes gives the interval 18:00 to 18:45.
        std::optional<std::chrono::system_clock::time_point> end;
        if (video.duration)
            end = video.startedAt + *video.duration;
        card.videoIntervals.push_back({video.startedAt, end});
    }
    // A second pass, because it stops at the first usable thumbnail, while the pass above must
    // reach each video for its interval.
    for (const auto &video : session.videos) {
        auto url = resolver ? resolver->resolve(video) : std::nullopt;
        // The video's own URL is used when there is no resolver or the resolver has no answer. If
        // the URL is still missing or empty, the next video gets its turn.
        if (!url)
            url = video.thumbnailUrl;
        if (url && !url->empty()) {
            // URL and cache key are taken from the same video, so the key belongs to the picture
            // shown.
            card.thumbnail = std::move(url);
            card.thumbnailCacheKey = video.thumbnailCacheKey();
            break;
        }
    }
    return card;
}

EntitySession entitySessionOfImported(const ImportedSession &imported)
{
    EntitySession card;
    card.uuid = imported.sessionId;
    card.name = imported.sessionName.empty() ? "Geteilte Session" : imported.sessionName;
    card.type = "game";
    card.startTime = imported.sessionDate;
    card.expectedDurationMinutes = importedExpectedMinutes;
    // Counts videos of each status, while the loop below takes only three of them, so a card can
    // have media and still no interval.
    card.hasMedia = !imported.videos.empty();
    for (const auto &video : imported.videos) {
        const auto status = video.status;
        if (status != ImportedSessionVideoStatus::Uploaded &&
            status != ImportedSessionVideoStatus::Available &&
            status != ImportedSessionVideoStatus::Live)
            continue;
        std::optional<std::chrono::system_clock::time_point> end;
        // A live video stays open-ended even if it carries a duration. An uploaded one with 5400
        // seconds ends 90 minutes after its start.
        if (status != ImportedSessionVideoStatus::Live && video.durationSeconds)
            end = video.startedAt + std::chrono::seconds(*video.durationSeconds);
        card.videoIntervals.push_back({video.startedAt, end});
    }
    return card;
}

WatchEntitySceneContainersUseCaseImpl::WatchEntitySceneContainersUseCaseImpl(
    std::shared_ptr<SessionRepository> sessions, std::shared_ptr<InboxRepo> inbox,
    std::shared_ptr<PermissionService> permissions,
    std::shared_ptr<VideoThumbnailResolver> resolver,
    std::function<std::shared_ptr<PermissionContextSource>()> contexts)
    : m_sessions(std::move(sessions)), m_inbox(std::move(inbox)),
      m_permissions(std::move(permissions)), m_resolver(std::move(resolver)),
      m_contexts(std::move(contexts))
{}

Stream<Result<std::vector<EntitySceneContainer>>>
WatchEntitySceneContainersUseCaseImpl::call(std::string entityId)
{
    // Returns early, so for the inbox neither the session repository nor the permission context is
    // asked.
    if (entityId == inboxEntityId) {
        auto cards = map(m_inbox->watchImportedSessions(),
                         [](const std::vector<ImportedSession> &imported) -> Containers {
                             std::vector<EntitySceneContainer> cards;
                             cards.reserve(imported.size());
                             for (const auto &session : imported)
                                 cards.push_back(entitySessionOfImported(session));
                             return cards;
                         });
        return replayed<Containers>(std::move(cards),
                                    Containers(std::vector<EntitySceneContainer>{}));
    }

    // An unset function and one that returns null both lead to the fixed source, so there is a
    // context to watch below.
    auto contexts = m_contexts ? m_contexts() : nullptr;
    if (!contexts)
        contexts = std::make_shared<FixedPermissionContextSource>();
    // The resolver's generation only re-runs the list: renewed signed URLs, same sessions.
    auto generations =
        m_resolver ? m_resolver->generation() : replayed<std::int64_t>(Stream<std::int64_t>{}, 0);
    // The lambda captures `contexts` without reading it. That keeps the source alive as long as
    // the lambda, since the local pointer ends with this call.
    auto inputs = combineLatest(m_sessions->watchAll(entityId), contexts->watch(),
                                [contexts](const Result<std::vector<SessionV2>> &sessions,
                                           const PermissionContext &context) {
                                    return Inputs{sessions, context};
                                });
    // The id and the shared pointers are captured by value, not through `this`, so the stream does
    // not depend on the use case object staying alive.
    auto cards =
        combineLatest(std::move(inputs), std::move(generations),
                      [entityId, permissions = m_permissions,
                       resolver = m_resolver](const Inputs &inputs, std::int64_t) -> Containers {
                          if (!inputs.sessions)
                              return inputs.sessions.failure();
                          std::vector<EntitySceneContainer> cards;
                          for (const auto &session : inputs.sessions.value()) {
                              if (isListedSession(*permissions, inputs.context, entityId, session))
                                  cards.push_back(entitySessionOf(session, resolver.get()));
                          }
                          return cards;
                      });
    // No seed is given here, so an empty list means that no session passed the filter, not that
    // the sources are still silent.
    return replayed<Containers>(std::move(cards));
}

} // namespace zavro
