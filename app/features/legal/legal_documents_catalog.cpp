#include "app/features/legal/legal_documents_catalog.h"

#include "app/features/legal/legal_document.h"
#include "app/shared/l10n/language_change_watch.h"

#include <QVariantMap>

namespace zavro {

std::string legalDocumentLanguage(const QString &uiLanguage)
{
    return uiLanguage.startsWith(QLatin1String("en")) ? "en" : "de";
}

LegalDocumentsCatalog::LegalDocumentsCatalog(QObject *parent) : QObject(parent)
{
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { Q_EMIT entriesChanged(); });
}

LegalDocumentsCatalog::~LegalDocumentsCatalog() = default;

QVariantList LegalDocumentsCatalog::entries() const
{
    QVariantList out;
    for (const auto type : allLegalDocumentTypes)
        out.append(
            QVariantMap{{QStringLiteral("slug"), QString::fromLatin1(legalDocumentSlug(type))},
                        {QStringLiteral("title"), legalDocumentTitle(type)}});
    return out;
}

} // namespace zavro

#include "moc_legal_documents_catalog.cpp"
