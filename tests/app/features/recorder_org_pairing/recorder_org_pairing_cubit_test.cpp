/*
 * Drives the pairing cubit against two local fakes, one for the cloud and one for the box, with a
 * counter standing behind the pin callback. A pairing redeems the code at the cloud first and
 * turns to the box after that, so scripting the cloud's answer decides how far a test gets. The
 * tests check the returned outcome, the emitted state and the number of pins together. Digit
 * checking of the code is tested apart, without any peer.
 */
#include "app/features/recorder_org_pairing/recorder_org_pairing_cubit.h"

#include "data/services/remote/http_client.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<HttpClient> clientOf(const std::string &baseUrl)
{
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    options.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    return HttpClient::create(std::move(options)).value();
}

class RecorderOrgPairingCubitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_box.emulateAdminApi({});
        // The cloud client comes first, the box client second. The callback writes to m_pins
        // through this, and m_cubit is declared last so that it is destroyed before anything it
        // uses.
        m_cubit = std::make_unique<RecorderOrgPairingCubit>(
            std::make_shared<RecorderOrgPairingApi>(clientOf(m_cloud.baseUrl()),
                                                    clientOf(m_box.baseUrl())),
            [this]() -> QCoro::Task<> {
                ++m_pins;
                co_return;
            });
    }
    void TearDown() override { m_cubit->close(); }

    FakeHttpPeer m_cloud;
    FakeBox m_box;
    int m_pins = 0;
    std::unique_ptr<RecorderOrgPairingCubit> m_cubit;
};

TEST_F(RecorderOrgPairingCubitTest, APairingTheBoxTookPinsItAndReloadsTheList)
{
    runTask(m_cubit->refresh(), 5s);
    EXPECT_EQ(m_cubit->state(), (RecorderOrgPairingState{RecorderOrgPairingPhase::loaded, {}}));
    m_cloud.scriptJson("/api/v1/recorders/authorize-org", 200,
                       R"({"org_id": "o1", "org_name": "FC Nord"})");
    const auto outcome = runTask(m_cubit->pair("123456"), 5s);
    EXPECT_TRUE(std::holds_alternative<RecorderOrgPairingSucceeded>(outcome));
    EXPECT_EQ(m_pins, 1);
    EXPECT_EQ(m_cubit->state(),
              (RecorderOrgPairingState{RecorderOrgPairingPhase::loaded, {{"o1", "FC Nord"}}}));
}

TEST_F(RecorderOrgPairingCubitTest, ARefusedOrRaisedRedeemPinsNothingAndEndsTheSpinner)
{
    m_cloud.scriptJson("/api/v1/recorders/authorize-org", 409, R"({"error": "code_not_found"})");
    EXPECT_EQ(runTask(m_cubit->pair("123456"), 5s),
              RecorderOrgPairingOutcome{
                  RecorderOrgPairingFailed{RecorderOrgPairingFailureReason::codeNotFound}});
    // A success answer without its texts raises inside the client: the dialog gets an outcome.
    m_cloud.scriptJson("/api/v1/recorders/authorize-org", 200, R"({"org_id": 4})");
    // Unlike pair, redeem hands back no task, so the test watches pairing() rise at once and then
    // fall. The number 4 stands where a text is expected, which is what raises.
    m_cubit->redeem(QStringLiteral("12 34 56"));
    EXPECT_TRUE(m_cubit->pairing());
    ASSERT_TRUE(runUntil([&] { return !m_cubit->pairing(); }, 5s));
    EXPECT_FALSE(m_cubit->pairError().isEmpty());
    EXPECT_EQ(m_pins, 0);
    EXPECT_EQ(m_box.peer().requestCount("/api/authorize-org"), 0);
}

TEST(RecorderOrgPairingCode, RedeemsOnlySixDigitsOnceSpacesAreGone)
{
    struct Case
    {
        const char *code;
        bool ok;
    };
    // " 12 34 56 " shrinks to 123456 and passes, while 1234567 has seven digits and fails.
    for (const auto &c : {Case{"12345", false}, Case{"123456", true}, Case{" 12 34 56 ", true},
                          Case{"12345a", false}, Case{"1234567", false}, Case{"", false}})
        EXPECT_EQ(RecorderOrgPairingCubit::canRedeem(QString::fromLatin1(c.code)), c.ok) << c.code;
}

} // namespace
