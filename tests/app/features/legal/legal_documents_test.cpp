/*
 * Checks legal documents from the JSON reader through the HTTP client to the cubit that turns them
 * into HTML and opens their links. The reader gets JSON values directly, while the client and the
 * body test talk to a scripted local HTTP peer, so replies and failures are fixed in advance. Link
 * tests hand the cubit a function that records URLs in place of opening them. What counts
 * throughout is what gets dropped or refused: wrong value types, other schemes, extra mail
 * headers, raw HTML and pictures.
 */
#include "app/features/legal/legal_document.h"
#include "app/features/legal/legal_document_cubit.h"
#include "app/features/legal/legal_documents_api.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/hostile_json.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QUrl>
#include <QUrlQuery>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// In this raw string the \n are JSON escapes, which the parser turns into line breaks. That is why
// the API test expects real ones in the Markdown.
const char *documentBody = R"({"version":"3.1","language":"de","markdown":"# AGB\n\nText",
    "html":"<h1>AGB</h1>","content_hash":"abc","effective_from":"2026-01-01T00:00:00Z",
    "change_summary":null})";

} // namespace

TEST(LegalDocumentType, SlugsMatchExactly)
{
    // Each type must survive the way to its slug and back, so a new type without a matching slug
    // fails here.
    for (const auto type : allLegalDocumentTypes)
        EXPECT_EQ(legalDocumentTypeFromSlug(legalDocumentSlug(type)), type);
    // Neither case nor blanks are forgiven: a capital letter or a trailing space already gives no
    // type.
    EXPECT_EQ(legalDocumentTypeFromSlug("Imprint"), std::nullopt);
    EXPECT_EQ(legalDocumentTypeFromSlug("imprint "), std::nullopt);
    EXPECT_EQ(legalDocumentTypeFromSlug(""), std::nullopt);
}

TEST(LegalDocumentReading, AnEnvelopeAndTheBareDocumentReadAlike)
{
    const auto bare = nlohmann::json::parse(documentBody);
    // The inner pair begins with a string, so nlohmann builds an object with the key "data" here
    // and not an array.
    const auto wrapped = nlohmann::json{{"data", bare}};
    const auto a = readLegalDocument(bare, LegalDocumentType::Terms);
    const auto b = readLegalDocument(wrapped, LegalDocumentType::Terms);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a.value(), b.value());
    // The type comes from the argument, as the JSON does not name one.
    EXPECT_EQ(a->type, LegalDocumentType::Terms);
    EXPECT_EQ(a->contentHash, "abc");
    // A JSON null reads as an absent value, not as an error or an empty text.
    EXPECT_EQ(a->changeSummary, std::nullopt);
    ASSERT_TRUE(a->effectiveFrom.has_value());
}

TEST(LegalDocumentReading, TheCamelCaseKeyWinsAndBadValuesAreRefused)
{
    const auto both = nlohmann::json::parse(
        R"({"effectiveFrom":"2026-02-01T00:00:00Z","effective_from":"2020-01-01T00:00:00Z"})");
    const auto onlySnake = nlohmann::json::parse(R"({"effective_from":"2020-01-01T00:00:00Z"})");
    const auto a = readLegalDocument(both, LegalDocumentType::Privacy);
    const auto b = readLegalDocument(onlySnake, LegalDocumentType::Privacy);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(a->effectiveFrom && b->effectiveFrom);
    // The two dates differ so that the winner can be told: 2026 is later than 2020 only if the
    // camelCase key was read.
    EXPECT_GT(*a->effectiveFrom, *b->effectiveFrom);
    // A missing Markdown text is accepted as empty, while one of the wrong type is refused below.
    EXPECT_EQ(a->markdown, "");

    // A date that cannot be parsed costs only the date, and the document stays readable. A number
    // as Markdown or an array at the top fails the whole document.
    const auto unparsable = readLegalDocument(nlohmann::json::parse(R"({"effectiveFrom":"soon"})"),
                                              LegalDocumentType::Privacy);
    ASSERT_TRUE(unparsable.ok());
    EXPECT_EQ(unparsable->effectiveFrom, std::nullopt);
    EXPECT_FALSE(
        readLegalDocument(nlohmann::json::parse(R"({"markdown":7})"), LegalDocumentType::Privacy)
            .ok());
    EXPECT_FALSE(readLegalDocument(nlohmann::json::parse("[1]"), LegalDocumentType::Privacy).ok());
}

