#pragma once

#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/crdt_ingress_runner.h"
#include "data/services/zavro_db/dao/crdt_dao.h"

#include <string>

namespace zavro {

class LocalWriteGate;

/// The local writes of documents. A write is one job on the database thread in a savepoint of
/// its own (read of the stored document, the edit, the merge, the row and the persist's rows), so
/// it is written completely or not at all and no other write lands between its read and its
/// write. A document with an id, type or placement that is not valid UTF-8, past the reader's
/// limits or with a change longer than a change-log row takes is refused before anything is
/// written. The committed changes go to the dispatch; its failure is only logged, since the
/// write stands. Inside an ingress the chunk's buffer is written out first and then holds the
/// written document. Main thread only.
class CrdtLocalWriter
{
public:
    /// `gate` (when given) counts every local write in flight, for the ingress to wait on.
    CrdtLocalWriter(CrdtDao &dao, LocalWriteGate *gate, CrdtIngressRunner &ingress)
        : m_dao(dao), m_gate(gate), m_ingress(ingress)
    {}

    void setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist);
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument document);
    QCoro::Task<Result<void>> upsertDocument(IngressContext &ingress, CrdtDocument document);
    QCoro::Task<Result<void>> editDocument(std::string id, DocumentEdit edit);

    /// Local writes between their start and their end (the ingress waits for zero).
    int localWritesInFlight() const { return m_localWritesInFlight; }

private:
    QCoro::Task<Result<void>> writeLocal(DbExecutor &executor, IngressWriteBuffer *buffer,
                                         std::string id, DocumentEdit edit);

    CrdtDao &m_dao;
    LocalWriteGate *m_gate = nullptr;
    CrdtIngressRunner &m_ingress;
    DispatchHook m_dispatch;
    PersistHook m_persist;
    int m_localWritesInFlight = 0;
    ZavroLogger m_log{"CrdtDocumentRepository"};
};

} // namespace zavro
