/*
 * Renders the legal pages and the log page in test windows and checks what they show, what they
 * request and where a click leads. The show helpers close the previous window, set the UI language
 * and build the next window from a snippet of QML text, and items are then looked up by key in the
 * current m_window. A document travels from the fake HTTP peer through LegalDocumentsApi and the
 * cubit to the page, while links that the cubit passes on end in m_opened. Replies have to be
 * scripted before showDocument, which starts the load itself and waits for its end.
 */
#include "app/features/legal/legal_document_cubit.h"
#include "app/features/legal/legal_documents_api.h"
#include "app/features/legal/legal_documents_catalog.h"
#include "app/features/legal/log_info_model.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/page_factory.h"
#include "app/shared/l10n/app_translator.h"
#include "core/locator/service_locator.h"
#include "core/log/log_hub.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/markup_probe.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The document is German whatever language is asked for, so the English runs show that the date
// line follows the UI language and not the reply. 10:00 UTC on 1 March is still 1 March at offsets
// from -10:00 to just below +14:00, which keeps the expected date stable across those time zones.
const char *termsBody =
    R"({"data":{"version":"3","language":"de","effectiveFrom":"2026-03-01T10:00:00Z",
    "markdown":"## 1. Geltungsbereich\n\nDiese AGB gelten für alle Verträge über die Nutzung von Zavro. Fragen an [support@zavro.app](mailto:support@zavro.app) oder auf [zavro.app](https://zavro.app/agb).\n\n## 2. Leistungen\n\n- Aufnahme von Spielen und Trainings\n- Analyse und Teilen von Szenen\n- Speicherung in der Cloud\n\n**Stand der Leistungsbeschreibung** ist die jeweils gültige Produktseite.",
    "html":"","contentHash":"h1"}})";

/// The legal pages offscreen: the list over a real router, a document over a real container
/// that fetches from a fake cloud.
class LegalPagesViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    void SetUp() override
    {
        // The software renderer needs no GPU, and Qt reads this choice when windows are created,
        // so it has to come before the show helpers run.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    // The window goes first because its QML holds a plain pointer to the cubit. Tests that never
    // call showDocument leave m_cubit null, hence the check.
    void TearDown() override
    {
        closeTestWindow(m_window);
        if (m_cubit)
            m_cubit->close();
    }
    // Reads m_window at the time of the call, so the inherited steps act on the newest window
    // after a helper has replaced it.
    QQuickWindow *window() const override { return m_window.get(); }

    // A failed ASSERT in this helper ends only the helper, not the test that called it, so callers
    // still check for the items they need.
    void showList(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The router property comes from the declaration argument and the catalog property is
        // declared in the body text. Both are filled by name from the map and reach the page
        // through the id host, so the three spellings of a name must agree.
        m_window = createTestWindow(m_engine,
                                    {"legal_list_view_test", 720, 560, "AppRouterController router",
                                     " property LegalDocumentsCatalog catalog\n"
                                     " LegalDocumentsPage { anchors.fill: parent; "
                                     " router: host.router; catalog: host.catalog }"},
                                    {{"router", QVariant::fromValue(&m_router)},
                                     {"catalog", QVariant::fromValue(&m_catalog)},
                                     {"dark", dark}});
        ASSERT_TRUE(m_window);
    }
    // Leaves the page in its final state, loaded or failed, and does not say which. The callers
    // find out by looking for the text or the retry button.
    void showDocument(const char *language, bool dark, LegalDocumentType type)
    {
        closeTestWindow(m_window);
        // The old cubit is closed while it still exists, after its window and before the
        // assignment below destroys it.
        if (m_cubit)
            m_cubit->close();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The language goes to the cubit as well as to the translator: the first ends up in the
        // request, the second decides the texts around the document.
        m_cubit = std::make_unique<LegalDocumentCubit>(
            type, language, std::make_shared<LegalDocumentsApi>(m_cloud.baseUrl()),
            [this](const QUrl &url) {
                // Records the link instead of handing it to the desktop; returning true reports it
                // as opened.
                m_opened.push_back(url);
                return true;
            });
        m_cubit->load();
        m_window =
            createTestWindow(m_engine,
                             {"legal_document_view_test", 720, 560, "LegalDocumentCubit cubit",
                              " LegalDocumentPage { anchors.fill: parent; cubit: host.cubit }"},
                             {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Any status other than Loading ends the wait, so a failed fetch does not use up the five
        // seconds.
        ASSERT_TRUE(
            runUntil([&] { return m_cubit->status() != LegalDocumentCubit::Status::Loading; }, 5s));
        // The status changes before the scene is drawn again, so the event loop gets a moment to
        // build the items that tests look up.
        QTest::qWait(100);
    }
    /// The page the App's factory builds for `route`, which needs no service of the App.
    void showRoute(const AppRoute &route)
    {
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        // An empty locator makes the build depend on the route and the router alone.
        ServiceLocator none;
        const auto page = PageFactory({none, &m_router}).build(route, routeLocation(route));
        ASSERT_EQ(page.type, QStringLiteral("LegalUnknownDocumentPage"));
        EXPECT_FALSE(page.containers);
        const auto slug = page.properties.value(QStringLiteral("slug")).toString();
        // The slug is pasted into QML source as a string literal, so a route used here must not
        // contain quotes, backslashes or line breaks.
        m_window = createTestWindow(
            m_engine,
            {"legal_route_view_test", 720, 400, "AppRouterController router",
             " LegalUnknownDocumentPage { anchors.fill: parent; "
             " router: host.router; slug: \"" +
                 slug.toUtf8() + "\" }"},
            {{"router", page.properties.value(QStringLiteral("router"))}, {"dark", false}});
        ASSERT_TRUE(m_window);
    }
    // Gives an empty string both for a missing item and for one without text, so a test that needs
    // the difference asks shows() first.
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QString();
    }

    // Members are destroyed in reverse order: the window goes before the cubit, the router and the
    // catalog its QML refers to, and the engine goes last. Keep this order when adding members.
    QQmlEngine m_engine;
    FakeHttpPeer m_cloud;
    AppRouterController m_router;
    LegalDocumentsCatalog m_catalog;
    std::unique_ptr<LegalDocumentCubit> m_cubit;
    // Collects over the whole test and is not cleared by showDocument, so a link opened merely by
    // displaying a page would be counted too.
    std::vector<QUrl> m_opened;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(LegalPagesViewTest, TheListShowsTheSevenDocumentsAndARowOpensItsDocument)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            showList(language, dark);
            // EXPECT rather than ASSERT lets one run name all missing rows, not just the first.
            for (const char *slug :
                 {"imprint", "privacy", "terms", "dpa", "subprocessors", "withdrawal", "cookies"})
                EXPECT_TRUE(shows(QStringLiteral("legal.documents.entry.") + slug)) << slug;
            screenshot(QStringLiteral("legal_documents_%1_%2")
                           .arg(QString::fromLatin1(language), dark ? "dark" : "light"));
        }
    }
    // The loop ended with the dark English list, so a fresh window gives the click a known start.
    showList("de", false);
    click(QStringLiteral("legal.documents.entry.terms"));
    EXPECT_EQ(m_router.location(), QStringLiteral("/settings/legal/terms"));
}

