#pragma once

#include "crdt/clock/hlc.h"
#include "data/repositories/sport_engine/sport_engine_api.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class SportEngineProjector;
class SportSessionEngineStateDao;
struct CrdtDocument;
struct DbSportSessionEngineState;

/// What a projection of one session was made from, compared before the next one. The row's
/// state, parties and definition enter as a digest taken once per version of the row (a row that
/// comes again with the same texts keeps its digest after a plain comparison); each action enters
/// with its id, its creation clock and its latest change clock, so an edit that keeps id and
/// creation (a player assigned afterwards) still counts as a change.
class ProjectorInputsFingerprint
{
public:
    struct ActionStamp
    {
        std::string id;
        Hlc created;
        /// The newest clock of any of its registers and flags, or of its meta.
        Hlc latest;
        bool operator==(const ActionStamp &) const = default;
    };

    /// Takes the row's inputs; false when they are the ones it holds already.
    bool setRow(const DbSportSessionEngineState &row);
    /// Takes the action documents; false when their stamps are the ones it holds already.
    bool setActions(const std::vector<CrdtDocument> &actions);

    bool operator==(const ProjectorInputsFingerprint &other) const
    {
        return m_version == other.m_version && m_digest == other.m_digest &&
               m_actions == other.m_actions;
    }

    /// A clock of the document itself: valid while the document lives.
    static const Hlc &latestClockOf(const CrdtDocument &document);

private:
    std::int64_t m_version = 0;
    QByteArray m_digest;
    /// The texts the digest was taken of, to see a row that comes again unchanged.
    std::string m_status, m_state, m_parties, m_spec;
    std::vector<ActionStamp> m_actions;
};

/// Keeps the UI manifest of every session open in the workspace up to date: one pipeline per
/// session watches the session document, its action documents and its engine-state row, and
/// each change of those inputs runs the sport engine's projection synchronously and stores the
/// manifest in the row. Opening a session primes its inputs (cloud state, definition, parties);
/// the session's team names are kept in the parties one naming step at a time. Pipelines are
/// counted per session, so a second page of a session keeps it when the first page closes.
/// Main thread only; a process-wide singleton that outlives the pages it serves.
class SportEngineProjectorRunner
{
public:
    SportEngineProjectorRunner(SportEngineApi &api, SportSessionEngineStateDao &states,
                               DocumentRepository &documents);
    ~SportEngineProjectorRunner();
    SportEngineProjectorRunner(const SportEngineProjectorRunner &) = delete;
    SportEngineProjectorRunner &operator=(const SportEngineProjectorRunner &) = delete;

    /// Starts the session's pipeline, or counts one more page of it; returns before the
    /// priming has finished.
    void subscribeToSession(std::string sessionId);
    /// Counts one page less; the last one ends the pipeline. Nothing for an unknown session.
    QCoro::Task<> unsubscribeFromSession(std::string sessionId);
    /// Primes a subscribed session's inputs again (after the push channel caught up); nothing
    /// for a session without pipeline.
    QCoro::Task<> refreshServerState(std::string sessionId);

    bool hasPipeline(const std::string &sessionId) const;
    /// The projections run since construction, over every session.
    std::uint64_t projectionCount() const { return m_projections; }
    /// Whether no priming, naming or manifest write started by the runner is still under way.
    bool isIdle() const { return m_tasks.runningCount() == 0; }

    /// The projector's input of each action document that is not flagged deleted.
    static nlohmann::ordered_json sportEngineActionInputs(const std::vector<CrdtDocument> &actions);

private:
    struct Pipeline;

    QCoro::Task<> primeInputs(std::string sessionId);
    QCoro::Task<> nameParties(std::shared_ptr<Pipeline> pipeline);
    QCoro::Task<SessionPartyNames> partyNames(CrdtDocument session);
    void onSessionDocument(const std::shared_ptr<Pipeline> &pipeline,
                           const std::optional<CrdtDocument> &document);
    void runProjectorIfReady(Pipeline &pipeline);
    void dropPipeline(const std::string &sessionId);

    SportEngineApi &m_api;
    SportSessionEngineStateDao &m_states;
    DocumentRepository &m_documents;
    std::unique_ptr<CrdtMaterializer> m_materializer;
    std::unique_ptr<SportEngineProjector> m_projector;
    std::map<std::string, std::shared_ptr<Pipeline>> m_pipelines;
    std::uint64_t m_projections = 0;
    ZavroLogger m_log{"SportEngineProjectorRunner"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
