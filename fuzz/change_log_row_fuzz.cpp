// Arbitrary bytes as the operation column of one change-log row, read as the repository reads a
// stored row. Nothing may crash, hang or leak; a row that reads must write back to the same text,
// and applying its change twice must equal applying it once.
#include "core/json/bounded_json.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zavro;

namespace {

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "change-log row invariant violated: %s\n", what);
    std::abort();
}

DbChangeLogEntry rowWith(std::string operation)
{
    DbChangeLogEntry row;
    row.id = 1;
    row.hlc = "1699999999500:000001:dev_a";
    row.nodeId = "dev_a";
    row.documentId = "sc_1";
    row.documentType = "scene";
    row.operation = std::move(operation);
    return row;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto row = rowWith(std::string(reinterpret_cast<const char *>(data), size));
    const auto change = CrdtDocumentRepositoryImpl::rowToChangeEntry(row, nullptr);
    if (!change.ok()) {
        if (!change.failure().message())
            violated("a refusal without a message");
        return 0;
    }
    // The text the change log would hold for this change, read back as a row again.
    const std::string text = BoundedJson::dump(change->operation.toJson());
    const auto reread = CrdtDocumentRepositoryImpl::rowToChangeEntry(rowWith(text), nullptr);
    if (!reread.ok())
        violated("a written operation does not read back");
    if (BoundedJson::dump(reread->operation.toJson()) != text)
        violated("a written operation does not round-trip");

    CrdtDocument document(change->documentId,
                          CrdtMeta{change->createdAt, change->createdAt, std::nullopt, "",
                                   std::nullopt, std::nullopt},
                          change->documentType);
    if (!applyCrdtOperationInPlace(document, *change).ok())
        return 0; // an operation that does not fit the document is refused cleanly
    const std::string once = BoundedJson::dump(document.toJson(true));
    if (!applyCrdtOperationInPlace(document, *change).ok() ||
        BoundedJson::dump(document.toJson(true)) != once)
        violated("applying a change twice differs from once");
    return 0;
}
