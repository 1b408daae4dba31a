/*
 * Translates between the rows of the inbox tables and the domain's sessions and scenes. Reads map
 * the DAO's rows through InboxStoredForms; writes hand their fields to a DAO and pass the outcome
 * through `reported`. Each coroutine starts its DAO call before it first waits and afterwards uses
 * only locals and static helpers, so nothing past a co_await touches `this`. A share token is
 * turned into a key that serves as both session id and code, so a pointer and a full import of the
 * same token address the same session. InboxSessionMaterializer writes to the same session DAO
 * from a metadata document.
 */
#include "data/repositories/inbox/inbox_repo_impl.h"

#include "data/repositories/inbox/inbox_stored_forms.h"
#include "data/services/zavro_db/dao/imported_session_dao.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"
#include "data/services/zavro_db/dao/virtual_entity_dao.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// The constructors' default clock is an empty std::function, and calling one throws. Replacing it
// here lets the methods call m_clock without a check.
InboxRepoImpl::Clock systemClockUnless(InboxRepoImpl::Clock clock)
{
    if (clock)
        return clock;
    return [] { return std::chrono::system_clock::now(); };
}

/// Whole milliseconds, as the tables keep their times.
DbDateTime dbTime(TimePoint time)
{
    // floor rounds towards the earlier time on both sides of the epoch, where a plain cast would
    // cut towards zero: 1.9 ms becomes 1 ms and -0.5 ms becomes -1 ms. Widening to microseconds
    // afterwards loses nothing.
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(time);
    return DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(millis));
}

// Prefers the failure's bare message and falls back to its full text when it carries none.
std::string failureText(const Failure &failure)
{
    return failure.message().value_or(failure.toString());
}

// All or nothing: the first row that cannot be read fails the whole answer. The caller thus never
// takes a partial list for a complete one, unlike watchImportedSessions, which skips such rows.
Result<std::vector<ImportedSession>> sessionsOf(const Result<std::vector<DbImportedSession>> &rows)
{
    if (!rows)
        return rows.failure();
    std::vector<ImportedSession> sessions;
    sessions.reserve(rows->size());
    for (const auto &row : *rows) {
        auto session = InboxStoredForms::fromRow(row);
        if (!session)
            return session.failure();
        sessions.push_back(std::move(session).value());
    }
    return sessions;
}

} // namespace

InboxRepoImpl::InboxRepoImpl(std::shared_ptr<SavedSharedSceneDao> scenes,
                             std::shared_ptr<ImportedSessionDao> sessions,
                             std::shared_ptr<VirtualEntityDao> entities, Clock clock)
    : m_scenes(std::move(scenes)), m_sessions(std::move(sessions)), m_entities(std::move(entities)),
      m_clock(systemClockUnless(std::move(clock)))
{}

std::string InboxRepoImpl::shareSessionKey(std::string_view token)
{
    // The qualification is needed: inside the class the bare name finds this static member, which
    // would then call itself without end.
    return zavro::shareSessionKey(token);
}

// A success passes through untouched. For a failure the full text goes to the log, but the caller
// gets only the message, so the original kind of failure can be read from the log line alone.
template <typename T>
Result<T> InboxRepoImpl::reported(const std::shared_ptr<ZavroLogger> &logger, Result<T> result,
                                  const char *what)
{
    if (result.ok())
        return result;
    logger->error(std::string{what} + ": " + result.failure().toString());
    return Failure::unknown(failureText(result.failure()));
}

Stream<std::optional<ImportedSession>> InboxRepoImpl::watchImportedSession(std::string sessionId)
{
    return map(m_sessions->watchBySessionId(std::move(sessionId)),
               [](const std::vector<DbImportedSession> &rows) -> std::optional<ImportedSession> {
                   if (rows.empty())
                       return std::nullopt;
                   // A row that cannot be read answers none, just as a missing row does, so a
                   // listener cannot tell the two apart.
                   return InboxStoredForms::fromRow(rows.front()).valueOrNull();
               });
}

Stream<std::vector<ImportedSession>> InboxRepoImpl::watchImportedSessions()
{
    // A row the inbox cannot read stays in the table and is left out of the list, so one
    // broken row does not hide the others.
    return map(m_sessions->watchAll(), [](const std::vector<DbImportedSession> &rows) {
        std::vector<ImportedSession> sessions;
        sessions.reserve(rows.size());
        for (const auto &row : rows) {
            if (auto session = InboxStoredForms::fromRow(row))
                sessions.push_back(std::move(session).value());
        }
        return sessions;
    });
}

