/*
 * Checks the wifi sections of the box settings against a fake box, from the pure name and password
 * rules through the access point and guest cubits to the controller that creates and closes them.
 * The tests of the cubits set the answers of the box in box.settings(), run a task to its end and
 * then compare getters, recorded requests, notices and the count of disconnect windows opened and
 * closed. Settings have to be in place before the load or save that should meet them. Time in the
 * rotation test is the link's virtual clock, which moves only when the test advances it.
 */
#include "app/features/box_config/router_settings_ap_cubit.h"
#include "app/features/box_config/router_settings_controller.h"
#include "app/features/box_config/router_settings_guest_cubit.h"
#include "app/features/box_config/uplink_wifi_cubit.h"

#include "tests/app/features/box_config/box_config_test_link.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

/// The body of the last change sent to `path`; the reads of the same path carry none.
Json lastChange(FakeBox &box, const std::string &path)
{
    // A path that was never patched leaves this null, so a comparison with an expected object
    // fails plainly instead of throwing.
    Json body;
    // The loop runs on after a match, so a later change overwrites an earlier one. The method is
    // checked before the parse because parsing the empty body of a read would throw.
    for (const auto &request : box.peer().requests())
        if (request.path() == path && request.method == "PATCH")
            body = Json::parse(request.body.toStdString());
    return body;
}

TEST(RouterApWifiRules, TheNameAndPasswordRulesHoldAtTheirEdges)
{
    struct SsidCase
    {
        const char *mode;
        QString ssid;
        bool allowed;
    };
    // Behind a glinet router an inner space and an umlaut are refused and 32 characters are the
    // limit. "  Pitch  " passes there although "Main Pitch" does not, so blanks at the ends must
    // be cut off before the characters are checked. The internal mode takes both umlaut and space,
    // but still refuses a name of blanks alone.
    const SsidCase ssids[] = {
        {"glinet", "Main_Pitch-2", true},
        {"glinet", "Main Pitch", false},
        {"glinet", QString::fromUtf8("Spielstätte"), false},
        {"glinet", QString(32, 'a'), true},
        {"glinet", QString(33, 'a'), false},
        {"glinet", "  Pitch  ", true},
        {"glinet", "   ", false},
        {"internal", QString::fromUtf8("Spielstätte 1"), true},
        {"internal", " ", false},
        {"other", "Any name at all", true},
    };
    for (const auto &c : ssids) {
        SCOPED_TRACE(c.mode + std::string(" ") + c.ssid.toStdString());
        EXPECT_EQ(apSsidAllowed(routerModeOf(c.mode), c.ssid), c.allowed);
    }
    struct PasswordCase
    {
        bool managed;
        int length;
        bool allowed;
    };
    // Lengths 12 to 63 are allowed, both ends included. The empty password passes only on a
    // managed access point.
    for (const auto &c : {PasswordCase{false, 11, false}, PasswordCase{false, 12, true},
                          PasswordCase{false, 63, true}, PasswordCase{false, 64, false},
                          PasswordCase{true, 0, true}, PasswordCase{false, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.length) + (c.managed ? " managed" : ""));
        EXPECT_EQ(apPasswordAllowed(c.managed, QString(c.length, 'x')), c.allowed);
    }
    // The suffix "-Guest" has 6 characters, so 26 are left for the name within a limit of 32.
    EXPECT_EQ(deriveGuestSsid(QString(30, 'b')), QString(26, 'b') + "-Guest");
    EXPECT_EQ(deriveGuestSsid(QString(30, 'b')).size(), 32);
    EXPECT_EQ(deriveGuestSsid("Pitch"), "Pitch-Guest");
    // A character outside the basic plane is two UTF-16 units: the cut keeps it whole.
    const auto smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // This name has 25 + 2 + 2 = 29 units but 27 characters. A cut after 26 units would split the
    // first smile, whereas a cut after 26 characters keeps it and drops only the second.
    const auto wide = QString(25, 'b') + smile + smile;
    EXPECT_EQ(deriveGuestSsid(wide), QString(25, 'b') + smile + "-Guest");
    EXPECT_EQ(deriveGuestSsid(QString(26, 'b') + smile), QString(26, 'b') + "-Guest");
}

