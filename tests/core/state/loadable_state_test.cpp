/*
 * Checks LoadableState, a value that is loading, loaded or failed, in its comparison, copying,
 * folding and text form. Equality depends on the kind first, then on the data and the isMutating
 * flag, or for a failed state on the identity of its Failure. Two failures with the same text
 * therefore make different states.
 */
#include "core/state/loadable_state.h"

#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <vector>

using namespace zavro;

namespace {
struct StorageData
{
    int bytes = 0;
    bool operator==(const StorageData &) const = default;
};
} // namespace

// Kinds of different data types are different types: comparing them does not even compile.
static_assert(!std::equality_comparable_with<LoadableLoading<int>, LoadableLoading<std::string>>);
// The same must hold for the state type that wraps the kinds, so that no implicit conversion opens
// a way to compare them.
static_assert(!std::equality_comparable_with<LoadableState<int>, LoadableState<std::string>>);

TEST(LoadableState, EqualityFollowsTheKindTheDataAndTheFailureIdentity)
{
    using State = LoadableState<int>;
    const Failure failure = Failure::network("offline");
    // Same kind and text as the failure above but created separately, so a state holding it must
    // not compare equal.
    const Failure lookAlike = Failure::network("offline");
    struct Case
    {
        const char *name;
        State a, b;
        bool equal;
    };
    // The second row shows that the flag defaults to false. The last two use 0 as data, so a
    // default-looking value can't be mistaken for another kind.
    const Case cases[] = {
        {"loading twice", LoadableLoading<int>{}, LoadableLoading<int>{}, true},
        {"same data and flag", LoadableLoaded<int>{3}, LoadableLoaded<int>{3, false}, true},
        {"other data", LoadableLoaded<int>{3}, LoadableLoaded<int>{4}, false},
        {"other flag", LoadableLoaded<int>{3, true}, LoadableLoaded<int>{3, false}, false},
        {"the same failure", LoadableFailed<int>{failure}, LoadableFailed<int>{failure}, true},
        {"an equal-looking failure", LoadableFailed<int>{failure}, LoadableFailed<int>{lookAlike},
         false},
        {"loading and loaded", LoadableLoading<int>{}, LoadableLoaded<int>{0}, false},
        {"loaded and failed", LoadableLoaded<int>{0}, LoadableFailed<int>{failure}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Compared in both directions, because equality must not depend on which side a state
        // stands.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(LoadableState, CopyWithChangesOnlyTheFlag)
{
    // The outer braces build the loaded state and the inner ones its vector.
    const LoadableLoaded<std::vector<int>> loaded{{1, 2, 3}};
    const auto mutating = loaded.copyWith(true);
    EXPECT_EQ(mutating.data, loaded.data);
    EXPECT_TRUE(mutating.isMutating);
    // The flag can be cleared again, and the copy above keeps its own flag, because copyWith
    // returns a new value.
    EXPECT_FALSE(mutating.copyWith(false).isMutating);
}

TEST(LoadableState, FoldCallsExactlyTheCallbackOfTheKind)
{
    const Failure failure = Failure::notFound("gone");
    const LoadableState<int> states[] = {LoadableLoading<int>{}, LoadableLoaded<int>{7, true},
                                         LoadableFailed<int>{failure}};
    const std::string expected[] = {"loading", "loaded 7 true", "failed NotFoundFailure"};
    for (int i = 0; i < 3; ++i) {
        // Starts at 0 for every state and is shared by the three callbacks, so a second callback
        // running would raise it to 2 even if the returned text were right.
        int calls = 0;
        const std::string folded = fold(
            states[i],
            [&] {
                ++calls;
                // An explicit std::string, so that this callback returns the same type as the
                // other two; a bare literal would give a const char pointer.
                return std::string("loading");
            },
            [&](int data, bool mutating) {
                ++calls;
                return "loaded " + std::to_string(data) + (mutating ? " true" : " false");
            },
            [&](const Failure &f) {
                ++calls;
                // Uses the kind's name and not the message, so "gone" doesn't appear in the
                // expected text.
                return std::string("failed ") + f.kindName();
            });
        EXPECT_EQ(folded, expected[i]);
        EXPECT_EQ(calls, 1);
    }
}

TEST(LoadableState, TextFormsNameTheKindTheTypeAndTheContents)
{
    // The state can't know how to print its data, so the caller passes a formatter. Here 12 bytes
    // become StorageData(12).
    const auto show = [](const StorageData &d) {
        return "StorageData(" + std::to_string(d.bytes) + ")";
    };
    const Failure failure = Failure::network("offline");
    EXPECT_EQ(loadableText<StorageData>(LoadableLoading<StorageData>{}, show),
              "LoadableLoading<StorageData>()");
    // The inner braces fill StorageData with 12 bytes, and the true after them is the isMutating
    // flag.
    EXPECT_EQ(loadableText<StorageData>(LoadableLoaded<StorageData>{{12}, true}, show),
              "LoadableLoaded<StorageData>(StorageData(12), isMutating: true)");
    // The failure is printed through its own toString(), so the expectation is built from that and
    // follows changes in its format.
    EXPECT_EQ(loadableText<StorageData>(LoadableFailed<StorageData>{failure}, show),
              "LoadableFailed<StorageData>(" + failure.toString() + ")");
    // A built-in type is named just as a struct is, and the flag is printed even when left at its
    // default.
    EXPECT_EQ(loadableText<int>(LoadableLoaded<int>{5}, [](int v) { return std::to_string(v); }),
              "LoadableLoaded<int>(5, isMutating: false)");
}
