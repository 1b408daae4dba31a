#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class HttpClient;
struct DizuvorareHttpSyncHardening;
struct DizuvorareHttpSyncOptions;
struct DizuvorareSnapshotProtocol;

/// A version vector: node id → newest stamp seen from it.
using SyncVersionVector = std::map<std::string, Hlc>;

/// Why a round with the cloud sync API ended without an answer it could use.
struct DizuvorareRoundError
{
    enum class Kind {
        /// No answer, or a status of 500 or more: the next round must be a hello.
        transport,
        /// A batch of several changes does not fit.
        batchTooLarge,
        /// A single change does not fit; carries the change's failure.
        payloadTooLarge,
        /// The envelope without changes does not fit.
        envelopeTooLarge,
        other,
    };
    Kind kind = Kind::other;
    Failure failure;
    /// The status of an answer of 500 or more; 0 when there was no answer at all.
    int status = 0;
};

/// What a step of a round leaves for its caller: nothing, or the error that ended it.
using DizuvorareStep = std::optional<DizuvorareRoundError>;

/// An answer of the cloud sync API: a status below 500 with its parsed body, if it had one.
struct DizuvorareAnswer
{
    int status = 0;
    std::optional<nlohmann::ordered_json> body;
};

/// The vectors and generation an envelope names.
struct DizuvorareVectors
{
    SyncVersionVector local;
    SyncVersionVector applied;
    std::int64_t generation = 0;
};

/// The refusal code of an answer's body: `code`, or `error` as a text or as a map with a code.
std::optional<std::string> extractErrorCode(const std::optional<nlohmann::ordered_json> &body);
/// Statuses that are no acceptance: a redirect is never followed and never taken for an answer.
bool isFailureStatus(int status);
/// The entries of `value` that are valid stamps; a malformed entry is logged and left out.
SyncVersionVector parseVersionVector(const nlohmann::ordered_json *value, const ZavroLogger &log);

/// One organisation's requests to the cloud sync API and the envelope heads they carry: it sends
/// the app and auth headers, tells answers (statuses below 500) from transport errors, and reads
/// the vectors, holes and missing documents an envelope names through the engine's hooks. It
/// holds the negotiated wire version and the snapshot generation the envelopes name. Main thread
/// only; owned by the sync client, whose hooks and disposed flag it reads.
class DizuvorareSyncWire
{
public:
    DizuvorareSyncWire(const DizuvorareHttpSyncOptions &options,
                       const std::optional<DizuvorareHttpSyncHardening> &hardening,
                       const std::optional<DizuvorareSnapshotProtocol> &snapshot,
                       std::shared_ptr<HttpClient> http, const bool &disposed);
    ~DizuvorareSyncWire();

    /// An answer (any status below 500), or the error that stands for none. Sends nothing once
    /// the client is disposed.
    QCoro::Task<std::variant<DizuvorareAnswer, DizuvorareRoundError>>
    post(std::string path, int wire, nlohmann::ordered_json body);
    /// Stops between two provider reads once the client is disposed.
    QCoro::Task<DizuvorareVectors> readVectors();
    /// None below wire 6 or without the hook.
    QCoro::Task<std::vector<SyncHole>> readHoles(int wire);
    std::vector<std::string> readMissingDocuments() const;

    /// The envelope every request starts from, naming the current snapshot generation.
    nlohmann::ordered_json envelopeHead(int wire, const DizuvorareVectors &vectors) const;
    /// The head of a delta: `envelopeHead` with the holes (from wire 6) and missing documents.
    nlohmann::ordered_json deltaHead(int wire, const DizuvorareVectors &vectors,
                                     const std::vector<SyncHole> &holes,
                                     const std::vector<std::string> &missing) const;
    /// A change as it travels; from wire 7 it names `generation`.
    static Result<nlohmann::ordered_json> wireChange(const ChangeEntry &change, int wire,
                                                     std::int64_t generation);
    /// The capability an envelope announces, and a hello answer's for wire 7.
    static constexpr const char *wireV7Capability = "crdt_wire_v7";

    int wireVersion() const { return m_wireVersion; }
    void setWireVersion(int wire) { m_wireVersion = wire; }
    std::int64_t snapshotGeneration() const { return m_snapshotGeneration; }
    void setSnapshotGeneration(std::int64_t generation) { m_snapshotGeneration = generation; }

private:
    const DizuvorareHttpSyncOptions &m_options;
    const std::optional<DizuvorareHttpSyncHardening> &m_hardening;
    const std::optional<DizuvorareSnapshotProtocol> &m_snapshot;
    std::shared_ptr<HttpClient> m_http;
    const bool &m_disposed;
    int m_wireVersion = 6;
    std::int64_t m_snapshotGeneration = 0;
};

} // namespace zavro
