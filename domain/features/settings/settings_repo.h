#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/settings/app_settings.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// The settings of this device: the current value at once, and every change. The one writer of
/// the stored record. Main thread only.
class SettingsRepo
{
public:
    virtual ~SettingsRepo() = default;
    virtual AppSettings current() const = 0;
    /// Replayed: a new listener first gets the current settings.
    virtual Stream<AppSettings> watch() = 0;
    /// Publishes `settings` at once, before anything is written, then stores them; the task ends
    /// when the store has them. A failed write keeps the published value in memory.
    virtual QCoro::Task<Result<void>> updateSettings(AppSettings settings) = 0;
};

} // namespace zavro