TEST_F(LegalPagesViewTest, ADocumentShowsItsDateAndTextAndOpensOnlySafeLinks)
{
    // Scripted once for the four loads below, two languages times two themes.
    m_cloud.scriptJson("/api/v1/legal/terms", 200, termsBody);
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            showDocument(language, dark, LegalDocumentType::Terms);
            ASSERT_TRUE(shows(QStringLiteral("legal.document.markdown")));
            // Checks the newest request, as earlier rounds leave theirs in the list: the round for
            // "en" must end in "?language=en".
            EXPECT_EQ(m_cloud.requests().back().target,
                      std::string("/api/v1/legal/terms?language=") + language);
            EXPECT_EQ(textOf(QStringLiteral("legal.document.effective_from")),
                      std::string(language) == "de" ? QStringLiteral("Stand: 1. März 2026")
                                                    : QStringLiteral("As of: March 1, 2026"));
            screenshot(QStringLiteral("legal_document_%1_%2")
                           .arg(QString::fromLatin1(language), dark ? "dark" : "light"));
        }
    }
    // The file link is tried first. Had it reached the opener, m_opened would hold two entries
    // with "file" in front; exactly one entry with the scheme mailto proves that it was dropped.
    m_cubit->openLink(QStringLiteral("file:///etc/passwd"));
    m_cubit->openLink(QStringLiteral("mailto:support@zavro.app"));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].scheme(), QStringLiteral("mailto"));
}

TEST_F(LegalPagesViewTest, PicturesOfADocumentStayLinksAndNothingIsFetchedFromTheirAddresses)
{
    // Before any sign-in: the cloud's text names pictures as Markdown, as raw HTML and escaped.
    MarkupProbe probe;
    // Four backslashes in the C++ literal are two in the Markdown. Those two form one escaped
    // backslash, so the "!" behind them is not escaped and still starts a picture. A filter that
    // merely looks for a backslash before "!" would miss this one.
    const auto markdown = QStringLiteral("## Datenschutz\n\n![Plan](%1) und \\\\![Karte](%1)\n\n"
                                         "%2 [Kontakt](mailto:privacy@zavro.app)")
                              .arg(probe.address(), probe.picture());
    // This body has no "data" wrapper, unlike termsBody, and just the one field. Building it
    // through the JSON library escapes the quotes and line breaks of the text.
    m_cloud.scriptJson("/api/v1/legal/privacy", 200,
                       nlohmann::ordered_json{{"markdown", markdown.toStdString()}}.dump());
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showDocument(language, false, LegalDocumentType::Privacy);
        ASSERT_TRUE(shows(QStringLiteral("legal.document.markdown")));
        const QString html = textOf(QStringLiteral("legal.document.markdown"));
        // HTML tag names ignore case, so "<IMG" has to be caught as well.
        EXPECT_FALSE(html.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
        EXPECT_TRUE(html.contains(QStringLiteral("Plan")));
        // A fetch would start only after the page is built, so the count below means something
        // only once a request has had time to arrive.
        QTest::qWait(300);
        screenshot(QStringLiteral("legal_document_pictures_%1").arg(QString::fromLatin1(language)));
    }
    EXPECT_EQ(probe.fetches(), 0);
}

