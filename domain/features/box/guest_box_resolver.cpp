/*
 * Writes and reads the JSON details by which a failure tells that a guest box answered without a
 * usable recording. Both directions share one type tag, so they have to change together.
 */
#include "domain/features/box/guest_box_resolver.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

constexpr const char *notRecordingType = "GuestBoxNotRecording";

} // namespace

nlohmann::ordered_json guestBoxNotRecordingDetails(const GuestBoxNotRecording &notRecording)
{
    return {{"type", notRecordingType}, {"recorder", notRecording.recorder}};
}

std::optional<GuestBoxNotRecording> guestBoxNotRecordingOf(const Failure &failure)
{
    const auto *data = failure.supportData();
    // The object check comes before value(), which throws on any other kind of JSON.
    if (!data || !data->is_object() || data->value("type", "") != notRecordingType)
        return std::nullopt;
    const auto recorder = data->find("recorder");
    // Without a string here there is no box to name, and get<std::string>() would throw.
    if (recorder == data->end() || !recorder->is_string())
        return std::nullopt;
    return GuestBoxNotRecording{recorder->get<std::string>()};
}

} // namespace zavro
