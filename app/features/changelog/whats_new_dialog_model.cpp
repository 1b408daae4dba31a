#include "app/features/changelog/whats_new_dialog_model.h"

#include "app/shared/format/inert_markdown.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QPointer>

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
    const bool allowed =
        url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
    const bool opened = allowed && m_openUrl(url);
    const QString error = opened    ? QString()
                          : allowed ? tr("The link could not be opened.")
                                    : tr("This link is not a web address and is not opened.");
    if (error != m_linkError) {
        m_linkError = error;
        Q_EMIT changed();
    }
    return opened;
}

WhatsNewDialogModel::~WhatsNewDialogModel() = default;

QString WhatsNewDialogModel::bodyDe() const
{
    // Markdown passes raw HTML through and loads pictures by their address: the notes keep their
    // Markdown without either.
    return m_entry ? inertMarkdown(QString::fromStdString(m_entry->bodyForLanguage("de")))
                   : QString();
}

QString WhatsNewDialogModel::bodyEn() const
{
    return m_entry ? inertMarkdown(QString::fromStdString(m_entry->bodyForLanguage("en")))
                   : QString();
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
    m_linkError.clear();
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

QCoro::Task<bool> WhatsNewPresenter::present(ChangelogEntry entry, std::string version)
{
    if (!m_show)
        co_return false;
    auto show = m_show;
    auto showing = show(std::move(entry), std::move(version));
    co_return co_await std::move(showing);
}

} // namespace zavro

#include "moc_whats_new_dialog_model.cpp"
