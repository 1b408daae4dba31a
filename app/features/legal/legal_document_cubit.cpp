/*
 * Holds the state of one legal text's page and decides which of its links may leave the app.
 * load() starts a coroutine that resets the state to loading, awaits the API and publishes the
 * document or the error; the getters derive their texts from that state at each read. A generation
 * counter lets the newest load win. A tapped link goes through openableLegalLink(), and only its
 * result reaches the launcher.
 */
#include "app/features/legal/legal_document_cubit.h"

#include "app/features/legal/legal_documents_api.h"
#include "app/shared/format/inert_markdown.h"
#include "app/shared/l10n/language_change_watch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFont>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrlQuery>

#include <chrono>

namespace zavro {

namespace {

// Past these a subject or body is no legal text's own: it is dropped, not cut.
constexpr qsizetype maxMailSubject = 200;
// Both limits count UTF-16 units of the decoded text, before it is percent-encoded again.
constexpr qsizetype maxMailBody = 2000;

/// One plain address, ASCII only: a dot-atom local part and a host name of labels.
const QRegularExpression &mailAddressPattern()
{
    // The host needs at least one dot, so a bare machine name fails. A label before the last has
    // at most 1 + 61 + 1 = 63 characters and neither starts nor ends with a hyphen. Compiled once,
    // at first use.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9_+-]+(?:\.[A-Za-z0-9_+-]+)*@(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)+[A-Za-z]{2,63}$)"));
    return pattern;
}

/// The first value of a header of the mailto query, by its name in any case, as text. Control
/// characters become spaces (a subject keeps no line break); a body keeps its line breaks.
std::optional<QString> mailHeader(const QUrlQuery &query, QLatin1String name, bool lines,
                                  qsizetype maxLength)
{
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString text;
        text.reserve(value.size());
        // One character in gives one character out, so the length stays that of the value. "a\tb"
        // becomes "a b" in a body too, while a line feed survives there and turns into a space in
        // a subject.
        for (const QChar c : value) {
            if (lines && (c == u'\n' || c == u'\r'))
                text += c;
            else if (c.category() == QChar::Other_Control)
                text += u' ';
            else
                text += c;
        }
        // Decides for the first match alone: if it is empty or too long, a second header of the
        // same name is not tried.
        if (text.isEmpty() || text.size() > maxLength)
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

} // namespace

std::optional<QUrl> rebuiltMailtoLink(const QUrl &url)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto"))
        return std::nullopt;
    // Checked in decoded form, so an encoded comma with a second address behind it shows up as a
    // comma and fails the pattern.
    const QString address = url.path(QUrl::FullyDecoded);
    if (address.size() > 254 || !mailAddressPattern().match(address).hasMatch())
        return std::nullopt;
    const QUrlQuery query(url);
    QStringList headers;
    // Encoding the value keeps it a single header: a subject "a&attach=b" becomes "a%26attach%3Db"
    // and cannot start a header of its own.
    if (const auto subject = mailHeader(query, QLatin1String("subject"), false, maxMailSubject))
        headers << QStringLiteral("subject=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(*subject));
    if (const auto body = mailHeader(query, QLatin1String("body"), true, maxMailBody))
        headers << QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(*body));
    // Starts from an empty URL, so a part of the link not set here cannot slip through.
    QUrl rebuilt;
    rebuilt.setScheme(QStringLiteral("mailto"));
    rebuilt.setPath(address);
    if (!headers.isEmpty())
        rebuilt.setQuery(headers.join(QLatin1Char('&')));
    return rebuilt;
}

std::optional<QUrl> openableLegalLink(const QUrl &url)
{
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    // Schemes other than mailto, plain http among them, come here too and are turned down by the
    // scheme check.
    return rebuiltMailtoLink(url);
}

LegalDocumentCubit::LegalDocumentCubit(LegalDocumentType type, std::string language,
                                       std::shared_ptr<LegalDocumentsApi> api, Launcher launcher,
                                       QObject *parent)
    : Cubit(LegalDocumentState{}, parent), m_type(type), m_language(std::move(language)),
      m_api(std::move(api)), m_launcher(std::move(launcher))
{
    if (!m_launcher)
        m_launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // A language change just announces the state again, so title and date line are translated
    // anew. The document is not fetched again and `m_language` stays the same.
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { Q_EMIT stateChanged(); });
}

