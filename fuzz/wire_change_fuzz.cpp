// Arbitrary bytes as one wire change: parse, validate, decode, encode again. Nothing may crash,
// hang or leak, and every change that is accepted and decodes must round-trip exactly.
#include "core/json/bounded_json.h"
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "crdt/wire/wire_change_validator.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using Json = nlohmann::ordered_json;
using namespace zavro;

namespace {

// The receiver's clock: stamps in the seed corpus lie just before it.
constexpr std::int64_t nowMs = 1700000000000;

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "wire change invariant violated: %s\n", what);
    std::abort();
}

void checkRoundTrip(const Json &change, bool envelopeOnly)
{
    const auto verdict = WireChangeValidator::validate(change, nowMs, envelopeOnly ? 1 : 0);
    if (!verdict.accepted) {
        if (!verdict.reason)
            violated("a refusal without a reason");
        return;
    }
    const auto entry = ChangeEntry::fromWireJson(change, envelopeOnly);
    if (!entry.ok())
        return; // decoding checks more than the validator; a failure here is a clean refusal
    const auto wire = entry->toWireJson(envelopeOnly);
    if (!wire.ok())
        violated("a decoded change cannot be encoded");
    const std::string text = wire->dump();
    const auto parsed = BoundedJson::parse(text);
    if (!parsed.ok())
        violated("an encoded change does not parse");
    const auto reread = ChangeEntry::fromWireJson(*parsed, envelopeOnly);
    if (!reread.ok())
        violated("an encoded change does not decode");
    const auto again = reread->toWireJson(envelopeOnly);
    if (!again.ok() || again->dump() != text)
        violated("an encoded change does not round-trip");
    if (!WireChangeValidator::validate(*wire, nowMs, envelopeOnly ? 1 : 0).accepted)
        violated("an encoded change is refused");

    // Applying it to a fresh document of its identity, twice, must give one state.
    CrdtDocument document(
        entry->documentId,
        CrdtMeta{entry->createdAt, entry->createdAt, std::nullopt, "", std::nullopt, std::nullopt},
        entry->documentType);
    if (!applyCrdtOperationInPlace(document, *entry).ok())
        violated("a change does not apply to its own document");
    const std::string once = document.toJson(true).dump();
    if (!applyCrdtOperationInPlace(document, *entry).ok() || document.toJson(true).dump() != once)
        violated("applying a change twice differs from once");
    const auto storedJson = BoundedJson::parse(once);
    if (!storedJson.ok())
        violated("a document's JSON does not parse");
    const auto stored = CrdtDocument::fromJson(*storedJson);
    if (!stored.ok() || stored->toJson(true).dump() != once)
        violated("a document does not round-trip through its JSON");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto change =
        BoundedJson::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!change.ok())
        return 0;
    checkRoundTrip(*change, false);
    checkRoundTrip(*change, true);
    return 0;
}