// GoogleTest builds a new fixture for each test, so the counters, notices and settings of the link
// start afresh every time.
class RouterApWifiCubitTest : public testing::Test
{
protected:
    BoxConfigTestLink m_link;
};

TEST_F(RouterApWifiCubitTest, TheGuestNameIsCutOnlyPastTwentySixCharacters)
{
    RouterApWifiCubit cubit(m_link.link(), "internal");
    const auto smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // These are 40 units but only 20 characters. Counting units against the limit of 26 would
    // announce a cut that deriveGuestSsid does not make.
    EXPECT_FALSE(cubit.guestNameCut(smile.repeated(20))) << "20 characters of two units each";
    EXPECT_FALSE(cubit.guestNameCut(QString(25, 'b') + smile));
    EXPECT_TRUE(cubit.guestNameCut(QString(26, 'b') + smile));
}

TEST_F(RouterApWifiCubitTest, OnABoxWithItsOwnAccessPointTheChannelIsChosenAndSentOnlyWhenSet)
{
    // The reading carries no channel, and the managed flag is what lets the saves below go out
    // with an empty password.
    m_link.box.settings().ap = Json::parse(R"({"ssid": "Box", "managed": true})");
    RouterApWifiCubit cubit(m_link.link(), "internal");
    runTask(cubit.load(), 10s);
    EXPECT_EQ(cubit.shownChannel(), 6) << "none reported shows 6";
    runTask(cubit.save("Box", ""), 10s);
    // The 6 shown above is a display value only. Neither it nor the empty password is in the body,
    // so a save doesn't fix a channel that nobody chose.
    EXPECT_EQ(lastChange(m_link.box, "/api/admin/wifi"), Json::parse(R"({"ssid": "Box"})"));

    RouterApWifiCubit again(m_link.link(), "internal");
    runTask(again.load(), 10s);
    for (const int channel : {1, 6, 11}) {
        again.chooseChannel(channel);
        EXPECT_EQ(again.shownChannel(), channel);
    }
    // A channel outside the three is ignored rather than reset to a default: 11, the last valid
    // choice, stays and is what the save sends.
    again.chooseChannel(3);
    EXPECT_EQ(again.shownChannel(), 11) << "only 1, 6 and 11";
    runTask(again.save(QString::fromUtf8("Spielstätte 1").toStdString(), ""), 10s);
    // ordered_json compares members in their order, so this also requires ssid to come before
    // channel in the body.
    EXPECT_EQ(lastChange(m_link.box, "/api/admin/wifi"),
              Json::parse(R"({"ssid": "Spielstätte 1", "channel": 11})"));
}