// Defined here because the header only declares LanguageChangeWatch, and its unique_ptr needs the
// complete type to delete it.
LegalDocumentCubit::~LegalDocumentCubit() = default;

LegalDocumentCubit::Status LegalDocumentCubit::status() const
{
    switch (state().status) {
    case LegalDocumentState::Status::loading: return Status::Loading;
    case LegalDocumentState::Status::loaded: return Status::Loaded;
    case LegalDocumentState::Status::error: return Status::Error;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a missing case.
    return Status::Loading;
}

QString LegalDocumentCubit::effectiveText() const
{
    const auto &document = state().document;
    if (!document || !document->effectiveFrom)
        return {};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        document->effectiveFrom->time_since_epoch())
                        .count();
    // The day is that of the machine's time zone: 22:30 UTC on 31 May is 1 June at UTC+2.
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    // Any code but exactly "en" takes the German form: "June 1, 2024" against "1. Juni 2024".
    const bool english = m_language == "en";
    // Day, full month name and year, as the UI language writes them.
    const QString date =
        english ? QLocale(QLocale::English).toString(day, QStringLiteral("MMMM d, yyyy"))
                : QLocale(QLocale::German).toString(day, QStringLiteral("d. MMMM yyyy"));
    return tr("As of: %1").arg(date);
}

// The source as delivered, pictures and raw HTML included; bodyHtml() is the filtered form.
QString LegalDocumentCubit::markdown() const
{
    const auto &document = state().document;
    return document ? QString::fromStdString(document->markdown) : QString();
}

QString LegalDocumentCubit::bodyHtml(const QColor &linkColor) const
{
    const auto &document = state().document;
    if (!document)
        return {};
    QTextDocument text;
    // The page's body size; headings scale from it.
    QFont font;
    font.setPixelSize(15);
    text.setDefaultFont(font);
    // The server's pictures stay links: the page loads nothing from the addresses they name.
    text.setMarkdown(markdownWithoutPictures(QString::fromStdString(document->markdown)),
                     QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                     QTextDocument::MarkdownNoHTML));
    // Rich text in a Text item keeps the document's own link colour; the theme's goes in here.
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of text with one format, so a link with a bold word in it spans
        // several, and each gets the colour.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(&text);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // Carries nothing but the colour: merging leaves the link's address, weight and other
            // properties in place.
            QTextCharFormat format;
            format.setForeground(linkColor);
            cursor.mergeCharFormat(format);
        }
    }
    return text.toHtml();
}

void LegalDocumentCubit::load()
{
    tasks().start(fetch());
}

QCoro::Task<> LegalDocumentCubit::fetch()
{
    // The object can be deleted while the coroutine waits. After the wait `self` has to be tested
    // first, since isClosed() and `m_generation` are read through the object.
    QPointer self(this);
    // Two quick loads get 1 and 2; the answer to the first then finds 2 and is dropped, even if it
    // arrives last.
    const int generation = ++m_generation;
    setState(LegalDocumentState{});
    // A copy in the coroutine's frame keeps the API alive through the wait, whatever happens to
    // the cubit.
    auto api = m_api;
    auto fetching = api->fetchActive(m_language, m_type);
    auto document = co_await std::move(fetching);
    // A later load replaces this one; a closed page drops it.
    if (!self || isClosed() || generation != m_generation)
        co_return;
    if (document)
        setState(LegalDocumentState{LegalDocumentState::Status::loaded, document.value()});
    else
        setState(LegalDocumentState{LegalDocumentState::Status::error, std::nullopt});
}

void LegalDocumentCubit::openLink(const QString &link)
{
    // Strict parsing makes a malformed link invalid instead of repairing it, so what is checked is
    // what was written.
    const QUrl url(link, QUrl::StrictMode);
    const auto openable = openableLegalLink(url);
    if (!openable) {
        // Logs at most 16 characters of the scheme and nothing else of the link, which is server
        // text.
        logger().info("a link of the legal text was not opened (scheme \"" +
                      url.scheme().left(16).toStdString() + "\")");
        return;
    }
    if (!m_launcher(*openable))
        logger().info("a link of the legal text could not be opened");
}

} // namespace zavro

#include "moc_legal_document_cubit.cpp"
