#pragma once

#include "data/repositories/crdt/crdt_document_repository.h"

namespace zavro {

/// The persist hook the App installs while no sync engine brings its own: it appends every change
/// of a local write to the change log, in the write's transaction, under the document's derived
/// organisation: the one stored for the document, else the one stored for its parent document,
/// else none. So no document is saved without its changes.
PersistHook changeLogPersistHook();

} // namespace zavro
