#pragma once

#include "core/stream/stream.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/dao/crdt_dao.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The live document queries of one repository, shared: every stream of the same query (the same
/// kind with the same arguments) is served by one database watch, and each of its results is
/// decoded once for all of them. A re-run decodes only the rows whose stored state changed since
/// the run before; the others keep their decoded documents.
///
/// A stream's first listener joins the query's run, starting it when none is open, and receives
/// the run's current result at once when there is one (else its first result, like every other
/// listener). After that it receives every result of the run, also one equal to the one before.
/// A further listener of the same stream object waits for the next result, as with any live
/// query. The last listener of the last stream stops the run and with it the database watch.
/// Listeners receive the shared documents by reference and copy what they keep. Main thread only.
class SharedDocumentQueries
{
public:
    SharedDocumentQueries();
    ~SharedDocumentQueries();
    SharedDocumentQueries(const SharedDocumentQueries &) = delete;
    SharedDocumentQueries &operator=(const SharedDocumentQueries &) = delete;

    /// A stream of the query named `key`. `rows` is the query's live row source; it is listened
    /// to only when this stream starts the query's run.
    Stream<std::vector<CrdtDocument>> watch(std::string key, Stream<std::vector<DbDocument>> rows);

    /// The key of a query: its kind and its arguments (none differs from an empty text).
    static std::string keyOf(std::string_view kind,
                             std::initializer_list<std::optional<std::string_view>> arguments);

    /// The runs open now.
    std::size_t openRuns() const;
    /// Rows decoded so far by all runs, for callers that check what a re-run decoded.
    std::int64_t decodedRows() const;

private:
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};

} // namespace zavro
