#pragma once

#include "core/async/task_set.h"
#include "data/repositories/box/discovery_probe.h"
#include "domain/features/box/recorder_health.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct RecorderDiscoveryOptions;

/// A cold source: finds candidates its own way and confirms them; nothing when it finds no box.
using ColdProbe = std::function<QCoro::Task<std::optional<RecorderHealth>>()>;

/// The candidates of a subnet sweep: for each private IPv4 host address, walking upward from the
/// own host number and wrapping to 1, each /24 prefix in first-seen order, each URL once.
std::vector<std::string> subnetSweepCandidates(const std::vector<std::string> &ownAddresses);
/// Four decimal parts 0..255, the last neither 0 nor 255, in 10/8, 172.16/12 or 192.168/16.
bool isPrivateIpv4Host(const std::string &address);

/// The cold sources of a discovery round: the service scanner, the box's host name and its mDNS
/// name, raw mDNS and the access points' gateways, each one `ColdProbe`, and the subnet sweep
/// that only a search for another box runs. Every source confirms what it finds through the
/// discovery's health check, reports the stage it failed at, and never throws. The sweep runs at
/// most once per `subnetSweepThrottle` and hands back the first preferred box of its batches,
/// else the first box it found. A source whose discovery is gone finds nothing. Main thread only;
/// owned by the discovery, whose options it reads and whose tasks it runs.
class RecorderColdSources final
{
public:
    /// What the sources ask of their discovery.
    struct Hooks
    {
        HealthCheck check;
        PreferenceCheck preferred;
        FailureStageSink stage;
        /// The first preferred health of the probes, else the first found, with no budget.
        std::function<QCoro::Task<std::optional<RecorderHealth>>(std::vector<ColdProbe> probes)>
            race;
    };
    /// The discovery while it lives, none after; held while a source runs.
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    RecorderColdSources(const RecorderDiscoveryOptions &options, TaskSet &tasks,
                        KeepAlive keepAlive, Hooks hooks);
    RecorderColdSources(const RecorderColdSources &) = delete;
    RecorderColdSources &operator=(const RecorderColdSources &) = delete;

    /// The sources the options switch on, in the order above.
    std::vector<ColdProbe> probes();
    QCoro::Task<std::optional<RecorderHealth>> sweepSubnet();

private:
    QCoro::Task<std::optional<RecorderHealth>> discoverViaServiceScanner();
    QCoro::Task<std::optional<RecorderHealth>> discoverViaHostName();
    QCoro::Task<std::optional<RecorderHealth>> probeGateways();

    const RecorderDiscoveryOptions &m_options;
    TaskSet &m_tasks;
    KeepAlive m_keepAlive;
    Hooks m_hooks;
    std::optional<std::chrono::milliseconds> m_lastSweep;
};

} // namespace zavro
