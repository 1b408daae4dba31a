#pragma once

#include "app/features/legal/legal_document.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class HttpClient;
class TimerSource;

/// Fetches the version in force of a legal text from the cloud API, without authorisation.
/// Main thread only; each page that shows a document makes its own.
class LegalDocumentsApi
{
public:
    /// `apiBaseUrl` is the cloud API's base URL of the configuration.
    explicit LegalDocumentsApi(std::string apiBaseUrl, std::shared_ptr<TimerSource> timers = {});
    ~LegalDocumentsApi();

    /// GET /api/v1/legal/<slug>?language=<language>. A transport error or a status outside
    /// 200 to 299 is a `NetworkFailure`; an answer that is not a legal document, an `Unknown`.
    QCoro::Task<Result<LegalDocument>> fetchActive(std::string language, LegalDocumentType type);

private:
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"LegalDocumentsApi"};
};

} // namespace zavro
