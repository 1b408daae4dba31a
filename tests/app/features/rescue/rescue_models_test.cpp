#include "app/features/rescue/rescue_models.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(RescueModels, ByteCountsReadWithOneDecimalBelowAHundred)
{
    struct Case
    {
        std::int64_t bytes;
        const char *text;
    };
    constexpr std::int64_t mib = 1048576;
    const Case cases[] = {
        {0, "0 B"},       {-5, "0 B"},     {512, "512 B"},        {1023, "1023 B"},
        {1536, "1.5 kB"}, {mib, "1.0 MB"}, {150 * mib, "150 MB"}, {mib * mib * 1024, "1024 TB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(formatRescueBytes(c.bytes), c.text);
    }
}

TEST(RescueModels, TheScreenSpeaksTheFirstPreferredLanguageItKnowsElseGerman)
{
    struct Case
    {
        std::vector<std::string> preferred;
        const char *language;
    };
    const Case cases[] = {
        {{"en-GB", "de-DE"}, "en"},
        {{"fr-FR", "de-AT", "en-US"}, "de"},
        {{"fr-FR", "en_US"}, "en"},
        {{"fr-FR", "it-IT"}, "de"},
        {{}, "de"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preferred.empty() ? "none" : c.preferred.front());
        EXPECT_EQ(rescueLanguageFor(c.preferred), c.language);
    }
}
