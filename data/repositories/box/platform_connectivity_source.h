#pragma once

#include "data/repositories/box/connectivity_repo_impl.h"

#include <memory>
#include <vector>

class QObject;

namespace zavro {

/// The connection kinds of the operating system's last report: none when it says disconnected,
/// else the medium it names; `Other` when it knows no medium (or has no backend at all), which
/// counts as a network rather than claiming an outage nobody saw.
std::vector<ConnectionKind> connectionKindsFrom(bool reportsDisconnected, int transportMedium);

/// The platform's connectivity notifications through Qt's network information backend (network
/// manager on Linux, the system's own on macOS). Without a backend it reports `Other` and never
/// changes. Main thread only.
class PlatformConnectivitySource final : public ConnectivitySource
{
public:
    PlatformConnectivitySource();
    ~PlatformConnectivitySource() override;

    Stream<std::vector<ConnectionKind>> changes() override { return m_changes.stream(); }
    QCoro::Task<Result<std::vector<ConnectionKind>>> current() override;

private:
    std::vector<ConnectionKind> kinds() const;

    std::unique_ptr<QObject> m_context;
    bool m_hasBackend = false;
    StreamController<std::vector<ConnectionKind>> m_changes;
};

} // namespace zavro
