#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct TombstoneSessionActionRequest
{
    std::string sessionActionId;
    /// Trimmed; a note that is blank leaves the metadata untouched.
    std::optional<std::string> operatorNote;
};

/// Annuls a session action: the flag "deleted", and the operator's note as the metadata entry
/// "operator_note". The meta is not touched.
class TombstoneSessionActionUseCase
{
public:
    TombstoneSessionActionUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(TombstoneSessionActionRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
