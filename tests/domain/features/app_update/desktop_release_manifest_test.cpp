/*
 * Covers the rules behind desktop updates: how versions compare, when a release counts as newer or
 * as required, and what makes a manifest unusable. The comparison carries the other decisions,
 * with the build number as a tie-break. Parsing stops at the first broken rule and returns its
 * message, which the tests compare word for word.
 */
#include "domain/features/app_update/desktop_release_manifest.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;

TEST(DesktopReleaseManifest, ComparesVersionsByTheirFirstThreeNumbers)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Parts compare as numbers, so 1.10 beats 1.9.9. Missing parts count as 0, a fourth part is
    // ignored and spaces are trimmed. A part that is not purely a number also counts as 0:
    // "1.2.3-beta" reads as 1.2.0, and "x.1" as 0.1.
    const Case cases[] = {
        {"1.10", "1.9.9", 1},    {"2", "2.0.0", 0},      {"1.2.3-beta", "1.2.0", 0},
        {"1.2.3.9", "1.2.3", 0}, {"1.4.0", "1.4.1", -1}, {" 1 . 5 ", "1.5", 0},
        {"", "0.0.0", 0},        {"x.1", "0.1", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.a} + " vs " + c.b);
        EXPECT_EQ(compareSemver(c.a, c.b), c.expected);
    }
}

TEST(DesktopReleaseManifest, DecidesWhetherAnUpdateIsAvailableOrRequired)
{
    const DesktopPlatformRelease release{"1.4.0", 120, "1.2.0"};
    // The build decides only between equal versions: 120 beats 119 but not 120. With different
    // versions it has no say, so 1.4.0 is newer than 1.3.9 even at build 500, and not newer than
    // 1.10.0 at build 1.
    EXPECT_TRUE(release.isNewerThan(119, "1.4.0"));
    EXPECT_FALSE(release.isNewerThan(120, "1.4.0"));
    EXPECT_TRUE(release.isNewerThan(500, "1.3.9"));
    EXPECT_FALSE(release.isNewerThan(1, "1.10.0"));
    // The minimum itself is still allowed: 1.1.9 must update and 1.2.0 need not. Without a
    // minimum, no version is forced.
    EXPECT_TRUE(release.requiresUpdateFrom("1.1.9"));
    EXPECT_FALSE(release.requiresUpdateFrom("1.2.0"));
    EXPECT_FALSE((DesktopPlatformRelease{"1.4.0", 1, std::nullopt}).requiresUpdateFrom("0.1"));
}

TEST(DesktopReleaseManifest, NamesTheFirstBrokenRuleOfABlock)
{
    struct Case
    {
        const char *text;
        std::optional<std::string> failure;
    };
    // A null platform block or a null min_version counts as absent, and unknown platforms are
    // skipped. Numbers must be real integers: "120" and 1.5 are both refused. In the last case the
    // macos block is fine, yet the empty windows block fails the whole manifest.
    const Case cases[] = {
        {R"({"macos":{"version":"1.4.0","build":120,"url":"https://x"}})", std::nullopt},
        {R"({"windows":{"version":"1","build":1,"url":"u","min_version":null}})", std::nullopt},
        {"[]", "manifest is not an object"},
        {R"({"macos":null,"linux":{}})", "manifest has no known platform block"},
        {R"({"macos":5})", "platform block is not an object"},
        {R"({"macos":{"version":"","build":1,"url":"u"}})", R"(missing/invalid "version")"},
        {R"({"macos":{"version":"1","build":"120","url":"u"}})", R"(missing/invalid "build")"},
        {R"({"macos":{"version":"1","build":1.5,"url":"u"}})", R"(missing/invalid "build")"},
        {R"({"macos":{"version":"1","build":1}})", R"(missing/invalid "url")"},
        {R"({"macos":{"version":"1","build":1,"url":"u","min_version":2}})",
         R"(invalid "min_version")"},
        {R"({"macos":{"version":"1","build":1,"url":"u"},"windows":{}})",
         R"(missing/invalid "version")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto manifest = DesktopReleaseManifest::parse(Json::parse(c.text));
        // A parsed manifest maps to nullopt, so one comparison covers both success and the exact
        // message.
        EXPECT_EQ(manifest ? std::nullopt : manifest.failure().message(), c.failure);
    }
}

} // namespace
} // namespace zavro
