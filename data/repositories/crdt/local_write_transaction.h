#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/zavro_db.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class DbConnection;
class ZavroLogger;

/// Synchronous reads of the stored documents, for work that runs on the database thread inside
/// one job, and what the job has to say about them. Valid only during the call it is handed to.
class DocumentReads
{
public:
    virtual ~DocumentReads() = default;
    /// None when no document has that id. A stored state that does not decode (an older release
    /// stored it past today's limits) is taken as a local write takes it: rebuilt from the
    /// readable rows of its log, which is noted; when nothing readable rebuilds it the read fails
    /// with a Decoding failure that names only the id.
    virtual Result<std::optional<CrdtDocument>> document(const std::string &id) = 0;
    /// The stored organisation of every id that has a row; ids without one are left out.
    virtual Result<std::map<std::string, std::optional<std::string>>>
    orgIds(const std::vector<std::string> &documentIds) = 0;

    /// Messages to log on the main thread once the job is done (loggers are main-thread only,
    /// and a rolled-back write did not do what they say).
    void noteInfo(std::string message) { m_notes.push_back({false, std::move(message)}); }
    void noteWarning(std::string message) { m_notes.push_back({true, std::move(message)}); }
    struct Note
    {
        bool warning = false;
        std::string message;
    };
    std::vector<Note> takeNotes() { return std::exchange(m_notes, {}); }
    /// Logs the notes a job took, warnings as warnings, in their order.
    static void logNotes(const ZavroLogger &log, const std::vector<Note> &notes);

private:
    std::vector<Note> m_notes;
};

/// Reads straight from the connection.
class ConnectionDocumentReads : public DocumentReads
{
public:
    explicit ConnectionDocumentReads(DbConnection &connection) : m_connection(connection) {}

    Result<std::optional<CrdtDocument>> document(const std::string &id) override;
    Result<std::map<std::string, std::optional<std::string>>>
    orgIds(const std::vector<std::string> &documentIds) override;

protected:
    DbConnection &m_connection;

private:
    /// What the recovery of each unreadable state gave, so that a job routing many changes
    /// under one such document rebuilds and notes it once.
    std::map<std::string, Result<std::optional<CrdtDocument>>, std::less<>> m_recovered;
};

/// One local write as its persist sees it, on the database thread inside the write's savepoint,
/// after the document row is written: reads that see that row, and the change-log statements of
/// the write, which commit or roll back with it. Built by the document repository; valid only
/// during the persist call.
class LocalWriteTransaction : public ConnectionDocumentReads
{
public:
    /// `written` is the document as the write stores it; `writes` collects the tables and
    /// live-query keys the statements touch, which the repository announces after the commit.
    LocalWriteTransaction(DbConnection &connection, const CrdtDocument &written, TableSet &writes);

    /// The written document itself is answered without a read.
    Result<std::optional<CrdtDocument>> document(const std::string &id) override;

    /// All changes of the write in one batch under one organisation (none: the document keeps
    /// what it has), with one clock advance per node.
    Result<void> appendLocalChanges(const std::vector<ChangeEntry> &changes,
                                    const std::optional<std::string> &orgId);
    /// Moves the document row and every change-log row of the document to the organisation; the
    /// number of change-log rows it moved.
    Result<std::int64_t> reassignDocumentOrg(const std::string &documentId,
                                             const std::optional<std::string> &orgId);

private:
    const CrdtDocument &m_written;
    TableSet &m_writes;
};

} // namespace zavro
