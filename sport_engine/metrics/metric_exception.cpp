/*
 * Builds the texts of metric failures; callers get a MetricException only from the four named
 * factories, since its constructor is private.
 */
#include "sport_engine/metrics/metric_exception.h"

namespace zavro {

// The name goes in single quotes, the detail as it stands: "x" and "bad" give "Invalid spec for
// metric 'x': bad".
MetricException MetricException::invalidSpec(const std::string &name, const std::string &detail)
{
    return MetricException("Invalid spec for metric '" + name + "': " + detail);
}

MetricException MetricException::unknownOperator(const std::string &op)
{
    return MetricException("Metric operator not supported: '" + op + "'");
}

MetricException MetricException::malformed()
{
    return MetricException("Malformed metric formula: formula node must be a single-key object");
}

MetricException MetricException::unknownMetric(const std::string &id)
{
    return MetricException("Referenced metric not available: '" + id + "'");
}

std::string MetricException::toString() const
{
    return "MetricException: " + m_message;
}

} // namespace zavro
