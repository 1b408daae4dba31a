#pragma once

#include "tests/fakes/fake_http_peer.h"

#include "data/services/remote/http_client.h"
#include "data/services/roster/roster_claim_api.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// A claim token the clients accept, and the paths of its endpoints.
inline const std::string claimToken = "Claim0123456789Claim0123456789AB";
inline const std::string claimPath = "/api/v1/claim/" + claimToken;

/// The preview answer of a team "A-Jugend" (e1) of club "TSV Musterstadt" (o1).
inline std::string claimPreviewJson(const std::vector<nlohmann::json> &slots,
                                    const std::string &mode = "off",
                                    std::optional<int> rosterSlotCount = std::nullopt,
                                    const std::vector<std::string> &taken = {})
{
    nlohmann::json data = {{"org", {{"id", "o1"}, {"name", "TSV Musterstadt"}}},
                           {"entity", {{"id", "e1"}, {"name", "A-Jugend"}}},
                           {"unclaimedSlots", slots},
                           {"selfRegistration", mode},
                           {"takenNumbers", taken}};
    if (rosterSlotCount)
        data["rosterSlotCount"] = *rosterSlotCount;
    return nlohmann::json{{"data", data}}.dump();
}

inline nlohmann::json claimSlotJson(const std::string &id, const std::string &name,
                                    const std::string &number = "",
                                    const std::string &position = "")
{
    nlohmann::json slot = {{"id", id}, {"name", name}};
    if (!number.empty())
        slot["number"] = number;
    if (!position.empty())
        slot["position"] = position;
    return slot;
}

/// A claim answer of slot `slotId` in `approval`.
inline std::string claimResultJson(const std::string &slotId, const std::string &approval,
                                   std::optional<std::string> number = std::nullopt)
{
    nlohmann::json data = {{"rosterSlotId", slotId},
                           {"entityId", "e1"},
                           {"personId", "p1"},
                           {"approvalState", approval}};
    if (number)
        data["number"] = *number;
    return nlohmann::json{{"data", data}}.dump();
}

/// The claim client against a fake cloud API on 127.0.0.1, signed in with "access-1".
struct ClaimTestCloud
{
    ClaimTestCloud()
    {
        auto http = rosterApiHttpClient(cloud.baseUrl()).value();
        api = std::make_shared<RosterClaimApi>(http,
                                               [this]() -> QCoro::Task<std::optional<std::string>> {
                                                   // A copy: QCoro moves from what co_return names.
                                                   auto copy = token;
                                                   co_return copy;
                                               });
    }
    FakeHttpPeer cloud;
    std::optional<std::string> token = "access-1";
    std::shared_ptr<RosterClaimApi> api;
};

} // namespace zavro::test