TEST_F(RouterApWifiCubitTest, AChangeOpensTheExpectedDisconnectAndARefusalClosesIt)
{
    RouterApWifiCubit cubit(m_link.link(), "glinet");
    runTask(cubit.load(), 10s);
    EXPECT_EQ(cubit.loadedSsid(), "Zavro-Box");
    EXPECT_FALSE(cubit.check("Main Pitch", "")) << "a space behind the router";
    EXPECT_TRUE(cubit.ssidRefused());

    // The window opens before the answer is known, since a successful change may cut the
    // connection. A refusal therefore has to close it again, which gives one expect and one clear.
    m_link.box.settings().apUpdateStatus = 422;
    runTask(cubit.save("Pitch", "twelve-chars"), 10s);
    EXPECT_EQ(m_link.expected->expects, 1);
    EXPECT_EQ(m_link.expected->clears, 1);
    EXPECT_FALSE(cubit.hasResult());
    EXPECT_EQ(m_link.noticeTexts(),
              std::vector<std::string>{"The wifi details could not be changed: validation"});

    m_link.box.settings().apUpdateStatus = 200;
    // The change itself is accepted here even though the reload is reported as failed, so it
    // counts as a result and not as a refusal. The counters add up over both saves.
    m_link.box.settings().apUpdateResultStatus = "reload_failed";
    runTask(cubit.save(" Pitch ", "twelve-chars"), 10s);
    EXPECT_EQ(m_link.expected->expects, 2);
    EXPECT_EQ(m_link.expected->clears, 1) << "the window stays open after a change";
    EXPECT_TRUE(cubit.hasResult());
    EXPECT_EQ(cubit.resultStatus(), "reload_failed");
    // The blanks around the name are gone, and the guest name is derived from the trimmed form.
    EXPECT_EQ(cubit.resultSsid(), "Pitch");
    EXPECT_EQ(cubit.resultGuestSsid(), "Pitch-Guest");
    EXPECT_EQ(cubit.sentPassword(), "twelve-chars");
}

TEST_F(RouterApWifiCubitTest, TheLastChangesStateAndReadFailuresNameWhatHappened)
{
    struct Case
    {
        const char *ap;
        const char *message;
        const char *reason;
    };
    // An applied change is silent only while the live name equals the configured one. With A
    // configured and B live it still counts as pending. A state other than applied shows as
    // failed, with "unknown" standing in when the box gives no reason.
    const Case cases[] = {
        {R"({"ssid": "A", "live_ssid": "A", "state": {"status": "applied"}})", "", ""},
        {R"({"ssid": "A", "live_ssid": "B", "state": {"status": "applied"}})", "pending",
         "applied"},
        {R"({"ssid": "A", "state": {"status": "reverted", "reason": "timeout"}})", "failed",
         "timeout"},
        {R"({"ssid": "A", "state": {"status": "pending"}})", "failed", "unknown"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ap);
        m_link.box.settings().ap = Json::parse(c.ap);
        RouterApWifiCubit cubit(m_link.link(), "glinet");
        runTask(cubit.load(), 10s);
        EXPECT_EQ(cubit.stateMessage(), c.message);
        EXPECT_EQ(cubit.stateReason(), c.reason);
    }
    m_link.box.settings().apReadStatus = 409;
    m_link.box.settings().apReadError = Json::parse(R"({"error": "main_ap_ambiguous"})");
    RouterApWifiCubit ambiguous(m_link.link(), "glinet");
    runTask(ambiguous.load(), 10s);
    EXPECT_EQ(ambiguous.failure(), "ambiguous");
    // The box would still answer 409 at this point, so "unreachable" instead of "ambiguous" shows
    // that the missing token decides the outcome.
    m_link.token.reset();
    RouterApWifiCubit signedOut(m_link.link(), "glinet");
    runTask(signedOut.load(), 10s);
    EXPECT_EQ(signedOut.failure(), "unreachable");
}

class RouterGuestWifiCubitTest : public testing::Test
{
protected:
    BoxConfigTestLink m_link;
};

