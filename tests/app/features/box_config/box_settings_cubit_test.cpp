/*
 * Runs the box settings cubit and its automatic update section against the fake box, with no page
 * involved. The tests change the fake's settings or script a reply, load the cubit, call one
 * action and then compare the cubit's state with what the box stored, how many requests it counted
 * and which notices appeared. Actions that return a task are awaited with runTask, while those
 * started without one are followed with runUntil on a state or a request count.
 */
#include "app/features/box_config/box_auto_update_cubit.h"
#include "app/features/box_config/box_settings_cubit.h"

#include "tests/app/features/box_config/box_config_test_link.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

class BoxSettingsCubitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_link.box.admin().name = "Main pitch";
        m_link.box.admin().email = "coach@club.example";
    }
    BoxConfigTestLink m_link;
};

TEST_F(BoxSettingsCubitTest, LoadsTheBoxsSettingsAndSavesTrimmedTexts)
{
    BoxSettingsCubit cubit(m_link.link());
    runTask(cubit.load(), 10s);
    EXPECT_EQ(cubit.name(), "Main pitch");
    EXPECT_EQ(cubit.email(), "coach@club.example");
    EXPECT_TRUE(cubit.uploadChecked());
    EXPECT_TRUE(cubit.uploadSwitchEnabled());
    ASSERT_NE(cubit.autoUpdate(), nullptr);

    // Both texts are trimmed before they are sent. A name of blanks only becomes empty and is
    // saved as such, not refused.
    runTask(cubit.saveNameAndEmail("  ", " a@b.example "), 10s);
    EXPECT_EQ(m_link.box.admin().name, "");
    EXPECT_EQ(m_link.box.admin().email, "a@b.example");
    EXPECT_EQ(m_link.noticeTexts(), std::vector<std::string>{"Saved"});
}

TEST_F(BoxSettingsCubitTest, AnUnknownUploadSettingShowsOnAndCannotBeSwitched)
{
    m_link.box.settings().uploadEnabled.reset();
    BoxSettingsCubit cubit(m_link.link());
    // The box uploads unless told not to: on, and disabled until the box has said.
    EXPECT_TRUE(cubit.uploadChecked());
    EXPECT_FALSE(cubit.uploadSwitchEnabled());
    runTask(cubit.load(), 10s);
    EXPECT_TRUE(cubit.uploadChecked());
    EXPECT_FALSE(cubit.uploadSwitchEnabled());
    // While the setting is unknown, toggleUpload() returns without sending, so the count below
    // stays at the one request made by load().
    runTask(cubit.toggleUpload(true), 10s);
    EXPECT_EQ(m_link.box.peer().requestCount("/api/admin/settings/upload"), 1) << "only the read";
}

TEST_F(BoxSettingsCubitTest, ARefusedUploadSwitchMovesBack)
{
    BoxSettingsCubit cubit(m_link.link());
    runTask(cubit.load(), 10s);
    // The responder is emptied only after load(), which still needed the box's normal answers.
    // From here on the scripted 500 replies.
    m_link.box.peer().responder = {};
    m_link.box.peer().scriptJson("/api/admin/settings/upload", 500, "{}");
    std::vector<std::optional<bool>> seen;
    // The subscription lives as long as `watch`. It records the switch moving to off at once and
    // then back to on when the box refuses, hence {false, true}.
    auto watch = cubit.states().listen(
        [&](const BoxSettingsState &state) { seen.push_back(state.uploadEnabled); });
    runTask(cubit.toggleUpload(false), 10s);
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{false, true}));
    EXPECT_EQ(m_link.noticeTexts(), std::vector<std::string>{"Could not save upload setting."});
}

TEST_F(BoxSettingsCubitTest, TheNewPasswordIsCheckedBeforeAnythingIsSent)
{
    struct Case
    {
        const char *next;
        const char *repeat;
        const char *problem;
    };
    // Length is checked before equality: "ab" and "xy" differ, yet the problem is "too_short".
    // Nothing is trimmed here, so "abcd" and "abcd " do not match, and a blank at either end is
    // refused even when both entries agree.
    const Case cases[] = {
        {"abc", "abc", "too_short"},      {"ab", "xy", "too_short"},
        {"abcd", "abcd ", "mismatch"},    {" abcd", " abcd", "blank_ends"},
        {"abcd ", "abcd ", "blank_ends"},
    };
    BoxSettingsCubit cubit(m_link.link());
    runTask(cubit.load(), 10s);
    cubit.openPasswordDialog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next);
        runTask(cubit.changePassword("admin-pw", c.next, c.repeat), 10s);
        EXPECT_EQ(cubit.passwordProblem(), c.problem);
    }
    EXPECT_EQ(m_link.box.peer().requestCount("/api/admin/password"), 0);

    // Four characters are the shortest password that passes the checks above, so this attempt gets
    // as far as the current password being refused.
    runTask(cubit.changePassword("wrong", "abcd", "abcd"), 10s);
    EXPECT_EQ(cubit.passwordProblem(), "wrong_current");
    m_link.connected = false;
    runTask(cubit.changePassword("admin-pw", "abcd", "abcd"), 10s);
    EXPECT_EQ(cubit.passwordProblem(), "not_connected");
}

