#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DeleteLocalSessionUseCase;
class DocumentRepository;
struct CrdtDocument;

/// Finds the remover of local copies at the moment one is needed; null while none is registered.
using DeleteLocalSessionLookup = std::function<std::shared_ptr<DeleteLocalSessionUseCase>()>;

/// Removes the local copy of every session that gets deleted (on another device, or here) while
/// the application runs. Sessions already deleted when it starts keep their copy. Started once at
/// start-up; lives for the process; main thread only.
class RemoteSessionDeletionListener
{
public:
    RemoteSessionDeletionListener(DocumentRepository &documents,
                                  DeleteLocalSessionLookup deleteLocal);
    ~RemoteSessionDeletionListener();

    /// Idempotent.
    void start();

private:
    void onSessions(const std::vector<CrdtDocument> &sessions);
    QCoro::Task<> removeLocalCopy(std::string sessionId);

    DocumentRepository &m_documents;
    DeleteLocalSessionLookup m_deleteLocal;
    Subscription m_subscription;
    bool m_started = false;
    /// None until the first list: that one only sets the baseline.
    std::optional<std::set<std::string>> m_live;
    TaskSet m_tasks;
    ZavroLogger m_log{"RemoteSessionDeletionListener"};
};

} // namespace zavro
