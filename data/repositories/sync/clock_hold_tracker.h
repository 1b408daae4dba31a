#pragma once

#include "core/stream/stream.h"
#include "crdt/clock/hlc.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// The own changes one peer currently holds back because their stamp lies in the peer's future
/// (refusal code "future_hlc"): such a change is early, not wrong, and is accepted once the peer's
/// clock has caught up. One tracker per peer client; main thread only.
class ClockHoldTracker
{
public:
    /// Change key → held stamp.
    using HeldChanges = std::map<std::string, Hlc>;
    using KeyFunction =
        std::function<std::string(const std::string &hlcText, const std::string &documentId)>;
    /// (document id, stamp text).
    using Refusal = std::pair<std::string, std::string>;

    ClockHoldTracker();
    ~ClockHoldTracker();
    ClockHoldTracker(const ClockHoldTracker &) = delete;
    ClockHoldTracker &operator=(const ClockHoldTracker &) = delete;

    /// The stamp text, one NUL and the document id.
    static std::string keyFor(const std::string &hlcText, const std::string &documentId);
    /// The refusals of a push answer's "rejected_changes" whose code, lower-cased, is "future_hlc",
    /// in body order. An entry counts only when it is a map whose "hlc" and "document_id" are
    /// texts.
    static std::vector<Refusal> rejectedFutureChanges(const nlohmann::ordered_json &body);
    /// Every counted refusal, whatever its code.
    static std::set<Refusal> rejectedChanges(const nlohmann::ordered_json &body);

    /// Adds the answer's "future_hlc" refusals whose stamp parses; publishes the map whenever at
    /// least one entry resulted, also when every key was held already.
    void recordRejections(const nlohmann::ordered_json &body, const KeyFunction &keyOf);
    /// Removes the keys; publishes only when one of them was held.
    void release(const std::vector<std::string> &keys);
    const HeldChanges &current() const { return m_current; }
    /// Replayed, seeded with the empty map.
    Stream<HeldChanges> held() const { return m_held.stream(); }
    /// Ends the stream; later records and releases do nothing.
    void dispose();

private:
    HeldChanges m_current;
    BehaviorSubject<HeldChanges> m_held{HeldChanges{}};
};

} // namespace zavro