// No reply is scripted for this path at first, which is what brings up the error page.
TEST_F(LegalPagesViewTest, AMissingDocumentShowsTheRetryWhichFetchesAgain)
{
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showDocument(language, false, LegalDocumentType::Dpa);
        ASSERT_TRUE(shows(QStringLiteral("legal.document.retry_button")));
        EXPECT_FALSE(shows(QStringLiteral("legal.document.markdown")));
        screenshot(QStringLiteral("legal_document_error_%1").arg(QString::fromLatin1(language)));
    }
    // Taken before the click, so the check does not depend on how many requests the two rounds
    // made: with 2 so far, the retry must bring it to 3.
    const int asked = m_cloud.requestCount("/api/v1/legal/dpa");
    m_cloud.scriptJson("/api/v1/legal/dpa", 200, R"({"markdown":"Vertrag"})");
    click(QStringLiteral("legal.document.retry_button"));
    // Waits for Loaded itself. Waiting for "not Loading" could end at once on the old failure,
    // before the retry has begun.
    ASSERT_TRUE(
        runUntil([&] { return m_cubit->status() == LegalDocumentCubit::Status::Loaded; }, 5s));
    EXPECT_EQ(m_cloud.requestCount("/api/v1/legal/dpa"), asked + 1);
    QTest::qWait(50);
    EXPECT_FALSE(shows(QStringLiteral("legal.document.effective_from")))
        << "no date without an effective date";
}

TEST_F(LegalPagesViewTest, AnUnknownSlugShowsItsOwnPage)
{
    // The capital letter is the point: the known slug is "imprint", and slugs are compared with
    // regard to case.
    showRoute(LegalDocumentRoute{"Imprint"});
    ASSERT_TRUE(shows(QStringLiteral("legal.document.unknown")));
    EXPECT_EQ(textOf(QStringLiteral("legal.document.unknown.text")),
              QStringLiteral("Unknown document: Imprint"));
    screenshot(QStringLiteral("legal_document_unknown_de_light"));
}

TEST_F(LegalPagesViewTest, TheLogInfoPageShowsThisRunsRedactedLogAndFollowsNewEntries)
{
    // A hub of its own keeps entries logged elsewhere in the process out of the counts below.
    LogHub hub;
    hub.setConsoleEnabled(false);
    const auto record = [&hub](LogLevel level, std::string key, std::string message) {
        LogRecord r;
        r.level = level;
        r.key = std::move(key);
        r.message = std::move(message);
        r.time = std::chrono::system_clock::now();
        hub.handle(std::move(r));
    };
    record(LogLevel::Info, "SyncManager", "round finished in 120 ms");
    record(LogLevel::Warning, "HttpClient", "GET /api/v1/me failed: token=abcdef0123456789secret");
    // Created after the two records, so the count of 2 shows that the model takes over the hub's
    // history, oldest entry in row 0.
    LogInfoModel model(hub);
    ASSERT_EQ(model.count(), 2);
    const auto message = [&model](int row) {
        return model.data(model.index(row), LogInfoModel::MessageRole).toString();
    };
    EXPECT_FALSE(message(1).contains("abcdef0123456789secret")) << "the hub's texts are redacted";
    EXPECT_EQ(model.data(model.index(1), LogInfoModel::LevelRole).toString(), "warning");
    EXPECT_EQ(model.data(model.index(0), LogInfoModel::SourceRole).toString(), "SyncManager");

    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    m_window = createTestWindow(m_engine,
                                {"log_info_view_test", 720, 400, "LogInfoModel model",
                                 " LogInfoPage { anchors.fill: parent; model: host.model }"},
                                {{"model", QVariant::fromValue(&model)}, {"dark", false}});
    ASSERT_TRUE(m_window);
    QTest::qWait(200);
    EXPECT_FALSE(shows("log_info.empty_text"));
    // Logged while the page is open, and counted without running the event loop: the model must
    // grow from 2 to 3 rows within the call. The text joins the error's type and message with a
    // colon.
    hub.handleError(ErrorInfo("StateError", "Bad state: no element"), std::string("#0 main"));
    EXPECT_EQ(model.count(), 3);
    EXPECT_TRUE(message(2).contains("StateError: Bad state: no element"));
    QTest::qWait(200);
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("log_info_de")));

    // A hub without entries covers the other branch of the page, where the hint replaces the list.
    LogHub empty;
    LogInfoModel none(empty);
    closeTestWindow(m_window);
    m_window = createTestWindow(m_engine,
                                {"log_info_view_test", 720, 400, "LogInfoModel model",
                                 " LogInfoPage { anchors.fill: parent; model: host.model }"},
                                {{"model", QVariant::fromValue(&none)}, {"dark", false}});
    ASSERT_TRUE(m_window);
    EXPECT_TRUE(shows("log_info.empty_text"));
}
