/*
 * Tests a slot that holds one current renderer and swaps in a new one on release, while the old
 * one is disposed in the background. Closing disposes the current renderer too, but waits for the
 * released ones first. The fake numbers renderers in creation order and holds each disposal at a
 * gate, so a test decides in which order they may finish.
 */
#include "video_player/native/native_renderer_slot.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

struct FakeRenderer
{
    int number = 0;
};

/// Disposals wait for the test to let each one finish.
struct Slot
{
    int created = 0;
    std::vector<int> disposed;
    std::map<int, Completer<>> gates;
    bool failDisposal = false;
    NativeRendererSlot<FakeRenderer> slot{[this](std::shared_ptr<FakeRenderer>) {
                                              return std::make_shared<FakeRenderer>(
                                                  FakeRenderer{++created});
                                          },
                                          [this](std::shared_ptr<FakeRenderer> r) -> QCoro::Task<> {
                                              // The map makes the gate on first use, so a test may
                                              // open it before or after the disposal starts. The
                                              // copy shares its state with the one in the map.
                                              auto gate = gates[r->number];
                                              co_await gate;
                                              // Recorded before the throw, so a failing disposal
                                              // is listed as well.
                                              disposed.push_back(r->number);
                                              if (failDisposal)
                                                  throw std::runtime_error("dispose failed");
                                          },
                                          ZavroLogger("SlotTest")};
    std::vector<int> live() const
    {
        std::vector<int> numbers;
        for (const auto &r : slot.live())
            numbers.push_back(r->number);
        return numbers;
    }
};

} // namespace

TEST(NativeRendererSlot, ReleasesInTheBackgroundAndClosesOnlyAfterEveryDisposal)
{
    Slot s;
    auto first = s.slot.release();
    auto second = s.slot.release();
    // Two releases make two replacements; the third renderer counted here is the one the slot
    // started with.
    EXPECT_EQ(s.created, 3);
    EXPECT_EQ(s.slot.current()->number, 3);
    // The current renderer comes first, then the released ones in the order of their release.
    EXPECT_EQ(s.live(), (std::vector<int>{3, 1, 2}));

    s.gates[1].complete();
    EXPECT_EQ(s.live(), (std::vector<int>{3, 2}));
    auto closing = s.slot.close();
    s.gates[3].complete();
    // The last renderer waits for the released one still being disposed.
    EXPECT_EQ(s.disposed, (std::vector<int>{1}));
    s.gates[2].complete();
    // Gate 3 was opened before gate 2, yet renderer 3 is disposed last.
    EXPECT_EQ(s.disposed, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(s.live().empty());

    test::runTask(std::move(closing));
    // After close a release finishes without making a new renderer, so created stays at 3.
    auto after = s.slot.release();
    test::runTask(std::move(after));
    EXPECT_EQ(s.created, 3);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
}

TEST(NativeRendererSlot, SwallowsAReleasedRenderersFailureButNotTheLastOnes)
{
    Slot s;
    s.failDisposal = true;
    // Opened in advance for renderer 1, which is released, and for its replacement 2, which
    // close() disposes.
    for (int i = 1; i <= 2; ++i)
        s.gates[i].complete();
    test::runTask(s.slot.release());
    EXPECT_EQ(s.disposed, (std::vector<int>{1}));
    EXPECT_THROW(test::runTask(s.slot.close()), std::runtime_error);
    EXPECT_TRUE(s.live().empty());
}
