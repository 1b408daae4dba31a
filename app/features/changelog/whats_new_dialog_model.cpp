#include "app/features/changelog/whats_new_dialog_model.h"

#include "app/app/app.h"
#include "core/locator/service_locator.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QQmlEngine>

namespace zavro {

WhatsNewDialogModel::WhatsNewDialogModel(UrlOpener openUrl, QObject *parent)
    : QObject(parent), m_openUrl(openUrl ? std::move(openUrl) : [](const QUrl &url) {
          return QDesktopServices::openUrl(url);
      })
{}

bool WhatsNewDialogModel::openLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    // Notes come from the cloud: only plain web addresses leave the App, never a file, a
    // custom scheme or an address without a host.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    return m_openUrl(url);
}

WhatsNewDialogModel::~WhatsNewDialogModel() = default;

QString WhatsNewDialogModel::bodyDe() const
{
    return m_entry ? QString::fromStdString(m_entry->bodyForLanguage("de")) : QString();
}

QString WhatsNewDialogModel::bodyEn() const
{
    return m_entry ? QString::fromStdString(m_entry->bodyForLanguage("en")) : QString();
}

void WhatsNewDialogModel::attachView(bool attached)
{
    m_views = std::max(0, m_views + (attached ? 1 : -1));
    // A dialog whose last view went counts as not shown.
    if (m_views == 0 && m_shown) {
        m_shown = false;
        Q_EMIT changed();
        Q_EMIT closed(false);
    }
}

QCoro::Task<bool> WhatsNewDialogModel::present(ChangelogEntry entry, std::string version)
{
    if (!hasView() || m_shown)
        co_return false;
    QPointer self(this);
    m_entry = std::move(entry);
    m_version = QString::fromStdString(version);
    m_shown = true;
    Q_EMIT changed();
    const bool shown = co_await qCoro(this, &WhatsNewDialogModel::closed);
    if (!self)
        co_return false;
    co_return shown;
}

void WhatsNewDialogModel::close()
{
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT changed();
    Q_EMIT closed(true);
}

WhatsNewDialogHost::WhatsNewDialogHost(QObject *parent) : QObject(parent) {}

WhatsNewDialogHost::~WhatsNewDialogHost()
{
    if (m_model)
        m_model->attachView(false);
}

void WhatsNewDialogHost::componentComplete()
{
    auto *engine = qmlEngine(this);
    auto *app = engine ? App::of(*engine) : nullptr;
    if (!app)
        return;
    try {
        m_model = app->locator().getIfRegistered<WhatsNewDialogModel>();
    } catch (const ServiceLocatorError &) {
        m_model = nullptr;
    }
    if (!m_model)
        return;
    m_model->attachView(true);
    Q_EMIT modelChanged();
}

} // namespace zavro

#include "moc_whats_new_dialog_model.cpp"