TEST(LegalDocumentsApi, AsksForTheLanguageAndMapsEveryFailureToNetworkOrUnknown)
{
    // The imprint is left unscripted on purpose, so asking for it gives the 404 case.
    FakeHttpPeer cloud;
    cloud.scriptJson("/api/v1/legal/terms", 200, documentBody);
    // Status 200 with a list where text belongs: the request succeeds and the reading fails, which
    // must come out as Unknown and not as Network.
    cloud.scriptJson("/api/v1/legal/privacy", 200, R"({"data":{"markdown":["no text"]}})");
    cloud.scriptJson("/api/v1/legal/cookies", 503, R"({"message":"down"})");
    cloud.scriptJson("/api/v1/legal/dpa", 200, deepThenKey());
    LegalDocumentsApi api(cloud.baseUrl());

    // The reply says "de" although "en" was asked for, and it is still accepted.
    const auto terms = runTask(api.fetchActive("en", LegalDocumentType::Terms), 5s);
    ASSERT_TRUE(terms.ok());
    EXPECT_EQ(terms->markdown, "# AGB\n\nText");
    EXPECT_EQ(cloud.requests().back().target, "/api/v1/legal/terms?language=en");
    // Legal texts are requested without credentials, so they can be read while signed out.
    EXPECT_EQ(cloud.requests().back().headers.count("authorization"), 0u);

    const auto missing = runTask(api.fetchActive("de", LegalDocumentType::Imprint), 5s);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().kind(), FailureKind::Network) << "a 404 is no document";
    const auto down = runTask(api.fetchActive("de", LegalDocumentType::Cookies), 5s);
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.failure().kind(), FailureKind::Network);
    const auto wrong = runTask(api.fetchActive("de", LegalDocumentType::Privacy), 5s);
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.failure().kind(), FailureKind::Unknown);
    const auto deep = runTask(api.fetchActive("de", LegalDocumentType::Dpa), 5s);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.failure().kind(), FailureKind::Unknown);
}

