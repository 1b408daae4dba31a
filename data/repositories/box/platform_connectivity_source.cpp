#include "data/repositories/box/platform_connectivity_source.h"

#include "core/log/zavro_logger.h"

#include <QNetworkInformation>
#include <QObject>

namespace zavro {

namespace {

const ZavroLogger &platformConnectivitySourceLog()
{
    static const ZavroLogger logger("PlatformConnectivitySource");
    return logger;
}

using Medium = QNetworkInformation::TransportMedium;

} // namespace

std::vector<ConnectionKind> connectionKindsFrom(bool reportsDisconnected, int transportMedium)
{
    if (reportsDisconnected)
        return {ConnectionKind::None};
    switch (static_cast<Medium>(transportMedium)) {
    case Medium::WiFi: return {ConnectionKind::Wifi};
    case Medium::Ethernet: return {ConnectionKind::Ethernet};
    case Medium::Cellular: return {ConnectionKind::Mobile};
    case Medium::Bluetooth: return {ConnectionKind::Bluetooth};
    case Medium::Unknown: break;
    }
    return {ConnectionKind::Other};
}

PlatformConnectivitySource::PlatformConnectivitySource() : m_context(std::make_unique<QObject>())
{
    // A backend that reports both reachability and the medium first, else the platform's own.
    using Feature = QNetworkInformation::Feature;
    m_hasBackend = QNetworkInformation::instance() ||
                   QNetworkInformation::loadBackendByFeatures(Feature::Reachability |
                                                              Feature::TransportMedium) ||
                   QNetworkInformation::loadDefaultBackend();
    auto *info = QNetworkInformation::instance();
    if (!m_hasBackend || !info) {
        platformConnectivitySourceLog().info(
            "No network information backend: the network counts as present");
        m_hasBackend = false;
        return;
    }
    const auto report = [this] { m_changes.add(kinds()); };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_context.get(), report);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, m_context.get(), report);
}

PlatformConnectivitySource::~PlatformConnectivitySource() = default;

std::vector<ConnectionKind> PlatformConnectivitySource::kinds() const
{
    const auto *info = m_hasBackend ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return {ConnectionKind::Other};
    const bool disconnected =
        info->reachability() == QNetworkInformation::Reachability::Disconnected;
    return connectionKindsFrom(disconnected, static_cast<int>(info->transportMedium()));
}

QCoro::Task<Result<std::vector<ConnectionKind>>> PlatformConnectivitySource::current()
{
    co_return kinds();
}

} // namespace zavro
