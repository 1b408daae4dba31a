/*
 * Exposes the focused categories of an entity as a set, backed by table rows. Watches convert rows
 * to a set, while writes replace or clear all rows of the entity; failures are logged and also
 * returned to the caller.
 */
#include "data/repositories/tags/tagging_focus_repository_impl.h"

#include "data/services/zavro_db/dao/tagging_focus_dao.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

TaggingFocusRepositoryImpl::TaggingFocusRepositoryImpl(TaggingFocusDao &dao, WallClock clock)
    : m_dao(dao), m_clock(std::move(clock))
{}

Stream<std::set<std::string>> TaggingFocusRepositoryImpl::watchFocus(std::string entityId)
{
    return map(m_dao.watchForEntity(std::move(entityId)),
               [](const std::vector<DbTaggingFocus> &rows) {
                   std::set<std::string> focus;
                   for (const auto &row : rows)
                       focus.insert(row.categoryUuid);
                   return focus;
               });
}

QCoro::Task<Result<void>> TaggingFocusRepositoryImpl::setFocus(std::string entityId,
                                                               std::set<std::string> categoryUuids)
{
    // Read once, so all rows of this replacement share one time, cut to whole microseconds.
    const auto at =
        DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(m_clock()));
    // The set makes the list sorted and free of duplicates: "b", "a" arrives as "a", "b". The
    // entity id is not moved, because the failure message below still needs it.
    auto written = co_await m_dao.replaceForEntity(
        entityId, std::vector<std::string>(categoryUuids.begin(), categoryUuids.end()), at);
    if (!written)
        m_log.error("setFocus for entity " + entityId + " failed", written.failure());
    co_return written;
}

QCoro::Task<Result<void>> TaggingFocusRepositoryImpl::clearFocus(std::string entityId)
{
    auto cleared = co_await m_dao.clearForEntity(entityId);
    if (!cleared)
        m_log.error("clearFocus for entity " + entityId + " failed", cleared.failure());
    co_return cleared;
}

} // namespace zavro
