#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "crdt/wire/wire_change_validator.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// What applying a change needs of its wire map alone, worked out before its chunk runs: none
/// of it depends on the store, so the chunk before can be writing meanwhile.
struct IngressPreparedChange
{
    std::string failureKey;
    bool envelopeOnly = false;
    std::optional<std::string> visibility;
    std::optional<std::string> existingOrg;
    /// The validator's verdict at the wall-clock time `checkedAtMs`.
    WireValidationResult verdict;
    std::int64_t checkedAtMs = 0;
    /// The decoded change, for an accepted change that is neither deferred nor hidden.
    std::optional<Result<ChangeEntry>> decoded;
};

/// How the ingress reads a remote change's annotated wire map: its wire keys apart from the
/// "_" annotations, its clock on the envelope-only wire, its attempt key, and the verdict and
/// decoding taken once before its chunk runs. Stateless; any thread.
class IngressWireForm
{
public:
    using Json = nlohmann::ordered_json;

    /// What goes to the validator and the decoder: the wire keys, without the annotations. On the
    /// envelope-only wire an operation that arrived without its own stamp goes without one.
    static Json wirePayloadOf(const Json &change);
    /// Whether the change came on the wire that carries its clock in the envelope only.
    static bool isEnvelopeOnly(const Json &change);
    /// The key of a change's attempt count: clock text, "|", document id.
    static std::string failureKeyOf(const Json &change);
    /// Validates and decodes `change` at `nowMs`; it reads the change in place and leaves it as
    /// it was.
    static IngressPreparedChange prepare(Json &change, std::int64_t nowMs);

    /// Whether `key` holds the boolean true.
    static bool isTrue(const Json &change, const char *key);
    /// The "hlc" text; empty when there is none.
    static std::string hlcTextOf(const Json &change);
};

} // namespace zavro
