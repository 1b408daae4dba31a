#pragma once

#include "domain/features/sharing/link_service_repo.h"

#include <memory>

namespace zavro {

class ZavroLinkConnection;

/// The short-link service over its one connection. Main thread only.
class LinkServiceRepoImpl final : public LinkServiceRepo
{
public:
    explicit LinkServiceRepoImpl(std::shared_ptr<ZavroLinkConnection> connection);

    QCoro::Task<Result<void>> registerLink(std::string code, std::string longUrl) override;
    QCoro::Task<Result<std::optional<std::string>>> lookupLink(std::string code) override;

private:
    std::shared_ptr<ZavroLinkConnection> m_connection;
};

} // namespace zavro
