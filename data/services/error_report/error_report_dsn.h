#pragma once

#include "core/result/result.h"

#include <string>
#include <string_view>

namespace zavro {

/// Where error reports go, as the reporting DSN names it: "https://<public key>@<host>/<project>".
/// Plain http is taken only for the loopback host 127.0.0.1 (a report endpoint run for tests).
struct ErrorReportDsn
{
    /// "scheme://host[:port]", the base the reports are posted under.
    std::string origin;
    std::string publicKey;
    /// The project number, digits only.
    std::string project;

    /// "/api/<project>/events": the path each report is posted to.
    std::string eventsPath() const { return "/api/" + project + "/events"; }

    /// Fails (Validation) for a text that is not such a DSN; the failure never repeats the key.
    static Result<ErrorReportDsn> parse(std::string_view text);
};

} // namespace zavro
