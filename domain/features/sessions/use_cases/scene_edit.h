#pragma once

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class DocumentRepository;

/// The stored scene document an edit starts from; a missing one is the not-found failure "Scene
/// not found", so that an edit of a scene deleted elsewhere is reported and writes nothing.
QCoro::Task<Result<CrdtDocument>> loadSceneForEdit(DocumentRepository &documents,
                                                   std::string sceneId);

} // namespace zavro
