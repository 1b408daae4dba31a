/*
 * Pins down the link formats for shared scenes and sessions, and the random codes and tokens that
 * go into them. The long-URL tests compare the built text exactly, then send a payload through
 * builder and parser to show which values survive unchanged and which come back trimmed or cut.
 * Handwritten URLs check the parser's order of failures and what it tolerates. The generator test
 * draws from a seeded source, so its results repeat from run to run.
 */
#include "domain/features/sharing/share_code_generator.h"
#include "domain/features/sharing/share_urls.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>

#include <regex>

using namespace zavro;

namespace {

// Has no trailing slash, as the expected URLs append "/share/..." directly.
const std::string landing = "https://share.example.test";

ShareScenePayload shareUrlScene()
{
    // Optional fields stay unset, so a case sees only the optional pairs it fills in itself. The
    // start of 3.2 must appear as 3.200, which shows the padding to three decimals.
    ShareScenePayload payload;
    payload.sessionId = "ses1";
    payload.videoId = "vid1";
    payload.startSeconds = 3.2;
    payload.durationSeconds = 15;
    return payload;
}

std::string query(const std::string &url)
{
    // Without a '?' find gives npos, and npos + 1 wraps to 0: the whole URL is returned and the
    // comparison fails with the full text on show.
    return url.substr(url.find('?') + 1);
}

} // namespace

