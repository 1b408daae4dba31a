/*
 * Decides when the user is asked which teams of a connected box to show, and stores the answer. A
 * connected status starts handleConnected, which leaves out teams with deleted documents, records
 * the connection, applies answers remembered for this user and publishes a trigger for the teams
 * still open. The answer returns through recordAnswer, which writes the decisions first and the
 * per-user memory afterwards. An offered box stays blocked for further offers until sheetClosed is
 * called with its id. Coroutines hold their own copies of the shared pointers and check the alive
 * flag before touching members again, since the coordinator may be destroyed while they wait.
 */
#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"

#include "core/format/trim.h"
#include "core/json/bounded_json.h"
#include "core/platform/key_value_store.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/document_values.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/notifications/notification_service.h"

#include <nlohmann/json.hpp>

#include <QString>

namespace zavro {

RecorderSetupMemory::RecorderSetupMemory(std::shared_ptr<KeyValueStore> store)
    : m_store(std::move(store))
{}

// The user comes first here, while read and remember take the box first; both are strings, so a
// swap compiles. User "u1" and box "r9" give "recorder_entity_setup_answers_v1:u1:r9".
std::string RecorderSetupMemory::keyFor(const std::string &userId, const std::string &recorderId)
{
    return "recorder_entity_setup_answers_v1:" + userId + ":" + recorderId;
}

std::map<std::string, EntityVisibilityStatus>
RecorderSetupMemory::read(const std::string &recorderId, const std::string &userId) const
{
    std::map<std::string, EntityVisibilityStatus> answers;
    if (!m_store)
        return answers;
    const auto text = m_store->getString(keyFor(userId, recorderId));
    if (!text)
        return answers;
    try {
        // Parse failures are thrown so that they end in the same catch as wrongly shaped JSON.
        const auto parsed = BoundedJson::parseAs("stored wizard answers", *text);
        if (!parsed)
            throw std::runtime_error(parsed.failure().message().value_or("unreadable"));
        const auto &json = parsed.value();
        if (!json.is_object())
            throw std::runtime_error("the answers are not an object");
        for (const auto &[entityId, status] : json.items()) {
            if (!status.is_string())
                throw std::runtime_error("an answer is not a text");
            // Any text other than "hidden" reads as visible.
            answers[entityId] = status.get<std::string>() == "hidden"
                                    ? EntityVisibilityStatus::Hidden
                                    : EntityVisibilityStatus::Visible;
        }
    } catch (const std::exception &e) {
        m_log.warning("unreadable wizard answers ignored", ErrorInfo(e));
        // Returns a fresh map because answers may already be half filled: one bad value discards
        // the whole entry.
        return {};
    }
    return answers;
}

// Replaces the whole entry for this user and box, so a caller that wants to keep earlier answers
// has to merge them in first. The log is used after the wait, so the caller must also keep this
// object alive until the task ends.
QCoro::Task<> RecorderSetupMemory::remember(std::map<std::string, EntityVisibilityStatus> answers,
                                            std::string recorderId, std::string userId)
{
    if (!m_store)
        co_return;
    auto json = nlohmann::ordered_json::object();
    for (const auto &[entityId, status] : answers)
        json[entityId] = entityVisibilityStatusWord(status);
    auto store = m_store;
    auto writing = store->setString(keyFor(userId, recorderId), json.dump());
    const auto written = co_await std::move(writing);
    if (!written)
        m_log.warning("could not remember the team answers", ErrorInfo(written.failure()));
}

RecorderEntitySetupCoordinator::RecorderEntitySetupCoordinator(
    Stream<BoxDiscoveryStatus> boxStatus, UserIdProvider userId,
    std::shared_ptr<DocumentRepository> documents,
    std::shared_ptr<EntityVisibilityRepository> visibility,
    std::shared_ptr<RecorderSetupMemory> memory, std::shared_ptr<NotificationService> notifications)
    : m_userId(std::move(userId)), m_documents(std::move(documents)),
      m_visibility(std::move(visibility)), m_memory(std::move(memory)),
      m_notifications(std::move(notifications))
{
    m_statusSubscription =
        boxStatus.listen([this](const BoxDiscoveryStatus &status) { onStatus(status); });
}

// The flag is cleared first, so a coroutine that resumes from here on stops at its next check. The
// subscription goes before the tasks, so no status can start new work on a closed set.
RecorderEntitySetupCoordinator::~RecorderEntitySetupCoordinator()
{
    *m_alive = false;
    m_statusSubscription.cancel();
    m_tasks.close();
    m_triggers.close();
}

void RecorderEntitySetupCoordinator::onStatus(const BoxDiscoveryStatus &status)
{
    // Kept for triggerManually, which may run long after this status arrived.
    m_status = status;
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&status);
    if (!connected) {
        // Losing the connection forgets the handled boxes, so the next connection is handled
        // afresh. Connected, lost, connected handles a box twice; connected twice in a row handles
        // it once.
        m_handledRecorderIds.clear();
        return;
    }
    const auto &id = connected->recorderId;
    // A connection without teams is not marked as handled, so a later status that does carry teams
    // still gets its turn.
    if (id.empty() || m_handledRecorderIds.contains(id) || connected->entities.empty())
        return;
    // Marked before the first wait, so overlapping statuses handle one connection once.
    m_handledRecorderIds.insert(id);
    m_tasks.start(handleConnected(*connected));
}

