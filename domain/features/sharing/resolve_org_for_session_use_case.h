#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;
class DocumentRepository;

/// The organisation that owns a session, as far as this device can tell: the organisation of the
/// signed-in account's membership in the session's team. An opponent token is signed with that
/// organisation's key, so a wrong answer would hand out a link the server refuses. Main thread
/// only.
class ResolveOrgForSessionUseCase
{
public:
    ResolveOrgForSessionUseCase(std::shared_ptr<DocumentRepository> documents,
                                std::shared_ptr<AuthStateRepository> auth);

    /// None when signed out, when the session document is missing or unreadable, when it names
    /// no team, or when no membership maps that team to an organisation.
    QCoro::Task<std::optional<std::string>> call(std::string sessionId);

private:
    std::shared_ptr<DocumentRepository> m_documents;
    std::shared_ptr<AuthStateRepository> m_auth;
    ZavroLogger m_logger{"ResolveOrgForSessionUseCase"};
};

} // namespace zavro
