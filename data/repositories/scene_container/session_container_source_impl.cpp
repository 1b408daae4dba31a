/*
 * Lists the scenes of a single session and builds its header from the session document. Both watch
 * methods accept only references outside the inbox and follow the session by id; watchScenes also
 * follows the session's child documents. The shared helpers expect a list of sessions, so the one
 * document is passed as a list of one. formatDate turns the scheduled start into the subtitle, in
 * the time zone that the materializer's flag selects.
 */
#include "data/repositories/scene_container/session_container_source_impl.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/container_source_streams.h"

#include "domain/crdt/crdt_materializer.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

namespace zavro {

namespace {

constexpr const char *sessionContainerSourceUnsupported =
    "SessionContainerSourceImpl only handles SessionContainerRef";

const SessionContainerRef *sessionContainerSourceServedRef(const SceneContainerRef &ref)
{
    const auto *session = ref.as<SessionContainerRef>();
    // An inbox-scoped reference has the same type, so the type test alone would let it through.
    return session && !ref.isInboxScopedSession() ? session : nullptr;
}

} // namespace

SessionContainerSourceImpl::SessionContainerSourceImpl(CrdtDocumentRepository &documents,
                                                       const CrdtMaterializer &materializer)
    : m_documents(documents), m_materializer(materializer)
{}

Stream<Result<std::vector<ContainerScene>>>
SessionContainerSourceImpl::watchScenes(const SceneContainerRef &ref)
{
    const auto *session = sessionContainerSourceServedRef(ref);
    if (!session)
        return noScenes();
    const CrdtMaterializer *materializer = &m_materializer;
    return asResults(combineLatest(m_documents.watchDocument(session->sessionId),
                                   m_documents.watchDocumentsByParent(session->sessionId),
                                   [materializer](const std::optional<CrdtDocument> &document,
                                                  const std::vector<CrdtDocument> &children) {
                                       // Children may arrive while the session itself is absent;
                                       // without its document there is no video to pair them with,
                                       // so the list is empty.
                                       if (!document)
                                           return std::vector<ContainerScene>{};
                                       return scenesOfSessions(
                                           *materializer, children,
                                           firstVideosBySession(*materializer, {*document}));
                                   }));
}

Stream<Result<ContainerHeader>>
SessionContainerSourceImpl::watchHeader(const SceneContainerRef &ref)
{
    const auto *session = sessionContainerSourceServedRef(ref);
    if (!session)
        return unsupportedHeader(sessionContainerSourceUnsupported);
    const CrdtMaterializer *materializer = &m_materializer;
    // The session's deleted flag is not consulted: the deletion flow hides it elsewhere.
    return asResults(
        map(m_documents.watchDocument(session->sessionId),
            [materializer](const std::optional<CrdtDocument> &document) -> Result<ContainerHeader> {
                if (!document)
                    return Failure::notFound("Session not found");
                // A title that cannot be read fails the header, while one that is merely absent
                // becomes empty.
                auto title = materializer->titleOf(*document);
                if (!title)
                    return title.failure();
                const auto start = materializer->sessionScheduledStart(*document);
                // Affects only the date in the subtitle; startTime below keeps the unconverted
                // instant.
                const bool local = materializer->sessionScheduledStartNeedsUtcMigration(*document);
                ContainerHeader header;
                header.title = title.value().value_or("");
                header.subtitle = start ? formatDate(*start, local) : "";
                header.iconKind = ContainerHeaderIconKind::Session;
                header.startTime = start;
                header.releasedToPlayers = materializer->playerAccessOf(*document);
                header.playerAudioEnabled = materializer->playerAudioEnabledOf(*document);
                return header;
            }));
}

ContainerCapabilities SessionContainerSourceImpl::capabilitiesFor(const SceneContainerRef &)
{
    return ContainerCapabilities::forSession();
}

std::string SessionContainerSourceImpl::formatDate(std::chrono::system_clock::time_point time,
                                                   bool local)
{
    // Qt counts in milliseconds since the epoch, so finer parts of the clock value are dropped.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // The zone can move the day: 23:30 UTC on 7 March 2024 is "2024-03-07" in UTC but "2024-03-08"
    // where local time is one hour ahead.
    const QDate date = local ? QDateTime::fromMSecsSinceEpoch(ms).date()
                             : QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date();
    char text[32];
    // Zero padding turns month 3 into "03"; the size argument keeps a long year within the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return text;
}

} // namespace zavro
