/*
 * Loads a session action and turns away what must not be edited, so that a caller gets a typed
 * document it can change and write back. The checks run from the read over existence and type to
 * the source, and the first that fails decides the failure.
 */
#include "domain/features/sessions/use_cases/session_action_edit.h"

#include "domain/crdt/document_repository.h"

namespace zavro {

QCoro::Task<Result<SessionActionDocument>> loadSessionActionForEdit(DocumentRepository &documents,
                                                                    std::string id,
                                                                    std::string wrongTypeMessage,
                                                                    std::string managedMessage)
{
    auto stored = co_await documents.getDocument(std::move(id));
    if (!stored)
        co_return stored.failure();
    if (!stored.value())
        co_return Failure::notFound("SessionAction not found");
    if (stored.value()->type != SessionActionKeys::type)
        co_return Failure::unsupportedOperation(std::move(wrongTypeMessage));
    // Do not read `stored` after this move; the type is checked before it, and the source is asked
    // of the wrapper.
    auto action = SessionActionDocument::fromDocument(std::move(*stored.value()));
    if (action.isSourceManaged())
        co_return Failure::unsupportedOperation(std::move(managedMessage));
    co_return action;
}

} // namespace zavro
