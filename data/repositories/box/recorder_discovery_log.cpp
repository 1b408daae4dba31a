/*
 * Builds the logger on the first call; later calls return that same object.
 */
#include "data/repositories/box/recorder_discovery_log.h"

#include "core/log/zavro_logger.h"

namespace zavro {

const ZavroLogger &recorderDiscoveryLog()
{
    static const ZavroLogger logger("RecorderDiscovery");
    return logger;
}

} // namespace zavro
