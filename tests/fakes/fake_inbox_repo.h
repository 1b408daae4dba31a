/*
 * Keeps the imported sessions in a list, newest first, and mirrors each change into three kinds of
 * stream: one per session id, one for the whole list and one for the item count. The test-side
 * setters change the list or the scene number and then publish. Of the repository's own writes,
 * deletion alone goes through that path; the others record their argument, count the call or
 * simply succeed, without changing what watchers see.
 */
#pragma once

#include "domain/features/sharing/inbox_repo.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// An in-memory inbox: tests put and remove imported sessions and set the number of saved shared
/// scenes; watchers see every change. A session put last is the newest import.
class FakeInboxRepo final : public InboxRepo
{
public:
    // The id argument overrides the one inside `session`. Putting an id again replaces its old
    // entry and moves it to the front, so the list holds no id twice.
    void putImportedSession(const std::string &sessionId, ImportedSession session)
    {
        session.sessionId = sessionId;
        std::erase_if(m_list, [&](const auto &held) { return held.sessionId == sessionId; });
        m_list.insert(m_list.begin(), session);
        // The list took a copy above, so the session can be moved from here. Its own watchers are
        // told before those of the list and the count.
        subjectFor(sessionId).add(std::move(session));
        publishList();
    }
    // Watchers of this id get nullopt. An id that was not in the list does no harm, but the list
    // and the count are still published again.
    void removeImportedSession(const std::string &sessionId)
    {
        std::erase_if(m_list, [&](const auto &held) { return held.sessionId == sessionId; });
        subjectFor(sessionId).add(std::nullopt);
        publishList();
    }
    void setSavedSceneCount(int count)
    {
        // Publishing also sends the unchanged session list again, not just the new count.
        m_savedScenes = count;
        publishList();
    }
    /// The count fails until the next change.
    void failCount(const Failure &failure) { m_count.add(Result<int>(failure)); }

    Stream<std::vector<ImportedSession>> watchImportedSessions() override
    {
        return m_sessionList.stream();
    }
    Stream<Result<int>> watchInboxItemCount() override { return m_count.stream(); }

    // An id that was never put can be watched: the stream's subject starts at nullopt and later
    // receives the session.
    Stream<std::optional<ImportedSession>> watchImportedSession(std::string sessionId) override
    {
        return subjectFor(sessionId).stream();
    }

    // The writes only record that they were asked for; tests of the real writes run against
    // the database.
    QCoro::Task<Result<void>> ensureInboxEntity() override
    {
        ++ensureCalls;
        co_return Result<void>();
    }
    // Keeps the snapshot for the test to inspect but adds no session to the list. The returned key
    // is derived from the token by shareSessionKey(), as in upsertSharePointer(), so both give the
    // same key for one token.
    QCoro::Task<Result<std::string>> upsertImportedSessionFromShare(SharedSessionSnapshot snapshot,
                                                                    std::string token) override
    {
        sharesWritten.push_back(std::move(snapshot));
        co_return Result<std::string>(shareSessionKey(token));
    }
    QCoro::Task<Result<std::string>> upsertSharePointer(std::string token) override
    {
        co_return Result<std::string>(shareSessionKey(token));
    }
    // Records the session id and ignores the other arguments.
    QCoro::Task<Result<void>> upsertImportedSessionPointer(std::string, std::optional<std::string>,
                                                           std::string sessionId,
                                                           std::optional<std::string>) override
    {
        pointersWritten.push_back(std::move(sessionId));
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> upsertSharedScene(std::string code, std::string,
                                                ShareScenePayload) override
    {
        scenesSaved.push_back(std::move(code));
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> setImportedShareStatus(std::string, ImportedShareStatus,
                                                     std::optional<std::string>) override
    {
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> markShareChecked(std::string) override { co_return Result<void>(); }
    // Empty whatever was put, as is metadataPointers(): neither looks at m_list.
    QCoro::Task<Result<std::vector<ImportedSession>>> activeShareImports() override
    {
        co_return Result<std::vector<ImportedSession>>(std::vector<ImportedSession>{});
    }
    QCoro::Task<Result<std::vector<ImportedSession>>> metadataPointers() override
    {
        co_return Result<std::vector<ImportedSession>>(std::vector<ImportedSession>{});
    }
    // Shares the path of the test-side removal, so the session, list and count watchers all see
    // the deletion. It succeeds for an unknown id too.
    QCoro::Task<Result<void>> deleteImportedSession(std::string sessionId) override
    {
        removeImportedSession(sessionId);
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> clearAllImportedSessionPointers() override
    {
        co_return Result<void>();
    }
    // Leaves m_savedScenes as it was; the count changes through setSavedSceneCount().
    QCoro::Task<Result<void>> clearAllSharedScenes() override { co_return Result<void>(); }

    int ensureCalls = 0;
    std::vector<SharedSessionSnapshot> sharesWritten;
    std::vector<std::string> pointersWritten;
    std::vector<std::string> scenesSaved;

private:
    // Must follow each change to m_list or m_savedScenes, or watchers keep the old values. The
    // count is the sum of both: 2 saved scenes and 3 sessions give 5. It also replaces a failure
    // set by failCount().
    void publishList()
    {
        m_sessionList.add(m_list);
        m_count.add(Result<int>(m_savedScenes + static_cast<int>(m_list.size())));
    }

    // operator[] leaves a null pointer for a new id, which is then filled with a subject holding
    // nullopt. Entries are never erased, so a watcher that saw its session removed also sees it
    // put back.
    BehaviorSubject<std::optional<ImportedSession>> &subjectFor(const std::string &sessionId)
    {
        auto &subject = m_sessions[sessionId];
        if (!subject)
            subject = std::make_unique<BehaviorSubject<std::optional<ImportedSession>>>(
                std::optional<ImportedSession>{});
        return *subject;
    }

    std::map<std::string, std::unique_ptr<BehaviorSubject<std::optional<ImportedSession>>>>
        m_sessions;
    // Newest first, at most one entry per session id.
    std::vector<ImportedSession> m_list;
    int m_savedScenes = 0;
    BehaviorSubject<std::vector<ImportedSession>> m_sessionList{std::vector<ImportedSession>{}};
    BehaviorSubject<Result<int>> m_count{Result<int>(0)};
};

} // namespace zavro::test
