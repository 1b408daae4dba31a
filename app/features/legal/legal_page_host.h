#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

Q_MOC_INCLUDE("app/features/legal/legal_document_cubit.h")

namespace zavro {

class LanguageChangeWatch;
class LegalDocumentCubit;
class ServiceLocator;

/// The legal document route's container for QML: the type its location names, and for a known
/// type the document's container, loading from the App's cloud API in the App's language. Main
/// thread only.
class LegalDocumentPageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    /// The route's parameter as written, for the unknown-document page.
    Q_PROPERTY(QString slug READ slug NOTIFY cubitChanged)
    /// The parameter names one of the documents.
    Q_PROPERTY(bool known READ known NOTIFY cubitChanged)
    Q_PROPERTY(zavro::LegalDocumentCubit *cubit READ cubit NOTIFY cubitChanged)
public:
    explicit LegalDocumentPageHost(QObject *parent = nullptr);
    ~LegalDocumentPageHost() override;

    QString location() const { return m_location; }
    void setLocation(const QString &location);
    QString slug() const { return m_slug; }
    bool known() const;
    LegalDocumentCubit *cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// "en" for an English UI, "de" for every other language.
    static std::string documentLanguage(const QString &uiLanguage);
    /// The container of the document `slug` names, loading; null for an unknown slug.
    static std::unique_ptr<LegalDocumentCubit> create(ServiceLocator &locator, const QString &slug,
                                                      const QString &uiLanguage);

Q_SIGNALS:
    void locationChanged();
    void cubitChanged();

private:
    void rebuild();

    QString m_location;
    QString m_slug;
    QString m_language;
    ServiceLocator *m_locator = nullptr;
    bool m_complete = false;
    std::unique_ptr<LegalDocumentCubit> m_cubit;
};

/// The seven legal documents for the list page, each a map of "slug" and "title" in the
/// catalogue's language, in the list's order. Main thread only.
class LegalDocumentsCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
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