TEST_F(RouterGuestWifiCubitTest, ARotationEndsWhenTheNewCodeShowsOrLeavesTheWindowOpen)
{
    struct Case
    {
        int visibleAt;
        const char *key;
        const char *notice;
        int clears;
    };
    // The new code shows either at the fifth read, inside the wait, or at the thirty-first, just
    // past it. In the second case the old key stays and the window is left open, because the
    // router may still switch later.
    const Case cases[] = {
        {5, "90517264", "The guest WiFi code was refreshed.", 1},
        {31, "48213377",
         "The refresh is taking longer than expected. The current code remains visible until "
         "the new one is active on the router.",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.visibleAt);
        // Each case needs a link of its own, as the expect and clear counters, the notices and the
        // clock would otherwise carry over.
        BoxConfigTestLink link;
        link.box.settings().rotationVisibleAtRead = c.visibleAt;
        RouterGuestWifiCubit cubit(link.link());
        runTask(cubit.load(), 10s);
        ASSERT_EQ(cubit.key(), "48213377");
        cubit.refreshCode();
        const auto start = link.clock->elapsed();
        ASSERT_TRUE(link.advanceUntil([&] { return !cubit.rotating(); }, 1s));
        // One read a second gives 5 seconds in the first case. In the second the wait ends at 30,
        // not at 31.
        EXPECT_EQ(link.clock->elapsed() - start, std::chrono::seconds(std::min(c.visibleAt, 30)));
        EXPECT_EQ(cubit.key(), c.key);
        EXPECT_EQ(link.expected->expects, 1);
        EXPECT_EQ(link.expected->clears, c.clears);
        EXPECT_TRUE(link.expected->expected == (c.clears == 0));
        EXPECT_EQ(link.noticeTexts(), std::vector<std::string>{c.notice});
        cubit.close();
    }
}

TEST_F(RouterGuestWifiCubitTest, ARefusedRotationClosesTheWindowAndSaysSo)
{
    m_link.box.settings().rotationFails = true;
    RouterGuestWifiCubit cubit(m_link.link());
    runTask(cubit.load(), 10s);
    // rotate() is the task itself, so runTask can wait for it. The test above starts it through
    // refreshCode() and has to watch rotating() instead.
    runTask(cubit.rotate(), 10s);
    EXPECT_EQ(m_link.expected->clears, 1);
    EXPECT_FALSE(cubit.rotating());
    EXPECT_EQ(m_link.noticeTexts(),
              std::vector<std::string>{"The guest WiFi code could not be refreshed."});
}

TEST(RouterSettingsController, ThePromptHidesTheOtherSectionsAndTheyComeBackAnew)
{
    BoxConfigTestLink link;
    link.box.settings().scan = Json::parse(R"([{"ssid": "Cafe", "signal": -60}])");
    RouterSettingsController page(link.link());
    ASSERT_TRUE(runUntil([&] { return !page.loading() && page.ap() && page.guest(); }, 10s));
    EXPECT_EQ(page.mode(), RouterMode::Glinet);
    ASSERT_TRUE(runUntil([&] { return !page.uplink()->scanning(); }, 10s));
    // Taken once the page has settled, so that the difference at the end counts only the read of
    // the new section.
    const int apReads = link.box.peer().requestCount("/api/admin/wifi");
    // Kept just to compare addresses; it is not dereferenced after the prompt has replaced the
    // section.
    const auto *firstAp = page.ap();
    page.uplink()->openPrompt("Cafe");
    EXPECT_TRUE(page.exclusive());
    // While the prompt is open the closed sections can still be reached through the page. They are
    // not reopened afterwards: cancelling creates new ones, which load again.
    EXPECT_TRUE(page.ap()->isClosed());
    EXPECT_TRUE(page.guest()->isClosed());
    page.uplink()->cancelPrompt();
    EXPECT_FALSE(page.exclusive());
    ASSERT_NE(page.ap(), firstAp) << "created anew";
    EXPECT_FALSE(page.ap()->isClosed());
    ASSERT_TRUE(runUntil([&] { return !page.ap()->loading(); }, 10s));
    EXPECT_EQ(link.box.peer().requestCount("/api/admin/wifi"), apReads + 1);
    page.close();

    BoxConfigTestLink internal;
    internal.box.settings().networkMode = "internal";
    RouterSettingsController other(internal.link());
    // The wait leaves out guest(), because in internal mode it stays null, as does uplink(), and
    // the condition would never come true.
    ASSERT_TRUE(runUntil([&] { return !other.loading() && other.ap(); }, 10s));
    EXPECT_EQ(other.uplink(), nullptr);
    EXPECT_EQ(other.guest(), nullptr);
    other.close();
}

} // namespace
