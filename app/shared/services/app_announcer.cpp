/*
 * Stores the shared configuration; starting completes immediately without reading it or
 * suspending.
 */
#include "app/shared/services/app_announcer.h"

#include "core/config/app_config.h"

namespace zavro {

AppAnnouncer::AppAnnouncer(std::shared_ptr<const AppConfig> config) : m_config(std::move(config)) {}

QCoro::Task<> AppAnnouncer::start()
{
    co_return;
}

} // namespace zavro
