#pragma once

namespace zavro {

class ZavroLogger;

/// The one logger of `RecorderDiscovery`, shared by the mDNS search it runs, so a discovery round
/// reads as one stream under "RecorderDiscovery".
const ZavroLogger &recorderDiscoveryLog();

} // namespace zavro
