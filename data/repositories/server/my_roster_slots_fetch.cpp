/*
 * Fetches the signed-in user's roster slots with one GET and turns the JSON answer into a
 * snapshot. myRosterSlotsFetch() packs the session source and the connection factory into a
 * callable; each call runs fetchSlots(), which goes from session to connection, request and
 * bounded parse, then hands the document to myRosterSnapshotFrom(). After the session check, a
 * failing step ends the chain with its own failure.
 */
#include "data/repositories/server/my_roster_slots_fetch.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/result/failure.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/transport_failure.h"
#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/server_repo.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

QCoro::Task<Result<MyRosterSnapshot>> fetchSlots(std::shared_ptr<ServerRepo> server,
                                                 DeviceRegistrationRepo::Connect connect)
{
    auto reading = server->getAuthSession();
    auto stored = co_await std::move(reading);
    // A failed session read and an empty token also end as unauthorized; the read's own failure is
    // not passed on.
    if (!stored || !*stored || (*stored)->token.empty())
        co_return Failure::unauthorized("nobody is signed in");
    auto connection = connect((*stored)->token);
    if (!connection)
        co_return connection.failure();
    // Held in the frame so the connection outlives the request that is awaited below.
    const auto live = std::move(connection).value();
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = "/api/v1/persons/me/roster-slots";
    auto sending = live->client()->send(std::move(request));
    const auto outcome = co_await std::move(sending);
    if (const auto *error = std::get_if<HttpError>(&outcome))
        co_return failureFromTransportError(*error);
    const auto &response = std::get<HttpResponse>(outcome);
    // A blank body means no slots; without this check it would reach the parser and fail there.
    if (response.body.trimmed().isEmpty())
        co_return MyRosterSnapshot{};
    const auto answer = BoundedJson::parseAs(
        "roster slots answer", std::string_view(response.body.constData(), response.body.size()));
    if (!answer)
        co_return answer.failure();
    co_return myRosterSnapshotFrom(answer.value());
}

} // namespace

Result<MyRosterSnapshot> myRosterSnapshotFrom(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object())
        return Failure::decoding("the roster slots answer is not a JSON object");
    MyRosterSnapshot snapshot;
    const auto data = answer.find("data");
    // A missing or null list is an empty snapshot, while another non-array value is a failure.
    if (data == answer.end() || data->is_null())
        return snapshot;
    if (!data->is_array())
        return Failure::decoding("the roster slots answer's data is not a list");
    for (const auto &item : *data) {
        if (!item.is_object())
            continue;
        MyRosterSlot slot;
        slot.id = jsonMemberText(item, "id");
        slot.entityId = jsonMemberText(item, "entityId");
        slot.orgId = jsonMemberText(item, "orgId");
        // Absent or null leaves the field as it was. Another type fails the whole answer, not just
        // this slot: "number": "7" gives the text 7, and "number": 7 gives a decoding failure.
        for (auto [key, field] :
             {std::pair{"entityName", &slot.entityName}, std::pair{"orgName", &slot.orgName},
              std::pair{"number", &slot.number}, std::pair{"position", &slot.position}}) {
            const auto it = item.find(key);
            if (it == item.end() || it->is_null())
                continue;
            if (!it->is_string())
                return Failure::decoding(std::string("a roster slot's ") + key + " is not a text");
            *field = it->get<std::string>();
        }
        const auto approval = item.find("approvalState");
        // An approval that is not a string is passed on as absent, so it does not fail the answer
        // as the four texts above do.
        slot.approvalState =
            rosterSlotApprovalStateFromWire(approval != item.end() && approval->is_string()
                                                ? std::optional(approval->get<std::string>())
                                                : std::nullopt);
        snapshot.slots.push_back(std::move(slot));
    }
    return snapshot;
}

MyRosterSlotsRepositoryImpl::FetchSlots myRosterSlotsFetch(std::shared_ptr<ServerRepo> server,
                                                           DeviceRegistrationRepo::Connect connect)
{
    // fetchSlots() takes both by value, so a running fetch keeps its own copies even if this
    // callable is destroyed meanwhile.
    return [server, connect] { return fetchSlots(server, connect); };
}

} // namespace zavro
