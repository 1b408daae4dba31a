/*
 * Turns the streams of a session's action documents and engine-state row into projector runs and
 * writes each resulting manifest back to the row. Opening a session registers a pipeline, starts
 * the priming and attaches the subscriptions; their callbacks refresh the inputs cached in the
 * pipeline, and a fingerprint of these decides whether a run is due. Team names take a path of
 * their own: a delivery of the session document or its home entity starts a naming step, which
 * queues for the pipeline's turn. Coroutines check after their awaits that the runner, and for
 * naming the pipeline too, is still there.
 */
#include "app/shared/services/sport_engine_projector_runner.h"

#include "core/json/bounded_json.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/crdt/document_repository.h"
#include "domain/crdt/entity_document_mapper.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/document_values.h"
#include "sport_engine/projector/sport_engine_projector.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <utility>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

/// One naming step at a time per session: a step waits its turn, and the step that ends hands the
/// turn to the next one in line.
class NamingTurn
{
public:
    // What a step awaits to get the turn. A free turn is taken in await_ready without suspending;
    // otherwise the step's handle joins the line and is resumed by a later release.
    struct Awaiter
    {
        NamingTurn &turn;
        bool await_ready()
        {
            if (turn.m_busy)
                return false;
            // Set before the step goes on, so a second step that asks while this one is suspended
            // finds the turn taken.
            turn.m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) { turn.m_waiting.push_back(waiting); }
        void await_resume() {}
    };
    Awaiter take() { return Awaiter{*this}; }
    void release()
    {
        // Only an empty line frees the turn. With steps waiting, the flag stays set, so a newcomer
        // cannot slip in ahead of them.
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        const auto next = m_waiting.front();
        // Taken out of the line before it is resumed: the next step may run to its end inside
        // resume() and call release() again, which must then find the step after it.
        m_waiting.pop_front();
        next.resume(); // the turn stays taken, now by the next step
    }

private:
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

/// Hands the turn on however the step ends.
struct TurnGuard
{
    NamingTurn &turn;
    ~TurnGuard() { turn.release(); }
};

// A missing field and one that is not a string both become null, so the key is present in the
// projector's input either way.
Json textOrNull(const DocumentFieldReader &fields, std::string_view key)
{
    const auto *value = fields.value(key);
    return value && value->is_string() ? *value : Json(nullptr);
}

// Hashes the four texts of the row; the version is compared on its own. Both optional texts are
// dereferenced, so the caller must have checked that they are set.
QByteArray digestOf(const DbSportSessionEngineState &row)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Each text goes in with its length, so no two different rows run together into one stream.
    const auto add = [&hash](const std::string &text) {
        // Without the lengths "ab" + "c" and "a" + "bc" would both hash as "abc"; with them the
        // first goes in as 2, ab, 1, c and the second as 1, a, 2, bc.
        const auto size = static_cast<quint64>(text.size());
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    };
    add(row.engineStatus);
    add(row.engineStateJson);
    add(*row.partiesJson);
    add(*row.sportModeSpecJson);
    return hash.result();
}

} // namespace

// Starts from the clock in the document's meta and moves on to any newer one among its registers
// and flags. The result points into the document, so whoever keeps it longer must copy it, as
// setActions does.
const Hlc &ProjectorInputsFingerprint::latestClockOf(const CrdtDocument &document)
{
    const Hlc *latest = &document.meta.updatedAt;
    // Most registers carry the very clock of the document's creation: an equal clock is seen
    // without comparing node ids.
    for (const auto &[key, field] : document.fields) {
        if (field.hlc != *latest && *latest < field.hlc)
            latest = &field.hlc;
    }
    for (const auto &[key, flag] : document.flags) {
        if (flag.hlc != *latest && *latest < flag.hlc)
            latest = &flag.hlc;
    }
    return *latest;
}