// Emits 0 at once, since combineLatest stays silent until both tables have answered. It counts
// rows without reading them: two scenes and three sessions give 5, even if one session is
// unreadable and therefore absent from watchImportedSessions.
Stream<Result<int>> InboxRepoImpl::watchInboxItemCount()
{
    return startWith(combineLatest(m_scenes->watchAll(), m_sessions->watchAll(),
                                   [](const std::vector<DbSavedSharedScene> &scenes,
                                      const std::vector<DbImportedSession> &sessions) {
                                       return Result<int>(
                                           static_cast<int>(scenes.size() + sessions.size()));
                                   }),
                     Result<int>(0));
}

Stream<std::vector<InboxScene>> InboxRepoImpl::watchSavedScenes()
{
    return map(m_scenes->watchAll(), [](const std::vector<DbSavedSharedScene> &rows) {
        std::vector<InboxScene> scenes;
        scenes.reserve(rows.size());
        // sceneFromRow yields a scene for every row, so nothing is left out here, unlike in the
        // session list.
        for (const auto &row : rows)
            scenes.push_back(InboxStoredForms::sceneFromRow(row));
        return scenes;
    });
}

QCoro::Task<Result<void>> InboxRepoImpl::ensureInboxEntity()
{
    const auto logger = m_logger;
    auto write = m_entities->ensure();
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to ensure inbox entity");
}

// Turns a share's snapshot into a full session row and answers the key it is stored under, which
// callers can pass on as the session id.
QCoro::Task<Result<std::string>>
InboxRepoImpl::upsertImportedSessionFromShare(SharedSessionSnapshot snapshot, std::string token)
{
    // Derived before the token is moved into `data` further down.
    const auto key = shareSessionKey(token);
    // One reading of the clock serves every time below, so the refresh, metadata and write times
    // of one import are equal.
    const auto now = dbTime(m_clock());
    ImportedSessionData data;
    data.sessionId = key;
    data.code = key;
    data.sessionName = snapshot.sessionTitle;
    // A share without a start time is dated with the moment of import, so importing it again hands
    // over a newer date.
    data.sessionDate = snapshot.startsAt ? dbTime(*snapshot.startsAt) : now;
    data.sport = snapshot.sportSlug.value_or("");
    data.sourceCreator = snapshot.creatorName;
    data.homeEntityName = snapshot.entityName;
    data.awayEntityName = snapshot.opponentName;
    data.lastMetadataRefreshAt = now;
    data.metadataUpdatedAt = now;
    data.videosJson = InboxStoredForms::videosFromShare(snapshot.videos);
    data.eventsJson = InboxStoredForms::eventsJson(snapshot.events);
    // The revision is kept as text, so 7 is stored as "7"; a comparison of stored values as
    // strings would put "10" before "9".
    data.lastRevision = std::to_string(snapshot.revision);
    data.shareToken = std::move(token);
    data.writtenAt = now;
    const auto logger = m_logger;
    auto write = m_sessions->upsertWithData(std::move(data));
    auto result = co_await std::move(write);
    // The DAO's result does not carry the key, so a failure is rewrapped as Result<std::string>
    // before it is reported.
    if (!result.ok())
        co_return reported(logger, Result<std::string>(result.failure()),
                           "Failed to upsert share import");
    co_return Result<std::string>(key);
}

QCoro::Task<Result<std::string>> InboxRepoImpl::upsertSharePointer(std::string token)
{
    const auto key = shareSessionKey(token);
    const auto logger = m_logger;
    // The arguments are code, title, session id, token and creator. The key fills both code and
    // id, and is copied because it is also the answer. The title is left empty and the creator
    // unset, as a bare token tells neither.
    auto write =
        m_sessions->upsertPointerOnly(key, std::string{}, key, std::move(token), std::nullopt);
    auto result = co_await std::move(write);
    if (!result.ok())
        co_return reported(logger, Result<std::string>(result.failure()),
                           "Failed to upsert share pointer");
    co_return Result<std::string>(key);
}

// The counterpart of upsertSharePointer for a session that is known by its own code and id. It
// passes no token, and a missing title is stored as an empty string.
QCoro::Task<Result<void>>
InboxRepoImpl::upsertImportedSessionPointer(std::string code, std::optional<std::string> title,
                                            std::string sessionId,
                                            std::optional<std::string> creator)
{
    const auto logger = m_logger;
    auto write =
        m_sessions->upsertPointerOnly(std::move(code), title.value_or(""), std::move(sessionId),
                                      std::nullopt, std::move(creator));
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to upsert imported session pointer");
}

QCoro::Task<Result<void>> InboxRepoImpl::upsertSharedScene(std::string code, std::string longUrl,
                                                           ShareScenePayload payload)
{
    const auto logger = m_logger;
    auto write = m_scenes->upsert(std::move(code), std::move(longUrl), payload.sessionId,
                                  payload.videoId, payload.startSeconds, payload.durationSeconds,
                                  payload.title, payload.sharerName, payload.thumbnailUrl);
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to upsert shared scene");
}

