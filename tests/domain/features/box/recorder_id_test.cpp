/*
 * Pins which texts count as a recorder id: 1 to 128 ASCII characters, starting with a letter or
 * digit and going on with letters, digits, "_" or "-".
 */
#include "domain/features/box/recorder_id.h"

#include <gtest/gtest.h>

#include <string>

using namespace zavro;

TEST(RecorderId, TakesTheNodeIdPatternAndRefusesEverythingElse)
{
    struct Case
    {
        std::string id;
        bool valid;
    };
    // The NUL case passes its length of 4 explicitly; without it the string would end at "bo",
    // which is a valid id. The newline case guards against a pattern match that tolerates a
    // trailing line end.
    const Case cases[] = {
        {"box-1", true},
        {"A", true},
        {"9_box-x", true},
        {std::string(128, 'b'), true},
        {"", false},
        {"../x", false},
        {"a%", false},
        {std::string(129, 'b'), false},
        {std::string("box") + '\n', false},
        {std::string("bo\0x", 4), false},
        {"_box", false},
        {"-box", false},
        {"box.local", false},
        {"b\xc3\xa4x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isValidRecorderId(c.id), c.valid);
    }
}
