#include "data/services/remote/responses/upload_progress_wire.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavro {

namespace {

/// An integer count of a number: an integer as it is, a real truncated (saturated at the ends).
std::optional<std::int64_t> clampedCountOf(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned()
                   ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                         value.get<std::uint64_t>(),
                         static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
                   : value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        constexpr double limit = 9.2e18;
        return static_cast<std::int64_t>(std::clamp(std::trunc(number), -limit, limit));
    }
    return std::nullopt;
}

} // namespace

std::optional<UploadPhase> UploadProgressWire::phaseFromWire(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    if (*text == "pending")
        return UploadPhase::Pending;
    if (*text == "uploading")
        return UploadPhase::Uploading;
    if (*text == "uploaded")
        return UploadPhase::Uploaded;
    if (*text == "failed")
        return UploadPhase::Error;
    if (*text == "excluded")
        return UploadPhase::Excluded;
    return std::nullopt;
}

std::optional<UploadProgress>
UploadProgressWire::progressFromMap(const nlohmann::ordered_json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto *status = jsonMemberKeepingNull(entry, "uploadStatus");
    if (!status || !status->is_string())
        return std::nullopt;
    const auto phase = phaseFromWire(status->get_ref<const std::string &>());
    if (!phase)
        return std::nullopt;
    UploadProgress progress;
    progress.phase = *phase;
    if (const auto *value = jsonMemberKeepingNull(entry, "uploadProgress");
        value && value->is_number()) {
        const double number = value->get<double>();
        progress.progress = std::isfinite(number) ? std::clamp(number, 0.0, 1.0) : 0.0;
    }
    if (const auto *value = jsonMemberKeepingNull(entry, "segmentsUploaded"))
        progress.segmentsUploaded = clampedCountOf(*value).value_or(0);
    if (const auto *value = jsonMemberKeepingNull(entry, "segmentsTotal"))
        progress.segmentsTotal = clampedCountOf(*value);
    return progress;
}

UploadProgressMap UploadProgressWire::fromResponseBody(const nlohmann::ordered_json &body)
{
    UploadProgressMap result;
    if (!body.is_object())
        return result;
    const auto *data = jsonMemberKeepingNull(body, "data");
    if (!data || !data->is_object())
        return result;
    for (auto it = data->begin(); it != data->end(); ++it) {
        if (auto progress = progressFromMap(it.value()))
            result.emplace_back(it.key(), *progress);
    }
    return result;
}

} // namespace zavro
