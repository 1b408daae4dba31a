/*
 * Checks how upload progress for a session is put together from two sources, the recordings a box
 * reports and the bus. One test turns single recordings into progress, covering status words,
 * shares and segment counts. The others listen to a session's stream while figures are published
 * and compare the whole sequence, so a repeated or hidden value would show as well. The box's
 * figure takes precedence while there is one; otherwise the bus's value comes through.
 */
#include "domain/features/downloads/watch_upload_progress_use_case.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "tests/fakes/fake_watch_box_recordings_use_case.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;
using namespace zavro::test;

namespace {

using Progress = std::optional<UploadProgress>;

// Builds a recording from its upload fields alone. A figure left out stays empty instead of
// becoming 0, a difference the cases rely on.
BoxRecording uploadRecording(std::string sessionId, std::optional<std::string> status,
                             std::optional<double> progress = std::nullopt,
                             std::optional<std::int64_t> uploaded = std::nullopt,
                             std::optional<std::int64_t> total = std::nullopt,
                             bool excluded = false)
{
    BoxRecording r;
    r.sessionId = std::move(sessionId);
    r.uploadStatus = std::move(status);
    r.uploadProgress = progress;
    r.uploadSegmentsUploaded = uploaded;
    r.uploadSegmentsTotal = total;
    r.uploadExcluded = excluded;
    return r;
}

} // namespace

TEST(WatchUploadProgressUseCase, ReadsABoxRecordingsProgressFromItsStatusAndFigures)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        BoxRecording recording;
        Progress progress;
    };
    // The share comes from the recording's own figure, or else from the counts: 3 of 4 gives 0.75,
    // and a total of 0 gives 0.0 instead of a division by zero. Shares are held within 0 to 1.
    // Exclusion overrides the status and drops the figures, so 0.9 with 5 of 5 becomes 0.0 with no
    // total. Status words are matched by case, which leaves "Uploading" without any progress.
    const Case cases[] = {
        {"blocked is an error", uploadRecording("s", "blocked", 0.3),
         UploadProgress{UploadPhase::Error, 0.3, 0, std::nullopt}},
        {"excluded whatever its status", uploadRecording("s", "uploaded", 0.9, 5, 5, true),
         UploadProgress{UploadPhase::Excluded, 0.0, 0, std::nullopt}},
        {"the excluded word", uploadRecording("s", "excluded"),
         UploadProgress{UploadPhase::Excluded, 0.0, 0, std::nullopt}},
        {"3 of 4 segments", uploadRecording("s", "uploading", std::nullopt, 3, 4),
         UploadProgress{UploadPhase::Uploading, 0.75, 3, 4}},
        {"a total of 0 and no figure", uploadRecording("s", "uploading", std::nullopt, 3, 0),
         UploadProgress{UploadPhase::Uploading, 0.0, 3, 0}},
        {"1.2 is shown as 1.0", uploadRecording("s", "uploaded", 1.2),
         UploadProgress{UploadPhase::Uploaded, 1.0, 0, std::nullopt}},
        {"below 0 is 0", uploadRecording("s", "pending", -0.5),
         UploadProgress{UploadPhase::Pending, 0.0, 0, std::nullopt}},
        {"a NaN is 0", uploadRecording("s", "uploading", nan),
         UploadProgress{UploadPhase::Uploading, 0.0, 0, std::nullopt}},
        {"an unknown word", uploadRecording("s", "Uploading", 0.5), std::nullopt},
        {"no status", uploadRecording("s", std::nullopt, 0.5), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WatchUploadProgressUseCase::fromBoxRecording(c.recording), c.progress);
    }
}

TEST(WatchUploadProgressUseCase, TheBoxsFigureHidesTheCloudsWhileItHasOne)
{
    auto box = std::make_shared<FakeWatchBoxRecordingsUseCase>();
    auto bus = std::make_shared<UploadProgressBus>();
    WatchUploadProgressUseCase useCase(box, bus);
    std::vector<Progress> seen;
    // A failure of the box must not reach the listener, so each value has to be ok. The assertion
    // leaves only this callback, and a failed value would then be absent from the list.
    auto subscription = useCase.call("s1").listen([&seen](const Result<Progress> &value) {
        ASSERT_TRUE(value.ok());
        seen.push_back(value.value());
    });
    const UploadProgress cloud{UploadPhase::Uploading, 0.2, 1, 5};
    // The box has published nothing yet, so the bus's figure gets through.
    bus->update("v1", "s1", cloud);
    // The box's best of the session's recordings, other sessions left out.
    box->publish(std::vector<BoxRecording>{uploadRecording("s1", "pending", 0.0),
                                           uploadRecording("s1", "uploading", 0.5),
                                           uploadRecording("s2", "uploaded", 1.0)});
    // Hidden at first, since the box still has a figure for s1. The bus keeps it, and it appears
    // as soon as the box fails.
    bus->update("v1", "s1", UploadProgress{UploadPhase::Uploaded, 1.0, 5, 5});
    // A box that cannot be read gives the bus's figure back.
    box->publish(Failure::network("gone"));
    // A second failure leaves the bus's figure in place, and the equal value is not emitted again.
    box->publish(Failure::network("still gone"));

    // In the third value the box's uploading at 0.5 beats its pending recording, and the finished
    // upload of s2 plays no part. The total is empty because that recording carried no counts.
    EXPECT_EQ(seen,
              (std::vector<Progress>{std::nullopt, cloud,
                                     UploadProgress{UploadPhase::Uploading, 0.5, 0, std::nullopt},
                                     UploadProgress{UploadPhase::Uploaded, 1.0, 5, 5}}));
}

TEST(WatchUploadProgressUseCase, WithoutABoxTheBusSpeaksAlone)
{
    auto bus = std::make_shared<UploadProgressBus>();
    // A null box is a valid setup: the stream still starts with an empty value and then follows
    // the bus.
    WatchUploadProgressUseCase useCase(nullptr, bus);
    std::vector<Progress> seen;
    auto subscription = useCase.call("s1").listen(
        [&seen](const Result<Progress> &value) { seen.push_back(value.value()); });
    // A seed is enough to give the session a figure, without a report for any single video.
    bus->seedSessions({{"s1", UploadProgress{UploadPhase::Pending, 0.0, 0, std::nullopt}}});
    EXPECT_EQ(seen, (std::vector<Progress>{
                        std::nullopt, UploadProgress{UploadPhase::Pending, 0.0, 0, std::nullopt}}));
}
