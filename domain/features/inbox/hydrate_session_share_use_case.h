#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class InboxRepo;
class SessionShareRepo;

/// Fetches a session share's current snapshot and writes it into the inbox; a share the cloud
/// reports claimed or no longer knows is marked so. Main thread only.
class HydrateSessionShareUseCase
{
public:
    HydrateSessionShareUseCase(std::shared_ptr<SessionShareRepo> shares,
                               std::shared_ptr<InboxRepo> inbox);
    virtual ~HydrateSessionShareUseCase() = default;

    /// True exactly when a fresh snapshot was written.
    virtual QCoro::Task<bool> call(std::string sessionId, std::string token);

private:
    std::shared_ptr<SessionShareRepo> m_shares;
    std::shared_ptr<InboxRepo> m_inbox;
    ZavroLogger m_logger{"HydrateSessionShareUseCase"};
};

} // namespace zavro