// Requires partiesJson and sportModeSpecJson to be set. The stored texts are compared first, so
// the hash is computed only for a row that differs.
bool ProjectorInputsFingerprint::setRow(const DbSportSessionEngineState &row)
{
    // An empty digest means that no row was taken yet. Without this test a first row with version
    // 0 and empty texts would equal the initial members and never get a digest.
    if (!m_digest.isEmpty() && m_version == row.engineStateVersion &&
        m_status == row.engineStatus && m_state == row.engineStateJson &&
        m_parties == *row.partiesJson && m_spec == *row.sportModeSpecJson)
        return false;
    m_version = row.engineStateVersion;
    m_status = row.engineStatus;
    m_state = row.engineStateJson;
    m_parties = *row.partiesJson;
    m_spec = *row.sportModeSpecJson;
    m_digest = digestOf(row);
    return true;
}

// Stamps are compared position by position, so the same actions in another order count as a
// change.
bool ProjectorInputsFingerprint::setActions(const std::vector<CrdtDocument> &actions)
{
    // Compared in place first: an unchanged delivery allocates nothing.
    bool same = actions.size() == m_actions.size();
    // The sizes are compared before the loop, which keeps m_actions[i] in range; the first
    // difference ends it.
    for (std::size_t i = 0; same && i < actions.size(); ++i) {
        const auto &stamp = m_actions[i];
        same = stamp.id == actions[i].id && stamp.created == actions[i].meta.createdAt &&
               stamp.latest == latestClockOf(actions[i]);
    }
    if (same)
        return false;
    m_actions.clear();
    m_actions.reserve(actions.size());
    for (const auto &action : actions)
        m_actions.push_back({action.id, action.meta.createdAt, latestClockOf(action)});
    return true;
}

// The state of one open session. The map and running naming steps own it, while stream callbacks
// hold it weakly, so a dropped pipeline can live on until its last naming step has ended.
struct SportEngineProjectorRunner::Pipeline
{
    std::string sessionId;
    /// The pages that hold the session open.
    int holders = 1;
    Subscription sessionDocument;
    Subscription children;
    Subscription row;
    Subscription homeEntity;
    // The entity that homeEntity watches now; compared on each session delivery, so the watch is
    // renewed only when the id changes.
    std::optional<std::string> homeEntityId;
    NamingTurn naming;
    // None until the children stream delivers; a projection that runs before that sees an empty
    // list.
    std::optional<std::vector<CrdtDocument>> actions;
    std::optional<DbSportSessionEngineState> stored;
    /// The inputs of the latest delivery, and those of the last projection attempt.
    ProjectorInputsFingerprint current;
    // None until the first attempt, which therefore runs whatever the inputs are.
    std::optional<ProjectorInputsFingerprint> lastAttempt;

    // Ends the four subscriptions only. Naming steps under way are not cancelled here; they notice
    // by themselves that the pipeline has left the map.
    void dispose()
    {
        children.cancel();
        row.cancel();
        sessionDocument.cancel();
        homeEntity.cancel();
    }
};

SportEngineProjectorRunner::SportEngineProjectorRunner(SportEngineApi &api,
                                                       SportSessionEngineStateDao &states,
                                                       DocumentRepository &documents)
    : m_api(api), m_states(states), m_documents(documents),
      m_materializer(std::make_unique<CrdtMaterializer>()),
      m_projector(std::make_unique<SportEngineProjector>())
{}

// The flag is cleared first: coroutines hold their own copy of it and stop at their next check
// instead of going on with a runner that is ending.
SportEngineProjectorRunner::~SportEngineProjectorRunner()
{
    *m_alive = false;
    for (auto &[id, pipeline] : m_pipelines)
        pipeline->dispose();
    m_tasks.close();
}

bool SportEngineProjectorRunner::hasPipeline(const std::string &sessionId) const
{
    return m_pipelines.count(sessionId) > 0;
}

// Keeps the order of the documents given and skips the deleted ones.
Json SportEngineProjectorRunner::sportEngineActionInputs(const std::vector<CrdtDocument> &actions)
{
    Json inputs = Json::array();
    for (const auto &document : actions) {
        if (isDocumentDeleted(document))
            continue;
        const DocumentFieldReader fields(document);
        const auto *metadata = fields.value(SessionActionKeys::metadata);
        Json input = Json::object();
        input["id"] = document.id;
        input["eventType"] = textOrNull(fields, SessionActionKeys::eventType);
        input["timestamp"] = textOrNull(fields, SessionActionKeys::timestamp);
        input["periodRef"] = textOrNull(fields, SessionActionKeys::periodRef);
        input["entityId"] = textOrNull(fields, SessionActionKeys::entityId);
        // Missing metadata, or metadata that is not an object, becomes an empty object rather than
        // null.
        input["metadata"] = metadata && metadata->is_object() ? *metadata : Json::object();
        // Both values come from the creation clock, so a later edit of the action leaves them as
        // they were.
        input["hlc"] = document.meta.createdAt.toString();
        input["nodeId"] = document.meta.createdAt.nodeId;
        inputs.push_back(std::move(input));
    }
    return inputs;
}