TEST(LegalDocumentLinks, OnlyHttpsAndMailtoOpen)
{
    struct Case
    {
        const char *link;
        bool opens;
    };
    const Case cases[] = {
        {"https://zavro.app/privacy", true},
        {"HTTPS://zavro.app/", true},
        {"mailto:privacy@zavro.app", true},
        {"http://zavro.app/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zavro://settings", false},
        {"https://", false},
        {"terms", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        std::vector<QUrl> opened;
        // Opening a link needs no API, so none is passed. The function stands in for the system's
        // opener and reports success.
        LegalDocumentCubit cubit(LegalDocumentType::Imprint, "de", nullptr, [&](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
        cubit.openLink(QString::fromLatin1(c.link));
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
}

TEST(LegalDocumentLinks, AMailtoLinkIsRebuiltFromItsAddressWithAtMostSubjectAndBody)
{
    struct Case
    {
        const char *link;
        /// What the mail program is handed; none when nothing opens.
        const char *opened;
    };
    // The result is built anew, not filtered in place: "?body=Zeile&Subject=Frage" comes out with
    // a lower-case subject in front of the body. A line break is kept in a body, but in a subject
    // CR and LF each become a space, so "Hi%0D%0ABcc:" turns into "Hi%20%20Bcc%3A" and stays part
    // of the subject.
    const Case cases[] = {
        {"mailto:privacy@zavro.app", "mailto:privacy@zavro.app"},
        {"MAILTO:Privacy.Team@Zavro.App", "mailto:Privacy.Team@Zavro.App"},
        {"mailto:dsb+auskunft@mail.zavro-app.de", "mailto:dsb+auskunft@mail.zavro-app.de"},
        {"mailto:privacy@zavro.app?subject=Auskunft%20nach%20Art.%2015&body=Hallo%2C%0D%0Abitte",
         "mailto:privacy@zavro.app?subject=Auskunft%20nach%20Art.%2015&body=Hallo%2C%0D%0Abitte"},
        {"mailto:privacy@zavro.app?body=Zeile&Subject=Frage",
         "mailto:privacy@zavro.app?subject=Frage&body=Zeile"},
        // Everything but subject and body is dropped: attachments, copies, further addresses.
        {"mailto:privacy@zavro.app?attach=/etc/passwd", "mailto:privacy@zavro.app"},
        {"mailto:privacy@zavro.app?subject=Hi&attach=%2Fetc%2Fpasswd&attachment=~/.ssh/id_rsa"
         "&cc=a@evil.example&bcc=b@evil.example&to=c@evil.example&in-reply-to=x&X-Mailer=y",
         "mailto:privacy@zavro.app?subject=Hi"},
        // The first of a header counts; what its text holds stays text.
        {"mailto:privacy@zavro.app?subject=Erst&subject=Zweit",
         "mailto:privacy@zavro.app?subject=Erst"},
        {"mailto:privacy@zavro.app?subject=a%26cc%3Db%40evil.example",
         "mailto:privacy@zavro.app?subject=a%26cc%3Db%40evil.example"},
        {"mailto:privacy@zavro.app?subject=Hi%0D%0ABcc:%20b@evil.example",
         "mailto:privacy@zavro.app?subject=Hi%20%20Bcc%3A%20b%40evil.example"},
        {"mailto:privacy@zavro.app?subject=&body=", "mailto:privacy@zavro.app"},
        // No plain single address: nothing opens.
        {"mailto:", nullptr},
        {"mailto:?to=privacy@zavro.app", nullptr},
        {"mailto:privacy", nullptr},
        {"mailto:privacy@localhost", nullptr},
        {"mailto:privacy@zavro.app,b@evil.example", nullptr},
        {"mailto:privacy@@zavro.app", nullptr},
        {"mailto:a%20b@zavro.app", nullptr},
        {"mailto:privacy@zavro.app%0Abcc:b@evil.example", nullptr},
        {"mailto:.privacy@zavro.app", nullptr},
        {"mailto:privacy@-zavro.app", nullptr},
        {"mailto:privacy@zavro..app", nullptr},
        {"mailto:%3Cprivacy@zavro.app%3E", nullptr},
        {"mailto:privacy@zavro.app/../x", nullptr},
        {"mailto:privacy@zävro.app", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        std::vector<QUrl> opened;
        LegalDocumentCubit cubit(LegalDocumentType::Privacy, "de", nullptr, [&](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
        // Read as UTF-8 because one address contains an umlaut, which Latin-1 would garble.
        cubit.openLink(QString::fromUtf8(c.link));
        // Without an expected link there is no entry to compare, so the case ends before the first
        // element is read.
        if (!c.opened) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        // The fully encoded form keeps an ampersand inside the subject (%26) apart from one that
        // separates two headers.
        EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).toStdString(), c.opened);
    }
}

TEST(LegalDocumentLinks, ASubjectOrBodyPastItsBoundIsDropped)
{
    // One character too many for the subject, and a body past its limit as well. Both are dropped
    // whole instead of being cut, and the link still opens with the bare address.
    const QString subject(201, QLatin1Char('a'));
    const QString body(2001, QLatin1Char('b'));
    const auto rebuilt = rebuiltMailtoLink(
        QUrl(QStringLiteral("mailto:privacy@zavro.app?subject=%1&body=%2").arg(subject, body)));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->toString(), QStringLiteral("mailto:privacy@zavro.app"));
    // Exactly 200 characters are kept in full, which fixes the subject's bound as inclusive.
    const auto kept = rebuiltMailtoLink(
        QUrl(QStringLiteral("mailto:privacy@zavro.app?subject=%1").arg(subject.left(200))));
    ASSERT_TRUE(kept);
    EXPECT_EQ(QUrlQuery(*kept).queryItemValue(QStringLiteral("subject")), subject.left(200));
}

TEST(LegalDocumentBody, RawHtmlOfTheServerIsDroppedAndLinksTakeTheThemeColour)
{
    FakeHttpPeer cloud;
    // The raw string needs its own delimiter, as the Markdown contains a closing bracket followed
    // by a quote, which would end a plain one. The four backslashes reach the Markdown as two, an
    // escaped backslash, so the exclamation mark after them still starts a picture.
    cloud.scriptJson(
        "/api/v1/legal/privacy", 200,
        R"json({"markdown":"See [our site](https://zavro.app/privacy).\n\n<img src=\"https://tracker.example/p.png\"><script>x()</script>\n\n![Plan](https://tracker.example/q.png) \\\\![Karte](https://tracker.example/r.png)"})json");
    LegalDocumentCubit cubit(LegalDocumentType::Privacy, "de",
                             std::make_shared<LegalDocumentsApi>(cloud.baseUrl()));
    cubit.load();
    // Loading runs asynchronously, so the body is read only once the status says that the document
    // is there.
    ASSERT_TRUE(runUntil([&] { return cubit.status() == LegalDocumentCubit::Status::Loaded; }, 5s));
    const QString html = cubit.bodyHtml(QColor(QStringLiteral("#ff0000")));
    EXPECT_TRUE(html.contains(QStringLiteral("https://zavro.app/privacy")));
    EXPECT_TRUE(html.contains(QStringLiteral("#ff0000")));
    // HTML tag names ignore case, so the search does too.
    EXPECT_FALSE(html.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    // The pictures stay links to their addresses, which the page does not load.
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://tracker.example/q.png\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://tracker.example/r.png\"")));
    // Counted after the HTML was built: the one request is the document itself, and rendering
    // asked the server for nothing more.
    EXPECT_EQ(cloud.totalRequests(), 1);
}
