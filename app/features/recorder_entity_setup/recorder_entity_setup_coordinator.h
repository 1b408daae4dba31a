#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/box/recorder_id.h"
#include "domain/features/entity_hub/entity_visibility_record.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DocumentRepository;
class EntityVisibilityRepository;
class KeyValueStore;
class NotificationService;

/// A team a box announces, as the set-up sheet offers it.
struct EntityCandidate
{
    std::string id;
    std::string name;
    bool operator==(const EntityCandidate &) const = default;
};

/// The set-up sheet's question for one box: the first connection of this device to the box, or
/// teams the device has not decided on before.
struct RecorderEntitySetupTrigger
{
    enum class Kind { FirstConnect, NewEntities };
    Kind kind = Kind::FirstConnect;
    std::string recorderId;
    /// As the box link reports it; may be empty.
    std::string recorderName;
    /// In the order the box announced them; never empty.
    std::vector<EntityCandidate> entities;
    bool operator==(const RecorderEntitySetupTrigger &) const = default;
};

/// The user's answers per box, kept in the preferences so that a wipe of the device's decisions
/// does not ask the same user again.
class RecorderSetupMemory
{
public:
    explicit RecorderSetupMemory(std::shared_ptr<KeyValueStore> store);

    /// Empty when nothing is stored; an unreadable entry is logged and read as empty.
    std::map<std::string, EntityVisibilityStatus> read(const std::string &recorderId,
                                                       const std::string &userId) const;
    QCoro::Task<> remember(std::map<std::string, EntityVisibilityStatus> answers,
                           std::string recorderId, std::string userId);
    static std::string keyFor(const std::string &userId, const std::string &recorderId);

private:
    std::shared_ptr<KeyValueStore> m_store;
    ZavroLogger m_log{"RecorderSetupMemory"};
};

/// Asks for the teams of a connected box once per connection: when the box announces live teams
/// this device has not decided on and the user has not answered before, it publishes a trigger;
/// the App shows the sheet and hands the answer back. Lives for the process; main thread.
class RecorderEntitySetupCoordinator
{
public:
    using UserIdProvider = std::function<std::optional<std::string>()>;

    RecorderEntitySetupCoordinator(Stream<BoxDiscoveryStatus> boxStatus, UserIdProvider userId,
                                   std::shared_ptr<DocumentRepository> documents,
                                   std::shared_ptr<EntityVisibilityRepository> visibility,
                                   std::shared_ptr<RecorderSetupMemory> memory,
                                   std::shared_ptr<NotificationService> notifications = {});
    ~RecorderEntitySetupCoordinator();

    Stream<RecorderEntitySetupTrigger> triggers() const { return m_triggers.stream(); }
    /// Stores a decision per offered team (visible when selected) and remembers them; a failure
    /// to store them is shown to the user.
    QCoro::Task<> recordAnswer(RecorderEntitySetupTrigger trigger,
                               std::vector<std::string> selectedIds);
    void sheetClosed(const std::string &recorderId);
    /// Offers every live team of the connected box again, whatever was decided before.
    QCoro::Task<> triggerManually();

    /// Resolves once every status handling started so far has ended (for tests).
    bool idle() const { return m_tasks.runningCount() == 0; }

private:
    void onStatus(const BoxDiscoveryStatus &status);
    QCoro::Task<> handleConnected(BoxDiscoveryConnected connected);
    QCoro::Task<std::optional<std::vector<EntityCandidate>>>
    liveCandidates(std::vector<RecorderEntityInfo> announced);
    void offer(RecorderEntitySetupTrigger trigger);

    UserIdProvider m_userId;
    std::shared_ptr<DocumentRepository> m_documents;
    std::shared_ptr<EntityVisibilityRepository> m_visibility;
    std::shared_ptr<RecorderSetupMemory> m_memory;
    std::shared_ptr<NotificationService> m_notifications;
    std::set<std::string> m_handledRecorderIds;
    std::set<std::string> m_openSheetRecorderIds;
    BoxDiscoveryStatus m_status = BoxDiscoveryUnknown{};
    StreamController<RecorderEntitySetupTrigger> m_triggers;
    Subscription m_statusSubscription;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"RecorderEntitySetupCoordinator"};
};

} // namespace zavro
