/*
 * Turns a route location into a loading document container for QML, and lists the legal documents
 * with their titles. A new location is matched to a legal route, its parameter becomes the slug,
 * and `rebuild()` swaps the container for one from `create()`. This needs the locator that
 * `componentComplete()` takes from the App, so a location set earlier is only remembered. The
 * catalogue works apart from this and emits `entriesChanged` on a language change, upon which QML
 * reads `entries()` again.
 */
#include "app/features/legal/legal_page_host.h"

#include "app/app/app.h"
#include "app/features/legal/legal_document_cubit.h"
#include "app/features/legal/legal_documents_api.h"
#include "app/routing/app_route.h"
#include "app/shared/l10n/language_change_watch.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace zavro {

LegalDocumentPageHost::LegalDocumentPageHost(QObject *parent) : QObject(parent) {}

LegalDocumentPageHost::~LegalDocumentPageHost()
{
    if (m_cubit)
        m_cubit->close();
}

void LegalDocumentPageHost::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    m_location = location;
    Q_EMIT locationChanged();
    const auto match = matchRouteLocation(location.toStdString());
    // A location that matches no route, or a route of another kind, leaves the slug and container
    // of the last legal document in place.
    if (!match.ok())
        return;
    const auto *route = std::get_if<LegalDocumentRoute>(&match.value().route);
    if (!route || QString::fromStdString(route->type) == m_slug)
        return;
    m_slug = QString::fromStdString(route->type);
    // Emitted here as well as in `rebuild()`, which returns without a signal before completion
    // although `slug` and `known` have changed.
    Q_EMIT cubitChanged();
    rebuild();
}

bool LegalDocumentPageHost::known() const
{
    return legalDocumentTypeFromSlug(m_slug.toStdString()).has_value();
}

void LegalDocumentPageHost::componentComplete()
{
    m_complete = true;
    // An object made outside QML has no engine; its locator then stays null and `rebuild()` does
    // nothing.
    if (auto *engine = qmlEngine(this))
        if (auto *app = App::of(*engine)) {
            m_locator = &app->locator();
            // Read once: containers built later for other slugs use this same language.
            m_language = app->language();
        }
    rebuild();
}

void LegalDocumentPageHost::rebuild()
{
    if (!m_complete || !m_locator)
        return;
    // The old container outlives the signal, so bindings can move to the new one before the old is
    // closed and destroyed.
    auto old = std::move(m_cubit);
    m_cubit = create(*m_locator, m_slug, m_language);
    Q_EMIT cubitChanged();
    if (old)
        old->close();
}

std::string LegalDocumentPageHost::documentLanguage(const QString &uiLanguage)
{
    return uiLanguage.startsWith(QLatin1String("en")) ? "en" : "de";
}

std::unique_ptr<LegalDocumentCubit> LegalDocumentPageHost::create(ServiceLocator &locator,
                                                                  const QString &slug,
                                                                  const QString &uiLanguage)
{
    const auto type = legalDocumentTypeFromSlug(slug.toStdString());
    if (!type)
        return nullptr;
    // Without a registered configuration, the default base URL of `AppConfig` is used.
    const auto config = locator.getIfRegistered<AppConfig>();
    auto api =
        std::make_shared<LegalDocumentsApi>(config ? config->apiBaseUrl : AppConfig{}.apiBaseUrl);
    auto cubit =
        std::make_unique<LegalDocumentCubit>(*type, documentLanguage(uiLanguage), std::move(api));
    cubit->load();
    return cubit;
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

#include "moc_legal_page_host.cpp"
