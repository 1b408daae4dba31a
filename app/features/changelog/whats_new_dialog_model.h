#pragma once

#include "domain/features/changelog/changelog_entry.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

/// The release notes dialog as the root view shows it: the App builds one for each showing and
/// waits until it is closed. Without a view attached nothing can be shown. Main thread only.
class WhatsNewDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the App's dialog slot for each showing of the notes")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString bodyDe READ bodyDe NOTIFY changed)
    Q_PROPERTY(QString bodyEn READ bodyEn NOTIFY changed)
    /// Why the last tapped link did not open; empty while nothing failed.
    Q_PROPERTY(QString linkError READ linkError NOTIFY changed)
public:
    /// Opens an address in the system's handler; false when it could not.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    explicit WhatsNewDialogModel(UrlOpener openUrl = {}, QObject *parent = nullptr);
    ~WhatsNewDialogModel() override;

    bool shown() const { return m_shown; }
    QString version() const { return m_version; }
    /// The notes as Markdown without raw HTML and without pictures: the cloud's text may carry
    /// neither markup nor a request to another server.
    QString bodyDe() const;
    QString bodyEn() const;
    QString linkError() const { return m_linkError; }

    /// A view that can show the dialog comes or goes.
    void attachView(bool attached);
    bool hasView() const { return m_views > 0; }
    /// Opens the dialog and ends when it is closed: true; false at once without a view, or
    /// when the view went before the dialog was closed.
    QCoro::Task<bool> present(ChangelogEntry entry, std::string version);
    /// The dialog was closed, in any way.
    Q_INVOKABLE void close();
    /// A link tapped in the notes: opened only when it is an https address with a host; any
    /// other target is refused. False when nothing was opened; the user is told why.
    Q_INVOKABLE bool openLink(const QString &link);

Q_SIGNALS:
    void changed();
    void closed(bool shown);

private:
    UrlOpener m_openUrl;
    int m_views = 0;
    bool m_shown = false;
    QString m_version;
    QString m_linkError;
    std::optional<ChangelogEntry> m_entry;
};

/// The release notes' way to the screen: the App attaches what shows a dialog over its root
/// view while it runs; without it nothing can be shown. Main thread only; in the service locator.
class WhatsNewPresenter
{
public:
    /// Shows the notes and ends when the dialog is closed: true, or false when it could not
    /// be shown or its view went first.
    using Show = std::function<QCoro::Task<bool>(ChangelogEntry entry, std::string version)>;

    void attach(Show show) { m_show = std::move(show); }
    void detach() { m_show = {}; }
    QCoro::Task<bool> present(ChangelogEntry entry, std::string version);

private:
    Show m_show;
};

} // namespace zavro
