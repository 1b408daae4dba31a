#include "app/shared/views/dates/month_grid_model.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace zavro;

namespace {

std::vector<std::string> enabledDays(const MonthGridModel &grid)
{
    std::vector<std::string> days;
    for (const auto &cell : grid.days()->rows()) {
        const auto map = cell.toMap();
        if (map["enabled"].toBool() && map["inMonth"].toBool())
            days.push_back(map["date"].toString().toStdString());
    }
    return days;
}

TEST(MonthGridModel, ShowsSixWeeksFromMondayAndOffersOnlyTheDaysOfItsRange)
{
    MonthGridModel grid;
    grid.setToday(QDate(2026, 3, 18));
    grid.setFirst("2025-01-01");
    grid.setLast("2027-01-01");
    grid.setSelected("2026-03-18");
    const auto days = grid.days()->rows();
    ASSERT_EQ(days.size(), 42);
    // March 2026 starts on a Sunday: the grid opens on Monday 23 February.
    EXPECT_EQ(days.front().toMap()["date"], "2026-02-23");
    EXPECT_FALSE(days.front().toMap()["inMonth"].toBool());
    EXPECT_EQ(days[6].toMap()["date"], "2026-03-01");
    EXPECT_TRUE(days[23].toMap()["selected"].toBool());
    EXPECT_TRUE(days[23].toMap()["today"].toBool());

    // At the ends of the range the arrows stop, and days past it cannot be chosen.
    grid.setSelected("2027-01-01");
    EXPECT_FALSE(grid.canGoForward());
    EXPECT_EQ(enabledDays(grid), std::vector<std::string>{"2027-01-01"});
    EXPECT_FALSE(grid.choose("2027-01-02"));
    EXPECT_TRUE(grid.choose("2027-01-01"));
    grid.goForward();
    EXPECT_EQ(grid.month(), 1);
    grid.setSelected("2025-01-20");
    EXPECT_FALSE(grid.canGoBack());
    grid.goForward();
    EXPECT_EQ(grid.month(), 2);
    EXPECT_TRUE(grid.canGoBack());

    // A chosen day outside the range opens the nearest month the range reaches.
    grid.setSelected("2031-06-01");
    EXPECT_EQ(grid.year(), 2027);
    EXPECT_EQ(grid.month(), 1);
}

} // namespace
