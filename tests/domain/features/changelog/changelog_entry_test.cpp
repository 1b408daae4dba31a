#include "domain/features/changelog/changelog_entry.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;

TEST(ChangelogEntry, ReadsTheNotesAndNamesTheFirstUnreadableKey)
{
    struct Case
    {
        const char *body;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {R"({"version":" 1.4 ","bodyDe":"Neu","bodyEn":"New","releasedAt":"2024-03-01T10:00:00+01:00"})",
         std::nullopt},
        {R"({"version":"1.4","bodyDe":"  ","bodyEn":"New"})", "missing parameter bodyDe"},
        {R"({"version":"1.4","bodyDe":"Neu"})", "unexpected type for bodyEn: expected a text"},
        {R"({"version":1.4,"bodyDe":"Neu","bodyEn":"New"})",
         "unexpected type for version: expected a text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const auto entry = ChangelogEntry::fromAnswer(Json::parse(c.body));
        EXPECT_EQ(entry ? std::nullopt : entry.failure().message(), c.failure);
    }
    const auto entry = ChangelogEntry::fromAnswer(Json::parse(
        R"({"version":" 1.4 ","bodyDe":"Neu","bodyEn":"New","releasedAt":"2024-03-01T10:00:00+01:00"})"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->version, " 1.4 ");
    using namespace std::chrono;
    EXPECT_EQ(entry->releasedAt, sys_days{year{2024} / 3 / 1} + 9h);
    for (const char *code : {"en", "fr", "DE", ""})
        EXPECT_EQ(entry->bodyForLanguage(code), "New") << code;
    EXPECT_EQ(entry->bodyForLanguage("de"), "Neu");
    EXPECT_FALSE(ChangelogEntry::fromAnswer(
                     Json::parse(R"({"version":"1","bodyDe":"a","bodyEn":"b","releasedAt":"x"})"))
                     ->releasedAt);
}

} // namespace
} // namespace zavro