TEST_F(BoxSettingsCubitTest, AChangedPasswordDropsTheAdminTokenEvenAfterThePageClosed)
{
    {
        BoxSettingsCubit cubit(m_link.link());
        runTask(cubit.load(), 10s);
        cubit.openPasswordDialog();
        runTask(cubit.changePassword("admin-pw", "next-pw", "next-pw"), 10s);
        EXPECT_FALSE(cubit.passwordDialogOpen());
        EXPECT_EQ(m_link.disconnect->calls, 1);
        EXPECT_EQ(m_link.noticeTexts(),
                  std::vector<std::string>{"Password changed — please log in again."});
    }
    // The current password is put back, so the second half can submit the same values as the
    // first.
    m_link.box.admin().password = "admin-pw";
    m_link.box.peer().responder = {};
    // The reply is held back until releaseHeld(), which keeps the change in flight while the cubit
    // is destroyed.
    FakeReply held{.status = 200, .body = "{}", .hold = true};
    m_link.box.peer().script("/api/admin/password", held);
    // The first change is counted too: wait for the second to be held before closing the page.
    const int sent = m_link.box.peer().requestCount("/api/admin/password");
    auto cubit = std::make_unique<BoxSettingsCubit>(m_link.link());
    cubit->openPasswordDialog();
    // Started without a task to await, because runTask would wait for the reply that is being
    // held.
    cubit->submitPassword("admin-pw", "next-pw", "next-pw");
    ASSERT_TRUE(runUntil(
        [&] { return m_link.box.peer().requestCount("/api/admin/password") == sent + 1; }, 10s));
    // The cubit is gone before the reply arrives. The disconnect still has to happen, so what
    // follows the reply must not depend on the cubit being alive.
    cubit.reset();
    m_link.box.peer().releaseHeld();
    ASSERT_TRUE(runUntil([&] { return m_link.disconnect->calls == 2; }, 10s));
    EXPECT_EQ(m_link.noticeTexts().size(), 1u) << "no confirmation without the page";
}

class BoxAutoUpdateCubitTest : public testing::Test
{
protected:
    // Builds the section directly, without the settings cubit around it. A new section starts with
    // no update requested, but all of them share the link's notices.
    std::unique_ptr<BoxAutoUpdateCubit> cubit()
    {
        return std::make_unique<BoxAutoUpdateCubit>("box-admin-token", m_link.api,
                                                    m_link.box.baseUrl(), m_link.notices);
    }
    BoxConfigTestLink m_link;
};

TEST_F(BoxAutoUpdateCubitTest, ABoxWithoutTheEndpointHasNoSection)
{
    // Without a value the fake box has no such endpoint. The load then ends as failed and raises
    // no notice, since a box lacking the feature is no error for the user.
    m_link.box.settings().autoUpdate.reset();
    auto section = cubit();
    runTask(section->load(), 10s);
    EXPECT_TRUE(std::holds_alternative<LoadableFailed<BoxAutoUpdateView>>(section->state()));
    EXPECT_FALSE(section->loaded());
    EXPECT_TRUE(m_link.noticeTexts().empty());
}

TEST_F(BoxAutoUpdateCubitTest, AnUpdateAlreadyRunningCountsAsRequested)
{
    m_link.box.settings().autoUpdate =
        Json::parse(R"({"enabled": false, "available_update": {"version": "3.3.0",
                        "bundle_sha": "ab12", "detected_at": "2026-12-01T10:00:00Z"}})");
    // The 409 reply means that an update is already under way, which serves the user as well as a
    // fresh start: the section counts it as requested and stays quiet.
    m_link.box.settings().updateStartStatus = 409;
    auto section = cubit();
    runTask(section->load(), 10s);
    EXPECT_TRUE(section->showsHint());
    EXPECT_EQ(section->version(), "3.3.0");
    EXPECT_EQ(runTask(section->startUpdate(), 10s), RecorderUpdateStartOutcome::alreadyRunning);
    EXPECT_TRUE(section->updateRequested());
    EXPECT_TRUE(m_link.noticeTexts().empty());

    m_link.box.settings().updateStartStatus = 500;
    auto again = cubit();
    runTask(again->load(), 10s);
    // Returns before the reply is in, so the end is read from startingUpdate().
    again->requestUpdate();
    ASSERT_TRUE(runUntil([&] { return !again->startingUpdate(); }, 10s));
    EXPECT_FALSE(again->updateRequested()) << "\"Update now\" stays";
    EXPECT_EQ(m_link.noticeTexts(), std::vector<std::string>{"Could not start the update."});
}

TEST_F(BoxAutoUpdateCubitTest, TwoRefusedChangesLeaveOneNoticeAndTheSwitchWhereItWas)
{
    // One refusal for each pass of the loop below.
    m_link.box.settings().autoUpdateChangeStatuses = {500, 500};
    auto section = cubit();
    runTask(section->load(), 10s);
    ASSERT_TRUE(section->enabled());
    for (int i = 0; i < 2; ++i) {
        section->toggle(false);
        EXPECT_TRUE(section->toggling());
        EXPECT_FALSE(section->enabled()) << "the switch moves at once";
        EXPECT_FALSE(runTask(section->setEnabled(true), 10s)) << "no second change meanwhile";
        ASSERT_TRUE(runUntil([&] { return !section->toggling(); }, 10s));
        EXPECT_TRUE(section->enabled());
    }
    // One read from load() and one change per pass make three. The setEnabled() calls made during
    // a change return false and send nothing.
    EXPECT_EQ(m_link.box.peer().requestCount("/api/admin/settings/auto-update"), 3);
    // Both failures use the same notice id, so the second takes the place of the first instead of
    // adding to it.
    const auto visible = m_link.notices->visible();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].id, BoxAutoUpdateCubit::toggleNoticeId);
    EXPECT_EQ(visible[0].message, "Could not save update setting.");
}

} // namespace
