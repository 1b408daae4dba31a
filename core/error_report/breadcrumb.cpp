/*
 * Maps report levels and breadcrumb types to fixed lower-case names, returned as string literals
 * that callers must not free.
 */
#include "core/error_report/breadcrumb.h"

namespace zavro {

const char *reportLevelName(ReportLevel level)
{
    switch (level) {
    case ReportLevel::Debug: return "debug";
    case ReportLevel::Info: return "info";
    case ReportLevel::Warning: return "warning";
    case ReportLevel::Error: return "error";
    case ReportLevel::Fatal: return "fatal";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "error";
}

const char *breadcrumbTypeName(BreadcrumbType type)
{
    switch (type) {
    case BreadcrumbType::Log: return "log";
    case BreadcrumbType::Error: return "error";
    }
    return "log";
}

} // namespace zavro
