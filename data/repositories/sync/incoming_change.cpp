#include "data/repositories/sync/incoming_change.h"

#include "core/json/json_members.h"

#include "crdt/clock/hlc.h"

#include <nlohmann/json.hpp>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

/// The annotations the ingress adds to a received change: the four here, the peer and scope,
/// the visibility and the stored document's organisation.
constexpr std::size_t annotationRoom = 8;

} // namespace

void reserveMembers(Json &change, std::size_t members)
{
    if (!change.is_object())
        return;
    auto &object = change.get_ref<Json::object_t &>();
    if (object.capacity() < object.size() + members)
        object.reserve(object.size() + members);
}

Json normalizeIncomingChange(const Json &change, int wireVersion)
{
    // The copy is built with its room: growing it afterwards would copy it once more.
    Json copy;
    if (change.is_object()) {
        copy = Json::object();
        auto &members = copy.get_ref<Json::object_t &>();
        members.reserve(change.size() + annotationRoom);
        for (auto it = change.begin(); it != change.end(); ++it)
            members.emplace_back(it.key(), it.value());
    } else {
        copy = change;
    }
    const bool envelopeOnly = wireVersion >= 6;
    const auto operation = change.find("operation");
    const bool operationIsMap = operation != change.end() && operation->is_object();
    const bool operationHlc = operationIsMap && operation->contains("hlc");
    if (envelopeOnly && operationIsMap && !operationHlc)
        copy["operation"]["hlc"] = change.value("hlc", Json());
    copy["_wire_version"] = wireVersion;
    copy["_wire_envelope_only_hlc"] = envelopeOnly;
    copy["_wire_operation_hlc_present"] = operationHlc;
    copy["_supports_exact_holes"] = envelopeOnly;
    return copy;
}

std::string canonicalIngressKey(const Json &change)
{
    auto text = jsonText(change, "hlc").value_or("");
    if (!text.empty())
        if (const auto parsed = Hlc::parse(text))
            text = parsed.value().toString();
    return text + '\0' + jsonText(change, "document_id").value_or("");
}

std::string ingressOrgKey(const Json &change)
{
    return jsonText(change, "hlc").value_or("") + '\0' +
           jsonText(change, "document_id").value_or("");
}

} // namespace zavro
