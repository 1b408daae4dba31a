/*
 * Checks how a typed or pasted invite becomes a claim token. The first test covers the plain
 * string steps, normalize, isValid and claimTokenFromUrl, against a fixed landing address. The
 * second runs resolveClaimToken against a fake short link peer: a claim link or a malformed code
 * is settled locally, while a well-formed code costs a request whose long_url must be a claim
 * link. Failures are compared by their reason alone.
 */
#include "app/features/roster_claim/invite_code_sheet.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

const std::string landing = "https://share.zavro.app";
const std::string token(40, 'T');
const std::string claimLink = landing + "/claim/" + token;

// Empty for a success, so a comparison with a reason also fails when the call unexpectedly
// succeeded.
std::optional<RosterClaimErrorReason> reasonOf(const ClaimApiResult<std::string> &result)
{
    if (const auto *err = std::get_if<ClaimApiErr>(&result))
        return err->reason;
    return std::nullopt;
}

} // namespace

TEST(InviteCodeSheet, NormalizesAndValidatesCodesAndLinks)
{
    struct Case
    {
        std::string input;
        std::string normalized;
        bool valid;
    };
    // A link is reduced to its last path segment whatever its host, and inner spaces go as well as
    // outer ones. Case and hyphens stay, so "AbCd-234" keeps its eight characters and is still
    // refused.
    const Case cases[] = {
        {"AbCd1234", "AbCd1234", true},
        {"  AbCd 1234 ", "AbCd1234", true},
        {"https://go.zavro.app/AbCd1234", "AbCd1234", true},
        {"https://go.zavro.app/AbCd1234/", "AbCd1234", true},
        {claimLink, token, true},
        // A claim link of another host, or with a short token, is tried as a code.
        {"https://evil.example/claim/" + token, token, false},
        {landing + "/claim/" + std::string(31, 'T'), std::string(31, 'T'), false},
        {"https://evil.example/x/AbCd1234", "AbCd1234", true},
        {"AbCd123", "AbCd123", false},
        {"AbCd-234", "AbCd-234", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(InviteCodeSheet::normalize(c.input), c.normalized);
        EXPECT_EQ(InviteCodeSheet::isValid(c.input, landing), c.valid);
    }
    // Query and fragment do not become part of the token, and the scheme has to match the landing
    // address.
    EXPECT_EQ(InviteCodeSheet::claimTokenFromUrl(claimLink + "?x=1#y", landing), token);
    EXPECT_FALSE(
        InviteCodeSheet::claimTokenFromUrl("http://share.zavro.app/claim/" + token, landing));
}

TEST(InviteCodeSheet, ResolvesACodeThroughTheShortLinkService)
{
    FakeHttpPeer links;
    const auto resolve = [&](const std::string &input) {
        return runTask(InviteCodeSheet::resolveClaimToken(input, landing, links.baseUrl()));
    };
    // A pasted claim link needs no request.
    EXPECT_EQ(resolve(claimLink), (ClaimApiResult<std::string>{ClaimApiOk<std::string>{token}}));
    EXPECT_EQ(reasonOf(resolve("AbCd-234")), RosterClaimErrorReason::tokenInvalid);
    // Still zero after the malformed code too: it is refused before the peer is asked.
    EXPECT_EQ(links.totalRequests(), 0);

    links.scriptJson("/api/links/AbCd1234", 200, R"({"long_url":")" + claimLink + R"("})");
    EXPECT_EQ(resolve("https://go.zavro.app/AbCd1234"),
              (ClaimApiResult<std::string>{ClaimApiOk<std::string>{token}}));
    EXPECT_EQ(resolve("AbCd 1234"), (ClaimApiResult<std::string>{ClaimApiOk<std::string>{token}}));
    EXPECT_EQ(links.requests().back().headers.at("accept"), "application/json");

    struct Case
    {
        int status;
        std::string body;
        RosterClaimErrorReason reason;
    };
    // A 200 whose long_url is another page, a number or absent is as invalid as a 404; a 503 is
    // reported as a network failure instead.
    const Case cases[] = {
        {404, "{}", RosterClaimErrorReason::tokenInvalid},
        {200, R"({"long_url":"https://share.zavro.app/share/scene?c=1"})",
         RosterClaimErrorReason::tokenInvalid},
        {200, R"({"long_url":7})", RosterClaimErrorReason::tokenInvalid},
        {200, "[]", RosterClaimErrorReason::tokenInvalid},
        {503, "{}", RosterClaimErrorReason::network},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body + " " + std::to_string(c.status));
        links.scriptJson("/api/links/Code5678", c.status, c.body);
        EXPECT_EQ(reasonOf(resolve("Code5678")), c.reason);
    }
}

} // namespace zavro::test
