/*
 * Checks that the registry lists each missing document once, in the order of first reports, and
 * takes no further ids once it is full until one is forgotten.
 */
#include "data/repositories/sync/missing_document_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zavro;

TEST(MissingDocumentRegistry, KeepsFirstReportsInOrderUpToItsCapacity)
{
    MissingDocumentRegistry registry;
    registry.reportMissingDocument("b");
    registry.reportMissingDocument("");
    registry.reportMissingDocument("a");
    registry.reportMissingDocument("b");
    EXPECT_EQ(registry.snapshot(), (std::vector<std::string>{"b", "a"}));

    // "b" and "a" are in already, so the loop adds capacity - 2 further ids.
    for (std::size_t i = 0; registry.snapshot().size() < MissingDocumentRegistry::capacity; ++i)
        registry.reportMissingDocument("d" + std::to_string(i));
    registry.reportMissingDocument("new");
    registry.reportMissingDocument("a");
    const auto full = registry.snapshot();
    EXPECT_EQ(full.size(), MissingDocumentRegistry::capacity);
    EXPECT_EQ(std::count(full.begin(), full.end(), "new"), 0);
    EXPECT_EQ(full[1], "a");

    // An id that was not reported does no harm; removing "a" frees the one place that "new" then
    // takes.
    registry.forget({"a", "unknown"});
    registry.reportMissingDocument("new");
    EXPECT_EQ(registry.snapshot().back(), "new");
    EXPECT_EQ(registry.snapshot().front(), "b");
    registry.clear();
    EXPECT_TRUE(registry.snapshot().empty());
}
