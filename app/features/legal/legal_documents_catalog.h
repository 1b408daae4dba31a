#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

namespace zavro {

class LanguageChangeWatch;
class NamedRowsModel;

/// The language of the documents for the UI language `uiLanguage`: "en" for English, "de" for
/// every other.
std::string legalDocumentLanguage(const QString &uiLanguage);

/// The seven legal documents for the list page, each a row of "slug", "kind" (a
/// LegalDocumentKind) and "title" in the catalogue's language, in the list's order; a language
/// change retitles the rows in place. Main thread only.
class LegalDocumentsCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the legal documents page by the page factory")
    Q_PROPERTY(zavro::NamedRowsModel *entries READ entryRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    explicit LegalDocumentsCatalog(QObject *parent = nullptr);
    ~LegalDocumentsCatalog() override;
    /// One map per document: "id" and "slug" (both the slug), "kind" and "title".
    QVariantList entries() const;
    NamedRowsModel *entryRows() const { return m_rows.get(); }

Q_SIGNALS:
    void entriesChanged();

private:
    std::unique_ptr<NamedRowsModel> m_rows;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro
