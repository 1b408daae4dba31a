/*
 * Counts failed discovery rounds and logs one alert per outage. A success clears the count and the
 * raised flag, but the set of warned boxes persists and so picks the log level across outages.
 */
#include "data/repositories/box/discovery_outage_alert.h"

#include "core/log/zavro_logger.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_discovery_log.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"

namespace zavro {

DiscoveryOutageAlert::DiscoveryOutageAlert(const RecorderDiscoveryOptions &options)
    : m_options(options)
{}

void DiscoveryOutageAlert::roundSucceeded(const std::string &recorderId)
{
    m_hadSuccess = true;
    m_lastRecorderId = recorderId;
    m_failedRounds = 0;
    m_raised = false;
}

void DiscoveryOutageAlert::roundFailed(const std::string &stage)
{
    ++m_failedRounds;
    // Failures one to four return here and the fifth goes on; later ones stop at m_raised until a
    // success.
    if (!m_hadSuccess || m_raised || m_failedRounds < afterFailedRounds)
        return;
    m_raised = true;
    const auto boxId = m_lastRecorderId.value_or("unknown");
    const auto alert = "discovery persistently failing after connection loss (box " + boxId + ", " +
                       std::to_string(m_failedRounds) + " cycles, last stage: " + stage + ")";
    const bool expected =
        m_options.expectedDisconnect && m_options.expectedDisconnect->isExpected();
    // The insert runs only for an unexpected outage, so an expected one does not use up the box's
    // single warning.
    if (!expected && m_warnedBoxIds.insert(boxId).second)
        recorderDiscoveryLog().warning(alert);
    else
        recorderDiscoveryLog().info(alert);
}

} // namespace zavro
