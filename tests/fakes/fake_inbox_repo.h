#pragma once

#include "domain/features/sharing/inbox_repo.h"

#include <map>
#include <memory>
#include <string>

namespace zavro::test {

/// An in-memory inbox: tests put and remove imported sessions; watchers see every change.
class FakeInboxRepo final : public InboxRepo
{
public:
    void putImportedSession(const std::string &sessionId, ImportedSession session)
    {
        subjectFor(sessionId).add(std::move(session));
    }
    void removeImportedSession(const std::string &sessionId)
    {
        subjectFor(sessionId).add(std::nullopt);
    }

    Stream<std::optional<ImportedSession>> watchImportedSession(std::string sessionId) override
    {
        return subjectFor(sessionId).stream();
    }

private:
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
};

} // namespace zavro::test
