#pragma once

#include "core/result/result.h"

#include <cstddef>
#include <string>

namespace zavro {

struct CrdtDocument;
struct JsonLimits;

/// Fails when the stored state of `document` (`CrdtDocument::toJsonText`) would break a limit the
/// store's reader (`JsonLimits::documentState()`) refuses, apart from the size of the whole text,
/// which only the written text shows: its nesting, a string or key too long, a container too
/// wide. The values of registers and add-only sets travel in single changes as well, so they are
/// held to the limits of a change (`JsonLimits{}`) too. Walks without recursion, so a hostile
/// nesting is refused before anything recursive (encoding, comparing, copying) touches it.
Result<void> checkDocumentLimits(const CrdtDocument &document);

/// Fails when `stateBytes`, the length of the written state of document `documentId`, is more
/// than the store's reader takes.
Result<void> checkDocumentTextSize(const std::string &documentId, std::size_t stateBytes);

} // namespace zavro
