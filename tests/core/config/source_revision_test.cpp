#include "core/config/source_revision.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(SourceRevision, TakesFortyHexDigitsLowerCasedAndCallsAnythingElseUnknown)
{
    struct Case
    {
        const char *text;
        const char *revision;
    };
    const Case cases[] = {
        {"0123456789abcdef0123456789abcdef01234567", "0123456789abcdef0123456789abcdef01234567"},
        {"0123456789ABCDEF0123456789ABCDEF01234567", "0123456789abcdef0123456789abcdef01234567"},
        {" 0123456789abcdef0123456789abcdef01234567\n", "0123456789abcdef0123456789abcdef01234567"},
        {"", "unknown"},                                          // no checkout
        {"0123456789abcdef0123456789abcdef0123456", "unknown"},   // one digit short
        {"0123456789abcdef0123456789abcdef012345678", "unknown"}, // one too many
        {"0123456789abcdef0123456789abcdef0123456g", "unknown"},
        {"fatal: not a git repository (or any paren", "unknown"},
        {"01234567", "unknown"}, // an abbreviated revision
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(revisionOrUnknown(c.text), c.revision);
    }
    // Whatever the build was made from, the compiled revision has one of the two forms.
    const auto compiled = sourceRevision();
    EXPECT_TRUE(compiled == "unknown" || revisionOrUnknown(compiled) == compiled) << compiled;
}
