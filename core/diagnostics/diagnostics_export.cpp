/*
 * Joins the build's metadata to the log archive: the metadata becomes JSON here, and the
 * PersistentLogWriter does the writing and decides success.
 */
#include "core/diagnostics/diagnostics_export.h"

#include "core/log/log_time.h"
#include "core/log/persistent_log_writer.h"

#include <nlohmann/json.hpp>

namespace zavro {

nlohmann::ordered_json DiagnosticsMetadata::toJson() const
{
    // The ordered type keeps the pairs in the order written here.
    return {{"version", version},
            {"gitRevision", gitRevision},
            {"platform", platform},
            {"osVersion", osVersion},
            {"environment", environment}};
}

DiagnosticsExport::DiagnosticsExport(PersistentLogWriter &writer, DiagnosticsMetadata metadata)
    : m_writer(writer), m_metadata(std::move(metadata))
{}

std::string DiagnosticsExport::proposedFileName(std::chrono::system_clock::time_point now)
{
    return "zavro-diagnose-" + utcDayText(now) + ".zip";
}

QCoro::Task<Result<void>> DiagnosticsExport::exportTo(std::string target)
{
    // Shared and const, so the writer can hold it without depending on this object's copy.
    auto metadata = std::make_shared<const nlohmann::ordered_json>(m_metadata.toJson());
    co_return co_await m_writer.exportTo(std::move(target), std::move(metadata));
}

} // namespace zavro
