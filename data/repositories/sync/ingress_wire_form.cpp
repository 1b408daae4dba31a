#include "data/repositories/sync/ingress_wire_form.h"

#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// The text at `key`, empty when it is missing or no text; a view into `change`.
std::string_view textViewAt(const Json &change, const char *key)
{
    const auto it = change.find(key);
    if (it == change.end() || !it->is_string())
        return {};
    return it->get_ref<const std::string &>();
}

/// Sets the operation's clock of an envelope-only change aside while its wire form is read, and
/// puts it back where it was (the last member, where the normalisation appended it).
class SetAsideOperationHlc
{
public:
    explicit SetAsideOperationHlc(Json::object_t &operation)
        : m_operation(operation), m_hlc(std::move(operation.back().second))
    {
        m_operation.pop_back();
    }
    ~SetAsideOperationHlc() { m_operation.emplace_back("hlc", std::move(m_hlc)); }
    SetAsideOperationHlc(const SetAsideOperationHlc &) = delete;
    SetAsideOperationHlc &operator=(const SetAsideOperationHlc &) = delete;

private:
    Json::object_t &m_operation;
    Json m_hlc;
};

/// How a change stands for its wire form while it is read: as it came (its annotations aside,
/// which no reader looks at), with the operation's clock the normalisation appended last to be set
/// aside first, or only through a copy in its wire form (any other shape).
struct WireShape
{
    enum Kind { asItCame, clockAppendedLast, copyNeeded };
    Kind kind;
    /// The operation whose last member is the appended clock, for `clockAppendedLast`.
    Json::object_t *operation = nullptr;
};

WireShape wireShapeOf(Json &change, bool envelopeOnly)
{
    if (!change.is_object())
        return {WireShape::copyNeeded};
    if (!envelopeOnly || IngressWireForm::isTrue(change, "_wire_operation_hlc_present"))
        return {WireShape::asItCame};
    const auto op = change.find("operation");
    if (op == change.end() || !op->is_object())
        return {WireShape::asItCame};
    auto &members = op->get_ref<Json::object_t &>();
    // The keys of a map are distinct: a clock appended last is the operation's only one.
    if (!members.empty() && members.back().first == "hlc")
        return {WireShape::clockAppendedLast, &members};
    return {op->contains("hlc") ? WireShape::copyNeeded : WireShape::asItCame};
}

} // namespace

bool IngressWireForm::isTrue(const Json &change, const char *key)
{
    const auto it = change.find(key);
    return it != change.end() && it->is_boolean() && it->get<bool>();
}

std::string IngressWireForm::hlcTextOf(const Json &change)
{
    return jsonText(change, "hlc").value_or("");
}

Json IngressWireForm::wirePayloadOf(const Json &change)
{
    const bool envelopeOnly = isEnvelopeOnly(change);
    Json payload = Json::object();
    auto &members = payload.get_ref<Json::object_t &>();
    members.reserve(change.size());
    // The keys of a map are distinct: each is appended without looking it up.
    for (auto it = change.begin(); it != change.end(); ++it)
        if (it.key().empty() || it.key().front() != '_')
            members.emplace_back(it.key(), it.value());
    if (envelopeOnly && !isTrue(change, "_wire_operation_hlc_present")) {
        const auto op = payload.find("operation");
        if (op != payload.end() && op->is_object())
            op->erase("hlc");
    }
    return payload;
}

bool IngressWireForm::isEnvelopeOnly(const Json &change)
{
    return isTrue(change, "_wire_envelope_only_hlc");
}

std::string IngressWireForm::failureKeyOf(const Json &change)
{
    const auto hlc = textViewAt(change, "hlc");
    const auto documentId = textViewAt(change, "document_id");
    std::string key;
    key.reserve(hlc.size() + 1 + documentId.size());
    key.append(hlc);
    key += '|';
    key.append(documentId);
    return key;
}

IngressPreparedChange IngressWireForm::prepare(Json &change, std::int64_t nowMs)
{
    IngressPreparedChange prepared;
    prepared.failureKey = failureKeyOf(change);
    prepared.envelopeOnly = isEnvelopeOnly(change);
    prepared.visibility = jsonText(change, "_ingress_visibility");
    prepared.existingOrg = jsonText(change, "_existing_document_org_id");
    const auto judge = [&](const Json &payload) {
        WireChangeClocks clocks;
        prepared.verdict =
            WireChangeValidator::validate(payload, nowMs, prepared.envelopeOnly ? 1 : 0, clocks);
        prepared.checkedAtMs = nowMs;
        if (prepared.verdict.accepted && prepared.visibility != "deferred" &&
            prepared.visibility != "hidden")
            prepared.decoded = ChangeEntry::fromWireJson(
                payload, prepared.envelopeOnly, std::move(clocks.hlc), std::move(clocks.createdAt));
    };
    // The validator and the decoder read named wire members only, none of the annotations: the
    // change itself stands for its wire form wherever its shape allows.
    const auto shape = wireShapeOf(change, prepared.envelopeOnly);
    switch (shape.kind) {
    case WireShape::clockAppendedLast: {
        const SetAsideOperationHlc aside(*shape.operation);
        judge(change);
        break;
    }
    case WireShape::asItCame: judge(change); break;
    case WireShape::copyNeeded: judge(wirePayloadOf(change)); break;
    }
    return prepared;
}

} // namespace zavro
