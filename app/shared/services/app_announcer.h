#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

struct AppConfig;

/// Where the App would make itself known on the local network. This build has nothing to
/// announce there: the box finds no desktop peers, so starting completes at once.
class AppAnnouncer
{
public:
    explicit AppAnnouncer(std::shared_ptr<const AppConfig> config);
    QCoro::Task<> start();

private:
    std::shared_ptr<const AppConfig> m_config;
};

} // namespace zavro
