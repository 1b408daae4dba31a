#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

namespace zavro {

class LanguageChangeWatch;

/// The language of the documents for the UI language `uiLanguage`: "en" for English, "de" for
/// every other.
std::string legalDocumentLanguage(const QString &uiLanguage);

/// The seven legal documents for the list page, each a map of "slug" and "title" in the
/// catalogue's language, in the list's order. Main thread only.
class LegalDocumentsCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the legal documents page by the page factory")
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
    explicit LegalDocumentsCatalog(QObject *parent = nullptr);
    ~LegalDocumentsCatalog() override;
    QVariantList entries() const;

Q_SIGNALS:
    void entriesChanged();

private:
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro
