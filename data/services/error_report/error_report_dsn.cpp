/*
 * Turns the text of a reporting DSN into the origin, public key and project number that reports
 * are posted with, or into a validation failure naming the first rule the text breaks.
 */
#include "data/services/error_report/error_report_dsn.h"

#include "core/result/failure.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace zavro {

Result<ErrorReportDsn> ErrorReportDsn::parse(std::string_view text)
{
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    // The reasons are fixed texts, so no part of the DSN gets into a message.
    const auto invalid = [](const char *why) {
        return Failure::validation({},
                                   std::string("the error-reporting DSN is not usable: ") + why);
    };
    if (!url.isValid() || url.host().isEmpty())
        return invalid("no address");
    const auto scheme = url.scheme().toLower();
    const auto host = url.host().toLower();
    if (scheme != QLatin1String("https") &&
        !(scheme == QLatin1String("http") && host == QLatin1String("127.0.0.1")))
        return invalid("reports go over https only");
    if (url.userName().isEmpty())
        return invalid("no public key");
    if (url.hasQuery() || url.hasFragment())
        return invalid("a query or fragment");
    auto project = url.path().toStdString();
    // "/42/" becomes "42"; an inner slash, as in "/a/42", stays and fails the digit test below.
    while (!project.empty() && project.back() == '/')
        project.pop_back();
    if (!project.empty() && project.front() == '/')
        project.erase(0, 1);
    if (project.empty() || project.size() > 20 ||
        !std::all_of(project.begin(), project.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return invalid("no project number");

    ErrorReportDsn dsn;
    dsn.origin = scheme.toStdString() + "://" + host.toStdString();
    // QUrl gives -1 when the text names no port, and the origin then carries none.
    if (url.port() != -1)
        dsn.origin += ":" + std::to_string(url.port());
    // Percent-encoding is undone here: "a%2Bb" becomes "a+b".
    dsn.publicKey = url.userName(QUrl::FullyDecoded).toStdString();
    dsn.project = std::move(project);
    return dsn;
}

} // namespace zavro
