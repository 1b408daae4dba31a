#include "data/services/download/download_state_repository_impl.h"

#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/zavro_db.h"

#include <exception>

namespace zavro {

DownloadStateRepositoryImpl::DownloadStateRepositoryImpl(ZavroDb &db) : m_db(db) {}

QCoro::Task<Result<void>> DownloadStateRepositoryImpl::removeSession(std::string sessionId)
{
    SqlArgs args;
    args.emplace_back(sessionId);
    try {
        auto removed = co_await m_db.deleteWhere(downloadStateTableDescription(),
                                                 std::string("session_id = ?"), std::move(args));
        if (!removed)
            co_return removed.failure();
        co_return Result<void>{};
    } catch (const std::exception &error) {
        m_log.warning("removeSession failed for " + sessionId, error);
        co_return Failure::unknown(error.what());
    }
}

} // namespace zavro