// No value means that a read failed or the coordinator is gone; an empty list means that no
// announced team is live.
QCoro::Task<std::optional<std::vector<EntityCandidate>>>
RecorderEntitySetupCoordinator::liveCandidates(std::vector<RecorderEntityInfo> announced)
{
    auto alive = m_alive;
    auto documents = m_documents;
    std::vector<QCoro::Task<Result<std::optional<CrdtDocument>>>> reads;
    reads.reserve(announced.size());
    // All reads are requested before the first is awaited, and awaited by index, so the result
    // keeps the announced order.
    for (const auto &team : announced)
        reads.push_back(documents->getDocument(team.id));
    std::vector<EntityCandidate> candidates;
    bool failed = false;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const auto stored = co_await std::move(reads[i]);
        if (!stored) {
            failed = true;
            continue;
        }
        // Only a stored document marked deleted drops its team; a team without a document stays.
        // With a live, b deleted and c not stored, the result is a and c.
        if (*stored && isDocumentDeleted(**stored))
            continue;
        candidates.push_back({announced[i].id, announced[i].name});
    }
    // One failed read voids the whole list, since that team might be a deleted one.
    if (!*alive || failed)
        co_return std::nullopt;
    co_return candidates;
}

QCoro::Task<> RecorderEntitySetupCoordinator::handleConnected(BoxDiscoveryConnected connected)
{
    auto alive = m_alive;
    auto visibility = m_visibility;
    auto memory = m_memory;
    auto finding = liveCandidates(connected.entities);
    const auto candidates = co_await std::move(finding);
    if (!*alive)
        co_return;
    // The box stays marked as handled, so the next automatic attempt comes only after the
    // connection was lost.
    if (!candidates) {
        m_log.warning("The teams of box " + connected.recorderId + " could not be read");
        co_return;
    }
    if (candidates->empty())
        co_return;
    // The trimmed name or the fallback goes into the connection record; the trigger below carries
    // the name as reported.
    auto displayName = trimmedUnicode(connected.name);
    if (displayName.empty())
        displayName = fallbackRecorderName(connected.recorderId);
    std::vector<std::string> ids;
    for (const auto &candidate : *candidates)
        ids.push_back(candidate.id);
    auto recording = visibility->recordRecorderConnect(connected.recorderId, displayName, ids);
    const auto connect = co_await std::move(recording);
    if (!*alive)
        co_return;
    if (!connect) {
        m_log.warning("The connection to box " + connected.recorderId + " was not recorded",
                      ErrorInfo(connect.failure()));
        co_return;
    }
    // The set serves only for lookup; looping over the candidates keeps the box's order.
    const std::set<std::string> undecided(connect->undecidedEntityIds.begin(),
                                          connect->undecidedEntityIds.end());
    std::vector<EntityCandidate> offered;
    for (const auto &candidate : *candidates)
        if (undecided.contains(candidate.id))
            offered.push_back(candidate);
    if (offered.empty())
        co_return;

    // Answers this user gave on an earlier device state are applied without asking again.
    bool answeredBefore = false;
    // Stays the full offer when there is no user or no memory to consult.
    std::vector<EntityCandidate> unanswered = offered;
    const auto user = m_userId ? m_userId() : std::nullopt;
    if (user && !user->empty() && memory) {
        const auto remembered = memory->read(connected.recorderId, *user);
        // True for any remembered answer about this box, even one about a team that is not offered
        // now.
        answeredBefore = !remembered.empty();
        std::vector<EntityDecision> decisions;
        unanswered.clear();
        // Splits the offer: with a, b and c offered and answers remembered for a and c, those two
        // are stored as decisions and only b is asked about.
        for (const auto &candidate : offered) {
            const auto found = remembered.find(candidate.id);
            if (found == remembered.end()) {
                unanswered.push_back(candidate);
                continue;
            }
            decisions.push_back(
                {candidate.id, found->second, candidate.name, connected.recorderId});
        }
        if (!decisions.empty()) {
            auto storing = visibility->recordDecisions(std::move(decisions));
            const auto stored = co_await std::move(storing);
            if (!*alive)
                co_return;
            // When storing fails, the remaining teams are not offered either.
            if (!stored) {
                m_log.warning("Remembered team answers could not be stored",
                              ErrorInfo(stored.failure()));
                co_return;
            }
        }
    }
    if (unanswered.empty())
        co_return;
    RecorderEntitySetupTrigger trigger;
    // FirstConnect needs both a new box record and no remembered answer. A box recorded as new for
    // which this user has answered before gives NewEntities, whose sheet can be dismissed.
    trigger.kind = connect->isNewRecorder && !answeredBefore
                       ? RecorderEntitySetupTrigger::Kind::FirstConnect
                       : RecorderEntitySetupTrigger::Kind::NewEntities;
    trigger.recorderId = connected.recorderId;
    trigger.recorderName = connected.name;
    trigger.entities = std::move(unanswered);
    offer(std::move(trigger));
}