// The status is stored as its wire word. The reason is handed on as given, so a call without one
// passes none to the DAO.
QCoro::Task<Result<void>>
InboxRepoImpl::setImportedShareStatus(std::string sessionId, ImportedShareStatus status,
                                      std::optional<std::string> terminalReason)
{
    const auto logger = m_logger;
    auto write = m_sessions->setShareStatus(std::move(sessionId), importedShareStatusWire(status),
                                            std::move(terminalReason));
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to set share status");
}

QCoro::Task<Result<void>> InboxRepoImpl::markShareChecked(std::string sessionId)
{
    const auto logger = m_logger;
    // The time is read before the write starts and is cut to whole milliseconds, like the import
    // times.
    auto write = m_sessions->markShareChecked(std::move(sessionId), dbTime(m_clock()));
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to mark share checked");
}

// Read failures, from the DAO or from an unreadable row, are returned unchanged and are not logged
// here; `reported` is used for writes only.
QCoro::Task<Result<std::vector<ImportedSession>>> InboxRepoImpl::activeShareImports()
{
    auto read = m_sessions->activeShareImports();
    const auto rows = co_await std::move(read);
    co_return sessionsOf(rows);
}

QCoro::Task<Result<std::vector<ImportedSession>>> InboxRepoImpl::metadataPointers()
{
    auto read = m_sessions->metadataPointers();
    const auto rows = co_await std::move(read);
    co_return sessionsOf(rows);
}

QCoro::Task<Result<void>> InboxRepoImpl::deleteImportedSession(std::string sessionId)
{
    const auto logger = m_logger;
    auto write = m_sessions->deleteBySessionId(std::move(sessionId));
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to delete imported session");
}

// Runs the session DAO's clearAll and selects no kind of row itself, so full imports are not
// spared here. Saved scenes are left to clearAllSharedScenes.
QCoro::Task<Result<void>> InboxRepoImpl::clearAllImportedSessionPointers()
{
    const auto logger = m_logger;
    auto write = m_sessions->clearAll();
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to clear imported session pointers");
}

QCoro::Task<Result<void>> InboxRepoImpl::clearAllSharedScenes()
{
    const auto logger = m_logger;
    auto write = m_scenes->clearAll();
    auto result = co_await std::move(write);
    co_return reported(logger, std::move(result), "Failed to clear shared scenes");
}

InboxSessionMaterializer::InboxSessionMaterializer(std::shared_ptr<ImportedSessionDao> sessions,
                                                   Clock clock)
    : m_sessions(std::move(sessions)), m_clock(systemClockUnless(std::move(clock)))
{}

// Fills a session row from a metadata document. Token, events and revision are not set in `data`,
// because the document does not supply them to this method.
QCoro::Task<Result<void>>
InboxSessionMaterializer::materialize(std::string code, SessionMetadata metadata,
                                      std::optional<std::string> sourceCreator)
{
    const auto now = dbTime(m_clock());
    const auto sessionId = metadata.sessionId;
    const auto videoCount = metadata.videos.size();
    ImportedSessionData data;
    data.sessionId = metadata.sessionId;
    data.code = std::move(code);
    data.sessionName = metadata.sessionName;
    data.sessionDate = dbTime(metadata.date);
    data.sport = metadata.sport;
    data.recorderId = metadata.recorderId;
    // Id and name are set together or not at all, so a side missing from the document leaves both
    // at their defaults.
    if (metadata.homeEntity) {
        data.homeEntityId = metadata.homeEntity->id;
        data.homeEntityName = metadata.homeEntity->name;
    }
    if (metadata.awayEntity) {
        data.awayEntityId = metadata.awayEntity->id;
        data.awayEntityName = metadata.awayEntity->name;
    }
    // The two times differ on purpose of use: this one is the document's own update time, the next
    // the moment it was written here. A document updated at 10:00 and materialized at 12:00 stores
    // 10:00 and 12:00, whereas a share import uses the current time for both.
    data.metadataUpdatedAt = dbTime(metadata.updatedAt);
    data.lastMetadataRefreshAt = now;
    data.sourceCreator = std::move(sourceCreator);
    data.videosJson = InboxStoredForms::videosFromMetadata(metadata.videos);
    data.writtenAt = now;
    const auto logger = m_logger;
    auto write = m_sessions->upsertWithData(std::move(data));
    auto result = co_await std::move(write);
    // Only a success is logged. A failure goes back with its original kind, without the rewrapping
    // that `reported` does, so telling of it is left to the caller.
    if (result.ok())
        logger->debug("Materialized inbox session " + sessionId + " with " +
                      std::to_string(videoCount) + " video(s)");
    co_return result;
}

} // namespace zavro