void SportEngineProjectorRunner::subscribeToSession(std::string sessionId)
{
    // A further page only raises the count: the session is not primed again and gets no second set
    // of subscriptions.
    if (const auto it = m_pipelines.find(sessionId); it != m_pipelines.end()) {
        ++it->second->holders;
        return;
    }
    auto pipeline = std::make_shared<Pipeline>();
    pipeline->sessionId = sessionId;
    // Entered in the map before the priming starts, because the priming runs at once up to its
    // first real suspension and finds the pipeline there, to drop it or to name its parties.
    m_pipelines[sessionId] = pipeline;
    m_tasks.start(primeInputs(sessionId));
    // The priming may already have found the session deleted.
    if (m_pipelines.count(sessionId) == 0 || m_pipelines[sessionId] != pipeline)
        return;
    // The pipeline owns the subscriptions, so a callback owning the pipeline would form a cycle
    // that keeps both alive.
    std::weak_ptr<Pipeline> weak = pipeline;
    // Builds the error handler of a stream; it logs the text with the session id and leaves the
    // pipeline in place.
    const auto warn = [this, sessionId](std::string what) {
        return [this, sessionId, what = std::move(what)](std::exception_ptr error) {
            m_log.warning(what + sessionId, ErrorInfo::of(error));
        };
    };
    pipeline->sessionDocument = m_documents.watchDocument(sessionId).listen(
        [this, weak](const std::optional<CrdtDocument> &document) {
            if (const auto locked = weak.lock())
                onSessionDocument(locked, document);
        },
        warn("session document stream failed for "));
    pipeline->children = m_documents.watchDocumentsByParent(sessionId).listen(
        [this, weak](const std::vector<CrdtDocument> &documents) {
            const auto locked = weak.lock();
            if (!locked)
                return;
            std::vector<CrdtDocument> actions;
            for (const auto &document : documents) {
                // The stream carries every child of the session; those of other types are left
                // out, so their changes do not alter the fingerprint.
                if (document.type == SessionActionKeys::type)
                    actions.push_back(document);
            }
            // The stamps are taken before the list is moved into the pipeline, which leaves the
            // local one without its content.
            locked->current.setActions(actions);
            locked->actions = std::move(actions);
            runProjectorIfReady(*locked);
        },
        warn("session-actions stream failed for "));
    pipeline->row = m_states.watchBySession(sessionId).listen(
        [this, weak](const std::vector<DbSportSessionEngineState> &rows) {
            const auto locked = weak.lock();
            if (!locked)
                return;
            // Only the first row counts. Without a row, or with one that lacks a text,
            // runProjectorIfReady returns early.
            if (rows.empty())
                locked->stored.reset();
            else
                locked->stored = rows.front();
            // The digest is taken here, once per version of the row: a delivery of the actions
            // alone never looks at the row's texts.
            if (locked->stored && locked->stored->sportModeSpecJson && locked->stored->partiesJson)
                locked->current.setRow(*locked->stored);
            runProjectorIfReady(*locked);
        },
        warn("engine_state row stream failed for "));
}

// With two pages open the count goes from 2 to 1 and the pipeline stays; the next call takes it to
// 0 and drops it.
QCoro::Task<> SportEngineProjectorRunner::unsubscribeFromSession(std::string sessionId)
{
    const auto it = m_pipelines.find(sessionId);
    if (it == m_pipelines.end())
        co_return;
    if (--it->second->holders > 0)
        co_return;
    dropPipeline(sessionId);
}

// Drops the pipeline however many pages hold it, as for a deleted session. The local pointer keeps
// it alive after the erase until its subscriptions are cancelled.
void SportEngineProjectorRunner::dropPipeline(const std::string &sessionId)
{
    const auto it = m_pipelines.find(sessionId);
    if (it == m_pipelines.end())
        return;
    const auto pipeline = it->second;
    m_pipelines.erase(it);
    pipeline->dispose();
}

