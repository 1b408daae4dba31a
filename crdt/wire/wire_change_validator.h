#pragma once

#include "crdt/clock/hlc.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// The verdict on one wire change. Only "future_hlc" is retryable: the same change is accepted once
/// the receiver's clock is within 60000 ms of it.
struct WireValidationResult
{
    bool accepted = false;
    std::optional<std::string> reason;
    bool retryable = false;

    static WireValidationResult accept() { return {true, std::nullopt, false}; }
    static WireValidationResult refuse(std::string reason, bool retryable = false)
    {
        return {false, std::move(reason), retryable};
    }
    bool operator==(const WireValidationResult &) const = default;
};

/// The two stamps of a wire change as the validator read them.
struct WireChangeClocks
{
    Hlc hlc;
    Hlc createdAt;
};

/// Checks a raw wire change before it is decoded and applied. Stateless; never fails, never
/// throws: every malformed input is a refusal with its reason code.
class WireChangeValidator
{
public:
    /// `nowMs` is the receiver's wall clock; `envelopeOnly` is the negotiated wire flag, where any
    /// value of 1 or more means the envelope alone carries the stamp.
    static WireValidationResult validate(const nlohmann::ordered_json &change, std::int64_t nowMs,
                                         std::int64_t envelopeOnly);
    /// The same; an accepted change's "hlc" and "created_at" stamps as read go to `clocks`, for
    /// the decoder.
    static WireValidationResult validate(const nlohmann::ordered_json &change, std::int64_t nowMs,
                                         std::int64_t envelopeOnly, WireChangeClocks &clocks);

    /// The document types a change or a "map_put" document may carry.
    static bool isKnownDocumentType(const std::string &type);
};

} // namespace zavro
