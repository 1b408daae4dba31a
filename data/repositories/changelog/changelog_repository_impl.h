#pragma once

#include "domain/features/changelog/changelog_repository.h"

#include <memory>

namespace zavro {

class ZavroServerConnection;

/// Reads release notes through its own connection to the cloud API without a token, kept for the
/// process's lifetime.
class ChangelogRepositoryImpl final : public ChangelogRepository
{
public:
    explicit ChangelogRepositoryImpl(std::shared_ptr<ZavroServerConnection> connection);
    QCoro::Task<Result<ChangelogEntry>> getByVersion(std::string version) override;

private:
    std::shared_ptr<ZavroServerConnection> m_connection;
};

} // namespace zavro
