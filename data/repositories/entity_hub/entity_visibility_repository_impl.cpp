#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"

#include "core/stream/stream_combinators.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"

#include <chrono>

namespace zavro {

EntityVisibilityRepositoryImpl::EntityVisibilityRepositoryImpl(
    EntityVisibilityDao &dao, std::function<std::optional<std::string>()> personalEntity)
    : m_dao(dao), m_personalEntity(std::move(personalEntity))
{}

EntityVisibilityRepositoryImpl::~EntityVisibilityRepositoryImpl()
{
    m_rows.cancel();
    m_visible.close();
    m_visibleUnfiltered.close();
}

void EntityVisibilityRepositoryImpl::startWatching()
{
    if (m_rows.isActive())
        return;
    m_rows = m_dao.watchVisible().listen([this](const std::vector<DbEntityVisibility> &rows) {
        std::set<std::string> all;
        for (const auto &row : rows)
            if (!row.isHidden())
                all.insert(row.entityId);
        auto shown = all;
        if (m_personalEntity)
            if (const auto personal = m_personalEntity())
                shown.erase(*personal);
        m_visibleUnfiltered.add(std::move(all));
        m_visible.add(std::move(shown));
    });
}

Stream<std::set<std::string>> EntityVisibilityRepositoryImpl::watchVisibleEntityIds()
{
    startWatching();
    return m_visible.stream();
}

Stream<std::set<std::string>> EntityVisibilityRepositoryImpl::watchVisibleEntityIdsUnfiltered()
{
    startWatching();
    return m_visibleUnfiltered.stream();
}

QCoro::Task<Result<std::vector<std::string>>>
EntityVisibilityRepositoryImpl::filterUndecided(std::vector<std::string> entityIds)
{
    if (entityIds.empty())
        co_return std::vector<std::string>{};
    auto rows = co_await m_dao.findByIds(entityIds);
    if (!rows)
        co_return rows.failure();
    std::set<std::string> decided;
    for (const auto &row : rows.value())
        decided.insert(row.entityId);
    std::vector<std::string> undecided;
    for (auto &id : entityIds)
        if (!decided.contains(id))
            undecided.push_back(std::move(id));
    co_return undecided;
}

QCoro::Task<Result<void>>
EntityVisibilityRepositoryImpl::markVisibleFromDizuvorare(std::string displayName,
                                                          std::string entityId)
{
    const auto now = DbDateTime::utc(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    co_return co_await m_dao.markVisibleIfAbsent(std::move(entityId), std::move(displayName), now);
}

QCoro::Task<Result<void>>
EntityVisibilityRepositoryImpl::removeEntries(std::vector<std::string> entityIds)
{
    co_return co_await m_dao.deleteByIds(std::move(entityIds));
}

Stream<std::vector<EntityVisibilityRecord>> EntityVisibilityRepositoryImpl::watchAll()
{
    return map(m_dao.watchAll(), [personal = m_personalEntity](
                                     const std::vector<DbEntityVisibility> &rows) {
        const auto personalId = personal ? personal() : std::nullopt;
        std::vector<EntityVisibilityRecord> records;
        records.reserve(rows.size());
        for (const auto &row : rows) {
            if (personalId && row.entityId == *personalId)
                continue;
            records.push_back(
                {row.entityId,
                 row.isHidden() ? EntityVisibilityStatus::Hidden : EntityVisibilityStatus::Visible,
                 std::chrono::system_clock::time_point(row.firstSeenAt.instant),
                 row.displayNameCache, row.firstSeenViaRecorderId});
        }
        return records;
    });
}

Stream<std::vector<KnownRecorder>> EntityVisibilityRepositoryImpl::watchKnownRecorders()
{
    return map(m_dao.watchAllRecorders(), [](const std::vector<DbKnownRecorder> &rows) {
        std::vector<KnownRecorder> recorders;
        recorders.reserve(rows.size());
        for (const auto &row : rows)
            recorders.push_back({row.recorderId, row.displayName});
        return recorders;
    });
}

} // namespace zavro