QCoro::Task<> SportEngineProjectorRunner::refreshServerState(std::string sessionId)
{
    if (!hasPipeline(sessionId))
        co_return;
    auto priming = primeInputs(std::move(sessionId));
    co_await std::move(priming);
}

// Works in a fixed order: drop a deleted session, pull the cloud state, seed the local inputs from
// the sport mode, then name the parties.
QCoro::Task<> SportEngineProjectorRunner::primeInputs(std::string sessionId)
{
    const auto alive = m_alive;
    auto reading = m_documents.getDocument(sessionId);
    const auto opened = co_await std::move(reading);
    if (!*alive)
        co_return;
    // Only a document that was read and is deleted ends the priming here; a failed or empty read
    // still goes on to the pull.
    if (opened && *opened && m_materializer->isDeleted(**opened)) {
        dropPipeline(sessionId);
        co_return;
    }
    auto pulling = m_api.pullStateAndPersist(sessionId);
    co_await std::move(pulling);
    if (!*alive)
        co_return;
    // Read again, since the document may have changed while the pull was under way.
    auto again = m_documents.getDocument(sessionId);
    const auto session = co_await std::move(again);
    if (!*alive || !session || !*session)
        co_return;
    // A session without a sport mode skips the seeding but still gets its parties named below.
    if (const auto mode = m_materializer->sessionSportModeIdOf(**session)) {
        auto naming = partyNames(**session);
        auto names = co_await std::move(naming);
        if (!*alive)
            co_return;
        auto seeding = m_api.seedLocalInputsFromMode(sessionId, *mode, std::move(names));
        co_await std::move(seeding);
        if (!*alive)
            co_return;
    }
    // Looked up only now: the pipeline may have been dropped during the awaits, or replaced by
    // that of a reopened session.
    const auto it = m_pipelines.find(sessionId);
    if (it != m_pipelines.end()) {
        auto naming = nameParties(it->second);
        co_await std::move(naming);
    }
}

// Slot 0 takes the home or analyzed team, slot 1 the opponent. Each early return hands back what
// is known so far, so a missing home entity does not lose the opponent's name.
QCoro::Task<SessionPartyNames> SportEngineProjectorRunner::partyNames(CrdtDocument session)
{
    const auto alive = m_alive;
    SessionPartyNames names;
    names[1] = m_materializer->sessionOpponentNameOf(session);
    const auto type = m_materializer->sessionTypeOf(session);
    if (type && *type == SessionType::Analysis) {
        names[0] = m_materializer->sessionAnalyzedTeamNameOf(session);
        co_return names;
    }
    const auto home = m_materializer->sessionHomeEntityId(session);
    // Both layers are checked: the lookup itself and the id inside it may be empty.
    if (!home || !*home)
        co_return names;
    auto reading = m_documents.getDocument(**home);
    const auto entity = co_await std::move(reading);
    if (!*alive || !entity || !*entity)
        co_return names;
    const auto view = EntityDocumentMapper().fromDocument(**entity);
    // An entity document that cannot be mapped gives an empty name.
    names[0] = view ? view->name : std::string();
    co_return names;
}

// Holds the pipeline by shared pointer, so the turn it waits for and later releases exists until
// the step has ended.
QCoro::Task<> SportEngineProjectorRunner::nameParties(std::shared_ptr<Pipeline> pipeline)
{
    const auto alive = m_alive;
    co_await pipeline->naming.take();
    // Created only once the turn is held; a guard set up before the wait could release a turn that
    // belongs to another step.
    TurnGuard guard{pipeline->naming};
    const auto holds = [&] {
        const auto it = m_pipelines.find(pipeline->sessionId);
        // The pointer is compared as well as the id: a session closed and opened again has a new
        // pipeline under the same id, and a step of the old one must stop.
        return *alive && it != m_pipelines.end() && it->second == pipeline;
    };
    if (!holds())
        co_return;
    const auto &sessionId = pipeline->sessionId;
    // Read after the turn is taken, so a step that waited in line works on the document as it is
    // now and not as it was when the step was started.
    auto reading = m_documents.getDocument(sessionId);
    const auto session = co_await std::move(reading);
    if (!holds())
        co_return;
    if (!session) {
        m_log.warning("naming parties failed for " + sessionId, session.failure());
        co_return;
    }
    if (!*session)
        co_return;
    auto naming = partyNames(**session);
    auto names = co_await std::move(naming);
    if (!holds())
        co_return;
    auto applying = m_api.applySessionPartyNames(sessionId, std::move(names));
    co_await std::move(applying);
}

