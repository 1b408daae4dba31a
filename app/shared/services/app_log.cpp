/*
 * Builds the logger on first use and returns that instance afterwards.
 */
#include "app/shared/services/app_log.h"

#include "core/log/zavro_logger.h"

namespace zavro {

const ZavroLogger &appLog()
{
    static const ZavroLogger log{"App"};
    return log;
}

} // namespace zavro
