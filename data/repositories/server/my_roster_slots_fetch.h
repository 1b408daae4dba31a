#pragma once

#include "data/repositories/server/device_registration_repo.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

/// The roster slots of the answer of GET /api/v1/persons/me/roster-slots: the object items of
/// "data" (anything else skipped), ids as their text form, "pending_approval" and "rejected"
/// exactly, every other approval approved. A body that is not an object, or a "data" that is not
/// an array, fails to decode.
Result<MyRosterSnapshot> myRosterSnapshotFrom(const nlohmann::ordered_json &answer);

/// Asks the cloud for the signed-in user's roster slots with the token stored at that moment;
/// without a stored session it sends nothing and answers unauthorized.
MyRosterSlotsRepositoryImpl::FetchSlots myRosterSlotsFetch(std::shared_ptr<ServerRepo> server,
                                                           DeviceRegistrationRepo::Connect connect);

} // namespace zavro
