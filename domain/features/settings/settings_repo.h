#pragma once

#include "core/stream/stream.h"
#include "domain/features/settings/app_settings.h"

namespace zavro {

/// The settings of this device: the current value at once, and every change.
class SettingsRepo
{
public:
    virtual ~SettingsRepo() = default;
    virtual AppSettings current() const = 0;
    /// Replayed: a new listener first gets the current settings.
    virtual Stream<AppSettings> watch() = 0;
};

} // namespace zavro
