#pragma once

#include "domain/features/changelog/changelog_entry.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

/// The release notes of app versions, from the cloud's public changelog.
class ChangelogRepository
{
public:
    virtual ~ChangelogRepository() = default;
    /// NotFound when the version has no notes; callers treat any failure as no notes.
    virtual QCoro::Task<Result<ChangelogEntry>> getByVersion(std::string version) = 0;
};

/// The notes of one version.
class GetChangelogEntryUseCase
{
public:
    explicit GetChangelogEntryUseCase(std::shared_ptr<ChangelogRepository> repository)
        : m_repository(std::move(repository))
    {}
    QCoro::Task<Result<ChangelogEntry>> operator()(std::string version) const
    {
        return m_repository->getByVersion(std::move(version));
    }

private:
    std::shared_ptr<ChangelogRepository> m_repository;
};

} // namespace zavro
