#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>
#include <string_view>

namespace zavro {

class DocumentRepository;
class HlcClock;

/// Flags the stored document of `type` deleted, in one write that reads it once; a not-found
/// failure (and nothing written) when there is none, also when the id names a document of another
/// type.
QCoro::Task<Result<void>> writeTagTombstone(DocumentRepository &documents, HlcClock &clock,
                                            std::string id, std::string_view type);

} // namespace zavro
