/*
 * Checks that upload progress answers are read entry by entry, so that one bad entry does not cost
 * the others.
 */
#include "data/services/remote/responses/upload_progress_wire.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

TEST(UploadProgressWire, ReadsEachEntryLenientlyAndSkipsTheUnreadable)
{
    // Progress is clamped to 0 through 1, so 1.7 gives 1.0 and -0.2 gives 0.0, and segment counts
    // lose their fraction. An unknown status, a status that is not text or an entry that is no
    // object drops the entry. A progress sent as text just reads as 0.0.
    const auto body = nlohmann::ordered_json::parse(R"({"data": {
        "b": {"uploadStatus": "uploading", "uploadProgress": 1.7, "segmentsUploaded": 12.9,
              "segmentsTotal": 40},
        "a": {"uploadStatus": "failed", "uploadProgress": -0.2},
        "c": {"uploadStatus": "done"},
        "d": 5,
        "e": {"uploadStatus": "pending", "uploadProgress": "0.5", "segmentsTotal": 3.5},
        "f": {"uploadStatus": 1}
    }})");
    const UploadProgressMap expected{
        {"b", {UploadPhase::Uploading, 1.0, 12, 40}},
        {"a", {UploadPhase::Error, 0.0, 0, std::nullopt}},
        {"e", {UploadPhase::Pending, 0.0, 0, 3}},
    };
    EXPECT_EQ(UploadProgressWire::fromResponseBody(body), expected);
}

TEST(UploadProgressWire, ABodyWithoutADataObjectIsEmpty)
{
    for (const char *text : {R"({})", R"({"data": []})", R"({"data": null})", "[]"})
        EXPECT_TRUE(
            UploadProgressWire::fromResponseBody(nlohmann::ordered_json::parse(text)).empty())
            << text;
    // Matching is case-sensitive: "Uploaded" with a capital gives no phase.
    EXPECT_EQ(UploadProgressWire::phaseFromWire("excluded"), UploadPhase::Excluded);
    EXPECT_EQ(UploadProgressWire::phaseFromWire("Uploaded"), std::nullopt);
    EXPECT_EQ(UploadProgressWire::phaseFromWire(std::nullopt), std::nullopt);
}

} // namespace
} // namespace zavro
