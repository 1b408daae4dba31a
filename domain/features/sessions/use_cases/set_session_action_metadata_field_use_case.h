#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct SetSessionActionMetadataFieldRequest
{
    std::string sessionActionId;
    /// The metadata key.
    std::string field;
    /// Trimmed; none or blank removes the key.
    std::optional<std::string> value;
};

/// Sets or removes one metadata entry of a session action. The whole map is one register, so an
/// edit replaces it; an edit that changes nothing writes nothing. The meta is not touched.
class SetSessionActionMetadataFieldUseCase
{
public:
    SetSessionActionMetadataFieldUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(SetSessionActionMetadataFieldRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
