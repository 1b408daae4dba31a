#pragma once

#include "domain/features/settings/settings_repo.h"

#include <vector>

namespace zavro {

/// Settings the test sets through `settings`; every update is published at once and kept in
/// `updates`.
class FakeSettingsRepo : public SettingsRepo
{
public:
    BehaviorSubject<AppSettings> settings{AppSettings{}};
    std::vector<AppSettings> updates;

    AppSettings current() const override { return settings.value(); }
    Stream<AppSettings> watch() override { return settings.stream(); }
    QCoro::Task<Result<void>> updateSettings(AppSettings next) override
    {
        settings.add(next);
        updates.push_back(next);
        co_return Result<void>{};
    }
};

} // namespace zavro
