#pragma once

#include "core/result/result.h"
#include "crdt/document/crdt_document.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One document entry of a baseline as the decoder reads it. `canonical` is none when the entry's
/// "crdt_state_canonical" is absent or not a text: such an entry cannot be verified byte for byte.
struct SnapshotDecodeEntry
{
    std::optional<std::string> canonical;
    std::string id;
    std::string type;
    bool operator==(const SnapshotDecodeEntry &) const = default;
};

struct DecodedSnapshotDocument
{
    /// The canonical text exactly as received: the bytes the checksum covers.
    std::string canonicalJson;
    CrdtDocument document;
};

struct SnapshotDecodeResult
{
    /// Sorted by document id in UTF-16 code-unit order.
    std::vector<DecodedSnapshotDocument> documents;
    /// SHA-256 as 64 lowercase hexadecimal characters.
    std::string hash;
    /// The sum of the UTF-8 byte lengths of the canonical texts.
    std::int64_t stateBytes = 0;
};

/// Turns the document entries of a snapshot baseline into documents and recomputes the checksum
/// over exactly the bytes received. Stateless; large baselines are decoded on a short-lived
/// worker so the event loop does not stall.
class SnapshotBaselineDecoder
{
public:
    /// From this many UTF-16 code units of canonical text on, decoding runs on a worker.
    static constexpr std::size_t workerThreshold = 0x40000;

    /// Reads "id", "type" and "crdt_state_canonical" of each entry, in list order. An entry
    /// (or the list) of the wrong shape, or without text "id" or "type", fails.
    static Result<std::vector<SnapshotDecodeEntry>> readEntries(const nlohmann::ordered_json &list);

    /// The total length of the canonical texts in UTF-16 code units.
    static std::size_t canonicalLength(const std::vector<SnapshotDecodeEntry> &entries);

    /// Decodes, sorts and hashes on the calling thread; the first bad entry fails the whole call.
    static Result<SnapshotDecodeResult> decode(const std::vector<SnapshotDecodeEntry> &entries);

    /// Reads the entries and decodes them, on a worker named "snapshot-baseline-decode" when the
    /// canonical texts reach `workerThreshold`, else on the calling thread. Same result either way.
    static QCoro::Task<Result<SnapshotDecodeResult>> decodeBaseline(nlohmann::ordered_json list);
    static QCoro::Task<Result<SnapshotDecodeResult>>
    decodeEntries(std::vector<SnapshotDecodeEntry> entries);

    /// Success when the server's hash equals the computed one character for character (an
    /// uppercase hash never matches); else the checksum-mismatch failure.
    static Result<void> verifyChecksum(const std::string &serverHash, const std::string &computed);
};

/// "CRDT snapshot checksum mismatch (server <s>, computed <c>)."
std::string snapshotChecksumMismatchText(const std::string &serverHash,
                                         const std::string &computedHash);
/// Whether an installation failed because the baseline's checksum did not match.
bool isSnapshotChecksumMismatch(const Failure &failure);

} // namespace zavro
