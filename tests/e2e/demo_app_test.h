#pragma once

#include "tests/e2e/demo_app_host.h"

#include "app/features/box_auth/box_admin_auth_controller.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

namespace zavro::test {

using namespace std::chrono_literals;

/// The whole App on one machine as a test: the demo world's peers in this process and the App
/// started on one profile for the whole test (see `DemoAppHost`), so that the App can be quit and
/// started again on it.
class DemoAppTest : public testing::Test, public DemoAppHost
{
protected:
    /// A test that needs the box foreign to the club asks for it here.
    explicit DemoAppTest(DemoWorldOptions world = {}) : DemoAppHost(world) {}
    /// Another device beside a test's App: its own profile, stores and window, against that
    /// test's world, which outlives it.
    explicit DemoAppTest(DemoWorld &world) : DemoAppHost(world) {}

    void SetUp() override
    {
        const auto error = prepare();
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_NO_FATAL_FAILURE(startApp({}));
    }

    void TearDown() override
    {
        quitApp();
        // After a failure, what the App asked of the cloud, each path once: a step that waits
        // for the cloud often waits for an answer the demo world does not give.
        if (::testing::Test::HasFailure())
            for (const auto &request : m_world.cloud().requests())
                if (m_asked.insert(request.method + " " + request.path()).second)
                    std::cout << "  cloud request: " << request.method << " " << request.target
                              << "\n";
    }

    /// Starts the App on the profile, as the program does after its start-up; skips the test
    /// where libmpv cannot play.
    void startApp(Start start)
    {
        const auto launched = launch(start);
        if (launched.noPlayer)
            GTEST_SKIP() << launched.error;
        ASSERT_TRUE(launched.ok()) << launched.error;
    }

    bool runUntilShown(const QString &key, std::chrono::milliseconds within)
    {
        return QTest::qWaitFor([&] { return shows(key); }, int(within.count()));
    }
    /// Taps the field, empties it and types `text` into it key by key.
    void type(const QString &key, const QString &text)
    {
        ASSERT_TRUE(typeInto(key, text)) << key.toStdString();
    }
    void screenshot(const QString &name)
    {
        QTest::qWait(300);
        const auto image = m_window->grabWindow();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        const auto path = QDir(screenshotsDir()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }

    /// The splash settles onto the first page.
    void settle() { ASSERT_TRUE(settleSplash()); }

    /// Opens the account sheet from the home page and submits `account`'s e-mail and password;
    /// what the sign-in brings is the caller's to wait for.
    void submitSignIn(const DemoAccount &account)
    {
        const auto error = submitSignInOf(account);
        ASSERT_TRUE(error.empty()) << error;
    }
    /// Signs the trainer in through the account sheet and waits until the club has synced and the
    /// home page has forwarded to the first team.
    void signInAsTrainer() { signInAs(DemoWorld::trainer()); }
    /// Signs `account` in through the account sheet and waits until the club's sessions have
    /// synced (for the trainer, its collections too) and the home page has forwarded to the
    /// first team.
    void signInAs(const DemoAccount &account)
    {
        const auto error = signInAndSync(account);
        ASSERT_TRUE(error.empty()) << error;
    }
    /// Signs in as the box's admin in the box admin sheet, which opens the box page.
    void signInAsBoxAdmin()
    {
        m_app->adminSignIn()->openForCurrentBox();
        ASSERT_TRUE(runUntilShown(QStringLiteral("box_auth.password_field"), slowStep));
        type(QStringLiteral("box_auth.password_field"),
             QString::fromLatin1(DemoWorld::boxAdminPassword));
        tapWhenShown(*m_window, QStringLiteral("box_auth.login_button"), slowStep);
        ASSERT_TRUE(runUntil([&] { return m_app->boxPageShown(); }, slowStep))
            << m_app->adminSignIn()->errorText().toStdString();
    }

    std::set<std::string> m_asked;

private:
    /// Where the walk leaves a picture of each page it passes, for review.
    static QString screenshotsDir()
    {
        const auto dir = qEnvironmentVariableIsSet("ZAVRO_SCREENSHOTS_DIR")
                             ? qEnvironmentVariable("ZAVRO_SCREENSHOTS_DIR")
                             : QStringLiteral(ZAVRO_SCREENSHOTS_DIR);
        QDir().mkpath(dir);
        return dir;
    }
};

} // namespace zavro::test