void SportEngineProjectorRunner::onSessionDocument(const std::shared_ptr<Pipeline> &pipeline,
                                                   const std::optional<CrdtDocument> &document)
{
    // Stays none when there is no document or no home id, which ends the watch on the former
    // entity below.
    std::optional<std::string> home;
    if (document) {
        if (auto id = m_materializer->sessionHomeEntityId(*document))
            home = std::move(id).value();
    }
    if (home != pipeline->homeEntityId) {
        pipeline->homeEntityId = home;
        pipeline->homeEntity.cancel();
        if (home) {
            std::weak_ptr<Pipeline> weak = pipeline;
            // The delivered entity is not used; the naming step reads it afresh once it has its
            // turn.
            pipeline->homeEntity = m_documents.watchDocument(*home).listen(
                [this, weak](const std::optional<CrdtDocument> &) {
                    if (const auto locked = weak.lock())
                        m_tasks.start(nameParties(locked));
                },
                [this, id = pipeline->sessionId](std::exception_ptr error) {
                    m_log.warning("home entity stream failed for " + id, ErrorInfo::of(error));
                });
        }
    }
    // Runs on each delivery, even with the same home entity, because the session's type, opponent
    // or analyzed team may have changed.
    m_tasks.start(nameParties(pipeline));
}

// Both input streams end here, in whichever order they deliver; the row with its two texts is
// required, the actions are not.
void SportEngineProjectorRunner::runProjectorIfReady(Pipeline &pipeline)
{
    if (!pipeline.stored || !pipeline.stored->sportModeSpecJson || !pipeline.stored->partiesJson)
        return;
    const auto &row = *pipeline.stored;
    // The manifest is not part of the fingerprint: a row that comes back with version 4 and the
    // same texts, but a new manifest, equals the last attempt and stops here.
    if (pipeline.lastAttempt && *pipeline.lastAttempt == pipeline.current)
        return; // also what keeps the runner's own manifest write from projecting again
    // Taken before projecting, so inputs that fail are not tried again until something changes.
    pipeline.lastAttempt = pipeline.current;
    const auto &sessionId = pipeline.sessionId;
    const auto spec = BoundedJson::parse(*row.sportModeSpecJson);
    const auto partiesText = BoundedJson::parse(*row.partiesJson);
    // The first failing check decides what is logged, the definition before the parties.
    std::optional<Failure> malformed;
    if (!spec)
        malformed = spec.failure();
    else if (!spec->is_object())
        malformed = Failure::decoding("expected a JSON object");
    else if (!partiesText)
        malformed = partiesText.failure();
    else if (!partiesText->is_array())
        malformed = Failure::decoding("expected a JSON array");
    if (malformed) {
        m_log.warning("projector inputs malformed for " + sessionId, *malformed);
        // Nothing is written, so malformed inputs leave the manifest in the row as it was.
        return;
    }
    // Entries that are not objects are left out: of [{"id":1}, null, 3] only the first reaches the
    // projector.
    Json parties = Json::array();
    for (const auto &party : *partiesText) {
        if (party.is_object())
            parties.push_back(party);
    }
    const auto inputs =
        sportEngineActionInputs(pipeline.actions.value_or(std::vector<CrdtDocument>{}));
    // Counted before the outcome is known, so a failed projection counts too, while malformed
    // inputs never get this far.
    ++m_projections;
    const auto output = m_projector->project(*spec, parties, inputs, row.engineStateVersion);
    if (!output) {
        m_log.warning("projector run failed for " + sessionId, output.failure());
        return;
    }
    // The runner does not wait for the write: the row's next delivery carries it.
    m_tasks.start(m_states.upsertManifest(sessionId, BoundedJson::dump(output->manifest)));
}

} // namespace zavro
