#include "data/repositories/changelog/changelog_repository_impl.h"

#include "data/services/remote/zavro_server_connection.h"

namespace zavro {

ChangelogRepositoryImpl::ChangelogRepositoryImpl(std::shared_ptr<ZavroServerConnection> connection)
    : m_connection(std::move(connection))
{}

QCoro::Task<Result<ChangelogEntry>> ChangelogRepositoryImpl::getByVersion(std::string version)
{
    // The connection outlives the call even if the repository goes first.
    auto connection = m_connection;
    auto fetching = connection->api().getChangelogEntry(std::move(version));
    co_return co_await std::move(fetching);
}

} // namespace zavro
