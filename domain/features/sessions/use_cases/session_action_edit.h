#pragma once

#include "domain/documents/action/session_action_document.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class DocumentRepository;

/// The stored session action an annulment or metadata edit starts from. Missing: "SessionAction
/// not found" (not found); another type: unsupported with `wrongTypeMessage`; managed by another
/// source: unsupported with `managedMessage`.
QCoro::Task<Result<SessionActionDocument>> loadSessionActionForEdit(DocumentRepository &documents,
                                                                    std::string id,
                                                                    std::string wrongTypeMessage,
                                                                    std::string managedMessage);

} // namespace zavro
