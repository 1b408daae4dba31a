#pragma once

#include "core/stream/stream.h"

#include <string>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;

/// The upload-exclusion switch of a session's settings.
class WatchSessionUploadExcludedUseCase
{
public:
    WatchSessionUploadExcludedUseCase(DocumentRepository &documents,
                                      const CrdtMaterializer &materializer);

    /// The flag "uploadExcluded"; false for a missing document or flag. Repeats are suppressed.
    Stream<bool> call(std::string sessionId);

private:
    DocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
};

} // namespace zavro
