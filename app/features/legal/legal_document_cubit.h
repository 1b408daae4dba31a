#pragma once

#include "app/features/legal/legal_document.h"
#include "core/state/cubit.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class LanguageChangeWatch;
class LegalDocumentsApi;

struct LegalDocumentState
{
    enum class Status { loading, loaded, error };
    Status status = Status::loading;
    /// Set while loaded.
    std::optional<LegalDocument> document;

    bool operator==(const LegalDocumentState &) const = default;
};

/// One legal text for its page: fetched on `load()`, never cached, every failure one error
/// state with a retry. Main thread only; owned with its page by the page slot.
class LegalDocumentCubit : public Cubit<LegalDocumentState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the legal document page by the page factory")
    Q_PROPERTY(zavro::LegalDocumentCubit::Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    /// "As of: <date>" when the version names the day it took effect, else empty.
    Q_PROPERTY(QString effectiveText READ effectiveText NOTIFY stateChanged)
    Q_PROPERTY(QString markdown READ markdown NOTIFY stateChanged)
public:
    enum class Status { Loading, Loaded, Error };
    Q_ENUM(Status)

    /// Opens an address in the system's handler.
    using Launcher = std::function<bool(const QUrl &)>;

    /// `language` is "de" or "en"; the launcher defaults to the desktop's.
    LegalDocumentCubit(LegalDocumentType type, std::string language,
                       std::shared_ptr<LegalDocumentsApi> api, Launcher launcher = {},
                       QObject *parent = nullptr);
    ~LegalDocumentCubit() override;

    LegalDocumentType type() const { return m_type; }
    Status status() const;
    QString title() const { return legalDocumentTitle(m_type); }
    QString effectiveText() const;
    QString markdown() const;

    /// The loaded text as rich text for the page: the Markdown read without its raw HTML (the
    /// server's text starts no image loads and no markup of its own), links in `linkColor`.
    Q_INVOKABLE QString bodyHtml(const QColor &linkColor) const;
    /// Fetches the document again, showing the spinner meanwhile.
    Q_INVOKABLE void load();
    /// A link tapped in the text. Only https and mailto addresses are opened (a mailto link
    /// rebuilt from its address, subject and body): the text comes from the server, and any
    /// other scheme (file, a custom handler) or mail header (an attachment) would let it start
    /// programs or send files of this machine.
    Q_INVOKABLE void openLink(const QString &link);

private:
    QCoro::Task<> fetch();

    LegalDocumentType m_type;
    std::string m_language;
    std::shared_ptr<LegalDocumentsApi> m_api;
    Launcher m_launcher;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
    int m_generation = 0;
};

/// What a link in server text opens: an https address with a host as it stands, a mailto link
/// as `rebuiltMailtoLink` makes it, nothing for anything else.
std::optional<QUrl> openableLegalLink(const QUrl &url);

/// A mailto link made anew from its one plain address and, as text, at most its subject and its
/// body. Every other header of the link (an attachment, copies, a second address) is dropped, so
/// the mail program gets one recipient and some text, never a file of this machine. None for a
/// link that is not mailto or whose address is not one plain address.
std::optional<QUrl> rebuiltMailtoLink(const QUrl &url);

} // namespace zavro
