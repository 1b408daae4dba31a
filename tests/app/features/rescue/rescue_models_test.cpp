/*
 * Checks how the user's ordered language tags are reduced to the one language of the rescue
 * screen.
 */
#include "app/features/rescue/rescue_models.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(RescueModels, TheScreenSpeaksTheFirstPreferredLanguageItKnowsElseGerman)
{
    struct Case
    {
        std::vector<std::string> preferred;
        const char *language;
    };
    // In the second case French is unknown and skipped, so de-AT wins before en-US. Underscores
    // work like hyphens.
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
