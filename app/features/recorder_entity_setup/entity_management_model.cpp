/*
 * Keeps entity records in two lists, visible and hidden, and shows each through its own row model.
 * Stored records arrive through a subscription: the first update fills the lists, and later ones
 * move or remove cards. A toggle moves its card at once and then starts the write, with the id
 * held in m_pending so that the next update does not move it back. The box status and the
 * organisation name affect only the origin labels. After a change, publish rebuilds the rows of
 * both lists.
 */
#include "app/features/recorder_entity_setup/entity_management_model.h"

#include "app/features/recorder_entity_setup/recorder_entity_setup_kinds.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/async/task_set.h"
#include "core/locator/service_locator.h"
#include "core/stream/stream_combinators.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

#include <QVariantMap>

#include <algorithm>
#include <map>

namespace zavro {

namespace {

// Treats an empty name as none. The initial value and the later stream values both pass through
// here, so attach can compare them directly.
std::optional<std::string> orgNameOf(const std::optional<AuthState> &state)
{
    if (!state || !state->session.orgName || state->session.orgName->empty())
        return std::nullopt;
    return state->session.orgName;
}

// Gives the list's own end when the id is absent, so the result must be compared with the end of
// the same vector.
auto findId(std::vector<EntityVisibilityRecord> &records, const std::string &id)
{
    return std::find_if(records.begin(), records.end(),
                        [&](const EntityVisibilityRecord &r) { return r.entityId == id; });
}

} // namespace

EntityManagementServices EntityManagementServices::from(ServiceLocator &locator)
{
    EntityManagementServices services;
    services.visibility = locator.get<EntityVisibilityRepository>();
    services.boxStatus = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
    const auto auth = locator.get<AuthStateRepository>();
    services.orgName = orgNameOf(auth->current());
    services.orgNames = map(auth->watch(), &orgNameOf);
    return services;
}

// Both models name the same columns, which are keys that rowOf fills.
EntityManagementModel::EntityManagementModel(EntityManagementServices services, QObject *parent)
    : QObject(parent), m_visibleRows(std::make_unique<NamedRowsModel>(
                           QByteArrayList{"title", "origin", "originLabel"})),
      m_hiddenRows(
          std::make_unique<NamedRowsModel>(QByteArrayList{"title", "origin", "originLabel"})),
      m_tasks(std::make_unique<TaskSet>())
{
    attach(std::move(services));
}

EntityManagementModel::~EntityManagementModel()
{
    // Runs before any member is destroyed, so the tasks are closed while the lists and models
    // still exist.
    m_tasks->close();
}

void EntityManagementModel::attach(EntityManagementServices services)
{
    m_services = std::move(services);
    // Set before subscribing, so a first stream value equal to it causes no needless rebuild.
    m_orgName = m_services.orgName;
    m_boxSubscription = m_services.boxStatus.listen([this](const BoxDiscoveryStatus &status) {
        m_box = status;
        publish();
    });
    m_orgSubscription = m_services.orgNames.listen([this](const std::optional<std::string> &name) {
        if (name == m_orgName)
            return;
        m_orgName = name;
        publish();
    });
    // Without a repository the lists stay empty, since onRecords is what first fills them.
    if (m_services.visibility)
        m_recordsSubscription = m_services.visibility->watchAll().listen(
            [this](const std::vector<EntityVisibilityRecord> &records) { onRecords(records); });
}

void EntityManagementModel::onRecords(const std::vector<EntityVisibilityRecord> &records)
{
    if (!m_loaded) {
        for (const auto &record : records)
            (record.status == EntityVisibilityStatus::Visible ? m_visible : m_hidden)
                .push_back(record);
        m_loaded = true;
        publish();
        Q_EMIT changed();
        return;
    }
    // The later record of a repeated id counts; the list order decides the moves.
    std::map<std::string, const EntityVisibilityRecord *> index;
    // Keeps ids in order of first appearance while index points to the last record. For a visible,
    // b, a hidden, the order is a, b and a counts as hidden. The pointers refer to the argument
    // and hold just for this call.
    std::vector<std::string> order;
    for (const auto &record : records) {
        if (!index.contains(record.entityId))
            order.push_back(record.entityId);
        index[record.entityId] = &record;
    }
    for (const auto &id : order) {
        // This update may still carry the status from before the toggle, which would undo the
        // user's move.
        if (m_pending.contains(id))
            continue;
        const auto &record = *index.at(id);
        if (record.status == EntityVisibilityStatus::Visible) {
            // A card moves only if it is in the opposite list; one already in the right list keeps
            // its place and its record.
            if (auto it = findId(m_hidden, id); it != m_hidden.end()) {
                m_hidden.erase(it);
                m_visible.push_back(record);
            }
        } else if (auto it = findId(m_visible, id); it != m_visible.end()) {
            m_visible.erase(it);
            // Newly hidden cards go to the front and newly visible ones to the end, as in toggle.
            // If x and then y become hidden in one update, the list starts y, x.
            m_hidden.insert(m_hidden.begin(), record);
        }
    }
    for (auto *list : {&m_visible, &m_hidden})
        std::erase_if(*list, [&](const EntityVisibilityRecord &r) {
            if (index.contains(r.entityId))
                return false;
            // Entities gone from the stored records leave both lists, even with a toggle pending,
            // and their mark goes too.
            m_pending.erase(r.entityId);
            return true;
        });
    // A mark shields its card for a single update, whatever status that update carried; the next
    // one decides again.
    for (const auto &id : order)
        m_pending.erase(id);
    publish();
}

void EntityManagementModel::toggle(const QString &entityId)
{
    const std::string id = entityId.toStdString();
    EntityVisibilityRecord moved;
    if (auto it = findId(m_visible, id); it != m_visible.end()) {
        // Copied before the erase, which invalidates the iterator.
        moved = *it;
        moved.status = EntityVisibilityStatus::Hidden;
        m_visible.erase(it);
        m_hidden.insert(m_hidden.begin(), moved);
    } else if (auto hidden = findId(m_hidden, id); hidden != m_hidden.end()) {
        moved = *hidden;
        moved.status = EntityVisibilityStatus::Visible;
        m_hidden.erase(hidden);
        m_visible.push_back(moved);
    } else {
        return;
    }
    // Marked before the write starts, so an update brought about by the write already finds the
    // mark.
    m_pending.insert(id);
    publish();
    // A failed write is not reported: a later update of the stored decisions moves the card
    // back once the pending mark is gone.
    if (m_services.visibility)
        m_tasks->start(m_services.visibility->setStatus(id, moved.status));
}

QVariantMap EntityManagementModel::rowOf(const EntityVisibilityRecord &record) const
{
    QVariantMap row;
    row.insert(QStringLiteral("id"), QString::fromStdString(record.entityId));
    // Falls back to the id, so a card without a cached name still has a title.
    row.insert(QStringLiteral("title"),
               QString::fromStdString(record.displayNameCache.empty() ? record.entityId
                                                                      : record.displayNameCache));
    if (!record.firstSeenViaRecorderId) {
        row.insert(QStringLiteral("origin"), static_cast<int>(EntityOrigin::Cloud));
        row.insert(QStringLiteral("originLabel"), QString::fromStdString(m_orgName.value_or("")));
    } else {
        // The recorder id is the label unless the connected box is that same recorder and has a
        // name: for "r1" with box "r1" named "Studio" the label is "Studio", with any other box it
        // stays "r1".
        std::string label = *record.firstSeenViaRecorderId;
        if (const auto *box = std::get_if<BoxDiscoveryConnected>(&m_box);
            box && box->recorderId == label && !box->name.empty())
            label = box->name;
        row.insert(QStringLiteral("origin"), static_cast<int>(EntityOrigin::Box));
        row.insert(QStringLiteral("originLabel"), QString::fromStdString(label));
    }
    return row;
}

void EntityManagementModel::publish()
{
    // Rows are rebuilt in full because a new box status or organisation name can change labels in
    // either list.
    QVariantList visible;
    for (const auto &record : m_visible)
        visible.push_back(rowOf(record));
    QVariantList hidden;
    for (const auto &record : m_hidden)
        hidden.push_back(rowOf(record));
    m_visibleRows->setRows(visible);
    m_hiddenRows->setRows(hidden);
}

} // namespace zavro

#include "moc_entity_management_model.cpp"
