#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <string>

namespace zavro {

class PersistentLogWriter;

/// What the build and the machine say about themselves in "diagnostics.json".
struct DiagnosticsMetadata
{
    std::string version;
    std::string gitRevision;
    std::string platform;
    std::string osVersion;
    std::string environment;
    bool operator==(const DiagnosticsMetadata &) const = default;

    /// {"version", "gitRevision", "platform", "osVersion", "environment"}, in that order.
    nlohmann::ordered_json toJson() const;
};

/// The settings page's diagnostics export: proposes a file name and has the persistent log writer
/// write the ZIP. Main thread only; the writer must outlive it.
class DiagnosticsExport
{
public:
    DiagnosticsExport(PersistentLogWriter &writer, DiagnosticsMetadata metadata);

    /// "zavro-diagnose-" + the UTC date + ".zip", for the save dialog.
    static std::string proposedFileName(std::chrono::system_clock::time_point now);
    /// Writes the archive to the chosen target; fails while another export runs, for a target in
    /// the application data or behind a symbolic link, and when writing fails (nothing is left).
    QCoro::Task<Result<void>> exportTo(std::string target);

private:
    PersistentLogWriter &m_writer;
    DiagnosticsMetadata m_metadata;
};

} // namespace zavro
