#pragma once

#include "core/stream/stream.h"

#include <optional>
#include <string>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;

/// The session title of page headers.
class WatchSessionTitleUseCase
{
public:
    WatchSessionTitleUseCase(DocumentRepository &documents, const CrdtMaterializer &materializer);

    /// None for a missing document, a missing, empty or non-text title.
    Stream<std::optional<std::string>> call(std::string sessionId);

private:
    DocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
};

} // namespace zavro
