#pragma once

#include "core/result/result.h"
#include "domain/features/settings/app_settings.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The settings views change preferences only through these use cases, one per setting; each
// rewrites one field of the current record through the repository. They are a family of
// one-line classes, kept in one pair of files so that the family reads as one table.

namespace zavro {

class SettingsRepo;

/// Shared part of the setters: the repository and the rewrite of one field.
class SettingsUseCase
{
public:
    explicit SettingsUseCase(std::shared_ptr<SettingsRepo> settings);

protected:
    /// The current settings changed by `change`, published at once and then written.
    template <typename F> QCoro::Task<Result<void>> rewrite(F change);
    AppSettings current() const;
    QCoro::Task<Result<void>> store(AppSettings settings);
    std::shared_ptr<SettingsRepo> m_settings;
};

template <typename F> QCoro::Task<Result<void>> SettingsUseCase::rewrite(F change)
{
    AppSettings next = current();
    change(next);
    return store(std::move(next));
}

class SetLanguageUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(AppLanguage language);
};

class SetThemeUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(ThemeMode mode);
};

class GetAuthIdentifierUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    std::optional<std::string> call() const;
};

/// Registered for completeness of the family; it has no operation: the identifier is only kept.
class SetAuthIdentifierUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
};

class SetAllowPlaybackOnMobileDataUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(bool allow);
};

class SetAllowDownloadOnMobileDataUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(bool allow);
};

class SetAutoDownloadUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(bool enable);
};

class SetInAppNotificationsEnabledUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(bool enabled);
};

class SetAutomaticUpdateChecksUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(bool enabled);
};

/// Budgets below 2 GB are stored as 2; there is no upper bound here.
class SetStorageBudgetGbUseCase : public SettingsUseCase
{
public:
    static constexpr std::int64_t minimumGb = 2;
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(std::int64_t gb);
};

class SetStorageFullPolicyUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(StorageFullPolicy policy);
};

/// Keeps an override only while it differs from the feature's default, and drops every stored
/// key that names no feature.
class SetFeatureEnabledUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call(AppFeature feature, bool enabled);
};

class ResetFeatureOverridesUseCase : public SettingsUseCase
{
public:
    using SettingsUseCase::SettingsUseCase;
    QCoro::Task<Result<void>> call();
};

} // namespace zavro
