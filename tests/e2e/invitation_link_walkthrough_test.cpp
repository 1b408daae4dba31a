#include "tests/e2e/demo_app_test.h"

#include "app/shared/failures/app_message_dialogs.h"
#include "host/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *firstCode = "Inv1te42";
constexpr const char *secondCode = "Inv2te43";

std::string invitationPath(const char *code)
{
    return std::string("/api/v1/invitations/") + code;
}

/// The App as the program runs it: links reach it through the single-instance socket that a later
/// start of the program writes to, here while the coach is typing elsewhere in the window.
class InvitationLinkWalkthroughTest : public DemoAppTest
{
protected:
    std::shared_ptr<AppLinkSource> appLinks() override
    {
        if (!m_instance) {
            auto claimed = runTask(SingleInstance::claim(instanceDirectory()));
            if (!claimed.ok() || !*claimed) {
                ADD_FAILURE() << "the profile's instance could not be claimed";
                return m_links;
            }
            m_instance = std::move(claimed).value();
        }
        return std::make_shared<SingleInstanceLinkSource>(std::nullopt, m_instance.get());
    }

    std::string instanceDirectory() const { return m_instanceDir.path().toStdString(); }

    /// A later start of the program with `code`'s link: it hands the link over and ends.
    void startAgainWith(const char *code)
    {
        const QUrl link(QString::fromStdString(m_config.shortLinkBaseUrl)
                            .replace(QStringLiteral("http:"), QStringLiteral("https:")) +
                        QStringLiteral("/inv/") + QLatin1String(code));
        auto second = runTask(SingleInstance::claim(instanceDirectory(), link));
        ASSERT_TRUE(second.ok()) << second.failure().toString();
        EXPECT_FALSE(*second) << "the later start claimed the profile";
    }

    bool promptShows(const char *message) const
    {
        const auto *prompt =
            m_window->findChild<QObject *>(QStringLiteral("shared.message_dialog"));
        const auto *text = findItem(*m_window, QStringLiteral("shared.message_dialog.message"));
        return prompt && prompt->property("opened").toBool() && text &&
               text->property("text").toString() == QString::fromUtf8(message);
    }
    bool joinAnswers() const
    {
        const auto *join =
            findItem(*m_window, QStringLiteral("membership.invitation_dialog.join_button"));
        return join && join->isVisible() && join->isEnabled();
    }
    void settle()
    {
        QTest::qWait(150);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir m_instanceDir;
    std::unique_ptr<SingleInstance> m_instance;
};

} // namespace

// The attack: a link comes in while the coach types lines ending in Return, and a second link
// follows. The prompt must not join on that Return, nor let the second invitation take its place.
TEST_F(InvitationLinkWalkthroughTest, ALinkFromALaterStartAsksBeforeJoiningAndTheNextWaitsItsTurn)
{
    auto &cloud = m_world.cloud();
    cloud.scriptJson(invitationPath(firstCode), 200,
                     R"({"data":{"entity":{"name":"U17 Lions"},"inviter":{"name":"Jana Berg"}}})");
    cloud.scriptJson(invitationPath(secondCode), 200,
                     R"({"data":{"entity":{"name":"U19 Tigers"},"inviter":{"name":"Ole Sand"}}})");
    cloud.scriptJson(invitationPath(firstCode) + "/accept", 200, R"({"status":"accepted"})");
    cloud.scriptJson(invitationPath(secondCode) + "/accept", 200, R"({"status":"accepted"})");
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    const char *firstPrompt =
        "Jana Berg hat dich eingeladen, der Mannschaft U17 Lions beizutreten.";
    ASSERT_NO_FATAL_FAILURE(startAgainWith(firstCode));
    ASSERT_TRUE(runUntil([&] { return cloud.requestCount(invitationPath(firstCode)) > 0; }, 10s))
        << "the link from the socket was not followed";
    const bool firstShows = runUntil([&] { return promptShows(firstPrompt); }, 10s);
    if (!firstShows) {
        const auto *text = findItem(*m_window, QStringLiteral("shared.message_dialog.message"));
        FAIL() << "prompt: " << (text ? text->property("text").toString().toStdString() : "<none>");
    }
    screenshot(QStringLiteral("invitation_01_prompt"));
    EXPECT_FALSE(joinAnswers()) << "Join answered before the prompt held the keyboard";

    // The coach types on with Return, and a later start brings the second link.
    for (const char key : {'t', 'o', 'r'})
        QTest::keyClick(m_window.get(), key);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(startAgainWith(secondCode));
    settle();
    EXPECT_TRUE(promptShows(firstPrompt)) << "the second link replaced the prompt";
    EXPECT_EQ(cloud.requestCount(invitationPath(firstCode) + "/accept"), 0) << "Return joined";
    EXPECT_EQ(cloud.requestCount(invitationPath(secondCode)), 0)
        << "the second invitation did not wait its turn";

    // Once the prompt has held the keyboard for its moment, Join answers, and only for the first.
    m_timers->advance(AppMessageDialogs::outsidePromptDelay);
    ASSERT_TRUE(runUntil([&] { return joinAnswers(); }, 5s));
    tapWhenShown(*m_window, QStringLiteral("membership.invitation_dialog.join_button"), 5s);
    ASSERT_TRUE(runUntil(
        [&] { return cloud.requestCount(invitationPath(firstCode) + "/accept") == 1; }, 10s));
    EXPECT_EQ(cloud.requestCount(invitationPath(secondCode) + "/accept"), 0);

    // Then the second invitation asks in its turn, and Escape backs out of it.
    const char *secondPrompt =
        "Ole Sand hat dich eingeladen, der Mannschaft U19 Tigers beizutreten.";
    ASSERT_TRUE(runUntil([&] { return promptShows(secondPrompt); }, 10s));
    screenshot(QStringLiteral("invitation_02_second_prompt"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(cloud.requestCount(invitationPath(secondCode) + "/accept"), 0) << "Return joined";
    tapWhenShown(*m_window, QStringLiteral("membership.invitation_dialog.cancel_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return !promptShows(secondPrompt); }, 5s));
    settle();
    EXPECT_EQ(cloud.requestCount(invitationPath(secondCode) + "/accept"), 0);
}
