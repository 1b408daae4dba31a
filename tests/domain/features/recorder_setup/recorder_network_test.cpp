/*
 * Feeds scanned lists to RecorderUplinkNetwork::dedupedBySsid and compares the merged lists in
 * full, order included.
 */
#include "domain/features/recorder_setup/recorder_network.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

TEST(RecorderUplinkNetwork, MergesEntriesOfOneSsidAndDropsNamelessOnes)
{
    struct Case
    {
        const char *name;
        std::vector<RecorderUplinkNetwork> scanned;
        std::vector<RecorderUplinkNetwork> merged;
    };
    // The greater number is the stronger signal, also below zero: "Far" at -80 and -70 merges to
    // -70 and still sorts after "Mid" at -60. The nameless entry is dropped although its 90 is the
    // strongest of its scan.
    const Case cases[] = {
        {"the strongest signal, encrypted when any entry is",
         {{"Club", 40, false}, {"Club", 70, true}, {"", 90, false}},
         {{"Club", 70, true}}},
        {"an open entry after an encrypted one keeps it encrypted",
         {{"Club", -50, true}, {"Club", -80, false}},
         {{"Club", -50, true}}},
        {"strongest first",
         {{"Far", -80, false}, {"Near", -40, true}, {"Mid", -60, false}, {"Far", -70, false}},
         {{"Near", -40, true}, {"Mid", -60, false}, {"Far", -70, false}}},
        {"nothing left", {{"", -40, true}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecorderUplinkNetwork::dedupedBySsid(c.scanned), c.merged);
    }
}

} // namespace
