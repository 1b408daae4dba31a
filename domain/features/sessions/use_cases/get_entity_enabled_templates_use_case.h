#pragma once

#include "domain/models/entity/sport_template_option.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;

/// The sport templates a team has enabled, for the new-session dialog.
class GetEntityEnabledTemplatesUseCase
{
public:
    GetEntityEnabledTemplatesUseCase(DocumentRepository &documents,
                                     const CrdtMaterializer &materializer);

    /// Empty when the entity's document is missing or cannot be read (the dialog then offers no
    /// templates; a read failure is logged).
    QCoro::Task<std::vector<SportTemplateOption>> call(std::string entityId);

private:
    DocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
    ZavroLogger m_log{"GetEntityEnabledTemplatesUseCase"};
};

} // namespace zavro