TEST(LongUrlBuilder, WritesThePairsInTheirFixedOrderWithTrimmedCutAndEncodedValues)
{
    struct Case
    {
        const char *name;
        // Changes a fresh base payload; the expected query beside it is the text after the '?'.
        std::function<void(ShareScenePayload &)> fill;
        std::string query;
    };
    // Declared before the cases because one lambda captures it by reference and runs later, in the
    // loop.
    const std::string title100(100, 'a');
    const Case cases[] = {
        {"numbers with three decimals", [](auto &) {},
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000"},
        {"optional pairs in order whatever the filling",
         [](auto &p) {
             // Filled in the reverse of the expected order (org, ent, t, c, thumb), so the order
             // of the output cannot come from the order of assignment.
             p.thumbnailUrl = "https://t.example/x.jpg";
             p.sharerName = "Ana";
             p.title = "Tor";
             p.entityId = "e1";
             p.organisationId = "o1";
         },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000&org=o1&ent=e1&t=Tor&c=Ana&thumb=https%3A%"
         "2F%2Ft.example%2Fx.jpg"},
        {"title trimmed", [](auto &p) { p.title = "  Tor  "; },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000&t=Tor"},
        {"blank title left out", [](auto &p) { p.title = "    "; },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000"},
        {"empty org left out", [](auto &p) { p.organisationId = ""; },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000"},
        {"title with umlaut, tilde and full stop", [](auto &p) { p.title = "Tor über ~."; },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000&t=Tor+%C3%BCber+~."},
        {"long title cut to 80", [&](auto &p) { p.title = title100; },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000&t=" + std::string(80, 'a')},
        // 79 letters and an emoji (two UTF-16 units): cutting at 80 would split the pair.
        {"emoji at the cut boundary is dropped whole",
         [](auto &p) { p.title = std::string(79, 'a') + "\xF0\x9F\x98\x80" + "b"; },
         "v=1&ses=ses1&vid=vid1&start=3.200&dur=15.000&t=" + std::string(79, 'a')},
        {"empty session and video ids are still written",
         [](auto &p) {
             p.sessionId.clear();
             p.videoId.clear();
             p.startSeconds = 0;
             p.durationSeconds = 12.5;
         },
         "v=1&ses=&vid=&start=0.000&dur=12.500"},
    };
    // Shared by all cases, so a build that kept anything from an earlier payload would spoil a
    // later row.
    const LongUrlBuilder builder(landing);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case; otherwise a title set by one row would still be there in the
        // next.
        auto payload = shareUrlScene();
        c.fill(payload);
        const auto url = builder.build(payload);
        EXPECT_EQ(url.substr(0, url.find('?')), landing + "/share/scene");
        EXPECT_EQ(query(url), c.query);
    }
}

TEST(LongUrlBuilder, SessionShareUrlCarriesTheTokenAsItIs)
{
    // Mixed case, '-' and '_' must come through unencoded and unchanged.
    EXPECT_EQ(LongUrlBuilder(landing).buildSessionShare("Ab-_9"),
              landing + "/share/session?v=1&share=Ab-_9");
}

TEST(LongUrlParser, ReadsBackWhatTheBuilderWrote)
{
    // The values contain a space, '&', '?' and '=', which would split or end a query pair if they
    // were written unencoded.
    auto payload = shareUrlScene();
    payload.organisationId = "o1";
    payload.entityId = "e 1";
    payload.title = "  Tor über & mehr  ";
    payload.sharerName = std::string(45, 'c');
    payload.thumbnailUrl = "https://t.example/x.jpg?a=1&b=2";
    payload.startSeconds = 1.25;
    payload.durationSeconds = 7.5;
    const auto parsed = LongUrlParser().parse(LongUrlBuilder(landing).build(payload));
    // ASSERT rather than EXPECT, because std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<LongUrlParseSuccess>(parsed));
    // Only two fields differ after the round trip: the title loses its outer blanks, and the
    // sharer's name of 45 letters is cut to 40.
    auto expected = payload;
    expected.title = "Tor über & mehr";
    expected.sharerName = std::string(40, 'c');
    EXPECT_EQ(std::get<LongUrlParseSuccess>(parsed).payload, SharePayload{expected});
}

TEST(LongUrlParser, ReportsTheFirstFailingStep)
{
    struct Case
    {
        std::string url;
        // Empty means that the URL must parse.
        std::optional<LongUrlParseError> error;
    };
    // The rows follow the order of the checks: path, kind, version, required parameters.
    // "/share/clip" without a query reports the kind, so the kind is checked before the version.
    // An unreadable version counts as missing, while 2 is readable but unsupported. A start of
    // 1e16 seconds is 1e19 milliseconds, above the signed 64-bit limit of about 9.22e18. A
    // negative start and a very long duration still parse, and a session link needs no video or
    // times.
    const Case cases[] = {
        {"https://h/share", LongUrlParseError::InvalidPath},
        {"https://h/other/scene?v=1&ses=a", LongUrlParseError::InvalidPath},
        {"https://h/share/clip?v=1&ses=a", LongUrlParseError::UnknownKind},
        {"https://h/share/Scene?v=1&ses=a", LongUrlParseError::UnknownKind},
        {"https://h/share/clip", LongUrlParseError::UnknownKind},
        {"https://h/share/scene?ses=a", LongUrlParseError::MissingVersion},
        {"https://h/share/scene?v=x&ses=a", LongUrlParseError::MissingVersion},
        {"https://h/share/scene?v=2&ses=a", LongUrlParseError::UnsupportedVersion},
        {"https://h/share/scene?v=1", LongUrlParseError::MissingRequiredParam},
        {"https://h/share/scene?v=1&ses=", LongUrlParseError::MissingRequiredParam},
        {"https://h/share/scene?v=1&ses=a&vid=b&start=x&dur=1",
         LongUrlParseError::MissingRequiredParam},
        {"https://h/share/scene?v=1&ses=a&start=1&dur=1", LongUrlParseError::MissingRequiredParam},
        {"https://h/share/scene?v=1&ses=a&vid=b&start=inf&dur=1",
         LongUrlParseError::MissingRequiredParam},
        {"https://h/share/scene?v=1&ses=a&vid=b&start=nan&dur=1",
         LongUrlParseError::MissingRequiredParam},
        // Its milliseconds do not fit 64 bits.
        {"https://h/share/scene?v=1&ses=a&vid=b&start=1e16&dur=1",
         LongUrlParseError::MissingRequiredParam},
        {"https://h/share/scene?v=1&ses=a&vid=b&start=-5&dur=1e9", std::nullopt},
        {"https://h/share/session?v=1&ses=s", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const auto parsed = LongUrlParser().parse(c.url);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<LongUrlParseFailure>(parsed));
            // Compares names instead of enum values, so a failed check prints readable text.
            EXPECT_STREQ(longUrlParseErrorName(std::get<LongUrlParseFailure>(parsed).error),
                         longUrlParseErrorName(*c.error));
        } else {
            EXPECT_TRUE(std::holds_alternative<LongUrlParseSuccess>(parsed));
        }
    }
}

TEST(LongUrlParser, ReadsASessionLinkDeeperInThePathAndTakesAnEmptyOrgAsAbsent)
{
    // "share/session" is found although a segment stands before it and another after it. In the
    // title '+' decodes to a space and %21 to '!'.
    const auto parsed =
        LongUrlParser().parse("https://h/x/share/session/extra?v=1&ses=s1&org=&t=A+b%21");
    ASSERT_TRUE(std::holds_alternative<LongUrlParseSuccess>(parsed));
    // The organisation stays unset here, so a parser that kept the empty "org=" as an empty string
    // would fail the comparison.
    ShareSessionPayload expected;
    expected.sessionId = "s1";
    expected.title = "A b!";
    EXPECT_EQ(std::get<LongUrlParseSuccess>(parsed).payload, SharePayload{expected});
}

TEST(ShortUrlBuilder, GivesTheSameUrlWithAndWithoutATrailingSlash)
{
    EXPECT_EQ(ShortUrlBuilder("https://go.example").build("AbC12345"),
              "https://go.example/AbC12345");
    EXPECT_EQ(ShortUrlBuilder("https://go.example/").build("AbC12345"),
              "https://go.example/AbC12345");
}

TEST(ShareCodeGenerator, CodesAndTokensUseTheirAlphabetAndLength)
{
    // Both generators get a pointer to this one source, so it has to outlive them, and their draws
    // alternate on one sequence.
    QRandomGenerator seeded(42);
    const ShareCodeGenerator codes(&seeded);
    const SessionShareTokenGenerator tokens(&seeded);
    const std::regex codePattern("^[A-Za-z0-9]{8}$");
    // The token alphabet has 64 symbols, 6 bits each, so 43 characters span 258 bits.
    const std::regex tokenPattern("^[A-Za-z0-9_-]{43}$");
    // Collects characters of codes only: tokens may also hold '-' and '_', which would push the
    // count past 26 + 26 + 10 = 62.
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        const auto code = codes.generate();
        EXPECT_TRUE(std::regex_match(code, codePattern)) << code;
        seen.insert(code.begin(), code.end());
        const auto token = tokens.generate();
        EXPECT_TRUE(std::regex_match(token, tokenPattern)) << token;
    }
    // 1600 draws from 62 symbols reach every one of them.
    EXPECT_EQ(seen.size(), 62u);
    // The default source is the platform's secure one.
    EXPECT_NE(ShareCodeGenerator().generate(), ShareCodeGenerator().generate());
}
