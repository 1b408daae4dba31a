#pragma once

#include "domain/features/sessions/use_cases/watch_session_use_case.h"

namespace zavro {

class CrdtDocumentRepository;

/// Points the session watch's document inputs at the document store: the session document by id
/// and its children by parent. The repository must outlive the watch's streams.
void bindSessionDocumentStreams(WatchSessionInputs &inputs, CrdtDocumentRepository &documents);

} // namespace zavro
