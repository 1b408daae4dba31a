/*
 * Builds the rows of the legal documents list from the fixed set of document types, and maps a UI
 * language to a document language. The constructor fills the row model once and refills it on
 * `entriesChanged`, which the language watch emits. The model object stays the same throughout, so
 * QML can hold it as a constant while its rows change.
 */
#include "app/features/legal/legal_documents_catalog.h"

#include "app/features/legal/legal_document.h"
#include "app/features/legal/legal_kinds.h"
#include "app/shared/l10n/language_change_watch.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <QVariantMap>

namespace zavro {

namespace {
LegalDocumentKind kindOf(LegalDocumentType type)
{
    switch (type) {
    case LegalDocumentType::Imprint: return LegalDocumentKind::ImprintDocument;
    case LegalDocumentType::Privacy: return LegalDocumentKind::PrivacyDocument;
    case LegalDocumentType::Terms: return LegalDocumentKind::TermsDocument;
    case LegalDocumentType::Dpa: return LegalDocumentKind::DpaDocument;
    case LegalDocumentType::Subprocessors: return LegalDocumentKind::SubprocessorsDocument;
    case LegalDocumentType::Withdrawal: return LegalDocumentKind::WithdrawalDocument;
    case LegalDocumentType::Cookies: return LegalDocumentKind::CookiesDocument;
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new type lacks its case.
    return LegalDocumentKind::ImprintDocument;
}
} // namespace

std::string legalDocumentLanguage(const QString &uiLanguage)
{
    // A prefix test: "en", "en_GB" and "en-US" all give "en", while "fr" gives "de".
    return uiLanguage.startsWith(QLatin1String("en")) ? "en" : "de";
}

LegalDocumentsCatalog::LegalDocumentsCatalog(QObject *parent)
    : QObject(parent),
      m_rows(std::make_unique<NamedRowsModel>(QByteArrayList{"slug", "title", "kind"}))
{
    // Connected before the watch is made, so that a language change finds the rows already
    // following the signal.
    connect(this, &LegalDocumentsCatalog::entriesChanged, this,
            [this] { m_rows->setRows(entries()); });
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { Q_EMIT entriesChanged(); });
    m_rows->setRows(entries());
}

LegalDocumentsCatalog::~LegalDocumentsCatalog() = default;

QVariantList LegalDocumentsCatalog::entries() const
{
    // The slug serves as "id" too: it does not depend on the language, so a row can be recognised
    // after its title was translated anew.
    QVariantList out;
    for (const auto type : allLegalDocumentTypes)
        out.append(
            QVariantMap{{QStringLiteral("id"), QString::fromLatin1(legalDocumentSlug(type))},
                        {QStringLiteral("slug"), QString::fromLatin1(legalDocumentSlug(type))},
                        {QStringLiteral("title"), legalDocumentTitle(type)},
                        {QStringLiteral("kind"), static_cast<int>(kindOf(type))}});
    return out;
}

} // namespace zavro

#include "moc_legal_documents_catalog.cpp"
