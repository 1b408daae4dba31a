// Arbitrary bytes as the canonical state of one snapshot baseline entry, as a server sends it:
// read, decode and hash through the baseline decoder. Nothing may crash, hang or leak, a decoded
// document must survive its own JSON form, and decoding the same entry twice gives one hash.
#include "core/json/bounded_json.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zavro;

namespace {

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "snapshot entry invariant violated: %s\n", what);
    std::abort();
}

// The entry's id and type as the list around the canonical text would name them: taken from the
// text itself when it has them, so the decoder gets past its identity check.
std::string member(const std::string &canonical, const char *key)
{
    const auto parsed = BoundedJson::parse(canonical, JsonLimits::documentState());
    if (!parsed || !parsed->is_object())
        return "x";
    const auto it = parsed->find(key);
    return it != parsed->end() && it->is_string() ? it->get<std::string>() : "x";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string canonical(reinterpret_cast<const char *>(data), size);
    const SnapshotDecodeEntry entry{canonical, member(canonical, "id"), member(canonical, "type")};
    const auto decoded = SnapshotBaselineDecoder::decode({entry});
    if (!decoded.ok()) {
        if (!decoded.failure().message())
            violated("a refusal without a message");
        return 0;
    }
    if (decoded->documents.size() != 1 || decoded->documents.front().canonicalJson != canonical)
        violated("the decoded entry is not the one given");
    const auto again = SnapshotBaselineDecoder::decode({entry});
    if (!again.ok() || again->hash != decoded->hash)
        violated("one entry hashes differently twice");

    const auto &document = decoded->documents.front().document;
    const std::string text = BoundedJson::dump(document.toJson(true));
    const auto reread = BoundedJson::parse(text, JsonLimits::documentState());
    if (!reread.ok())
        violated("a decoded document's JSON does not parse");
    const auto restored = CrdtDocument::fromJson(*reread);
    if (!restored.ok() || BoundedJson::dump(restored->toJson(true)) != text)
        violated("a decoded document does not round-trip through its JSON");
    return 0;
}