// A second offer while the box's sheet is open is dropped, not queued. The id is entered before
// publishing, so a listener that reports the sheet closed straight away finds it there.
void RecorderEntitySetupCoordinator::offer(RecorderEntitySetupTrigger trigger)
{
    // One sheet per box at a time, automatic and manual offers alike.
    if (!m_openSheetRecorderIds.insert(trigger.recorderId).second)
        return;
    m_triggers.add(trigger);
}

void RecorderEntitySetupCoordinator::sheetClosed(const std::string &recorderId)
{
    m_openSheetRecorderIds.erase(recorderId);
}

// Decisions are built from the offered teams, so a selected id that was not offered has no effect,
// and an empty selection hides every offered team.
QCoro::Task<> RecorderEntitySetupCoordinator::recordAnswer(RecorderEntitySetupTrigger trigger,
                                                           std::vector<std::string> selectedIds)
{
    auto alive = m_alive;
    auto visibility = m_visibility;
    auto memory = m_memory;
    const std::set<std::string> selected(selectedIds.begin(), selectedIds.end());
    std::vector<EntityDecision> decisions;
    for (const auto &candidate : trigger.entities)
        decisions.push_back({candidate.id,
                             selected.contains(candidate.id) ? EntityVisibilityStatus::Visible
                                                             : EntityVisibilityStatus::Hidden,
                             candidate.name, trigger.recorderId});
    // Passed without a move because the decisions are read again below for the memory.
    auto storing = visibility->recordDecisions(decisions);
    const auto stored = co_await std::move(storing);
    if (!*alive)
        co_return;
    if (!stored) {
        m_log.warning("The team answers could not be stored", ErrorInfo(stored.failure()));
        if (m_notifications)
            m_notifications->notify(FailureNotification(stored.failure()));
        // The memory stays untouched, so it never holds an answer from a failed store.
        co_return;
    }
    const auto user = m_userId ? m_userId() : std::nullopt;
    if (!user || user->empty() || !memory)
        co_return;
    // Merged into the earlier answers because remember overwrites the entry: a stored as hidden
    // plus a new answer for b leaves both.
    auto answers = memory->read(trigger.recorderId, *user);
    for (const auto &decision : decisions)
        answers[decision.entityId] = decision.status;
    auto remembering = memory->remember(std::move(answers), trigger.recorderId, *user);
    co_await std::move(remembering);
}

QCoro::Task<> RecorderEntitySetupCoordinator::triggerManually()
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_status);
    if (!connected || connected->recorderId.empty())
        co_return;
    // Copied because a new status may replace m_status during the wait.
    const BoxDiscoveryConnected box = *connected;
    auto alive = m_alive;
    auto finding = liveCandidates(box.entities);
    const auto candidates = co_await std::move(finding);
    if (!*alive || !candidates || candidates->empty())
        co_return;
    // Earlier decisions and remembered answers are not consulted, and the FirstConnect kind makes
    // this a sheet that only "Apply" answers.
    offer({RecorderEntitySetupTrigger::Kind::FirstConnect, box.recorderId, box.name, *candidates});
}

} // namespace zavro
