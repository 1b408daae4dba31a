/*
 * Forwards registering and looking up a short link to the link API and hands its result back
 * unchanged.
 */
#include "data/repositories/sharing/link_service_repo_impl.h"

#include "data/services/remote/zavro_server_connection.h"

#include <utility>

namespace zavro {

LinkServiceRepoImpl::LinkServiceRepoImpl(std::shared_ptr<ZavroLinkConnection> connection)
    : m_connection(std::move(connection))
{}

QCoro::Task<Result<void>> LinkServiceRepoImpl::registerLink(std::string code, std::string longUrl)
{
    // This local copy keeps the connection alive while the request is pending, even if the
    // repository is destroyed meanwhile.
    const auto connection = m_connection;
    auto task = connection->api().registerLink(std::move(code), std::move(longUrl));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::optional<std::string>>> LinkServiceRepoImpl::lookupLink(std::string code)
{
    const auto connection = m_connection;
    auto task = connection->api().lookupLink(std::move(code));
    co_return co_await std::move(task);
}

} // namespace zavro
