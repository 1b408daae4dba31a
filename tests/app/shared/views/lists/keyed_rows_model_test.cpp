/*
 * Feeds successive lists to a KeyedRowsModel and checks both the rows it ends up with and the
 * signals it sends on the way. Rows are matched by id: in the first test the id sits inside each
 * map, in the second it comes in a separate list beside typed values. The spies stay attached over
 * several updates, so their counts add up.
 */
#include "app/shared/views/lists/keyed_rows_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPoint>
#include <QSignalSpy>

namespace zavro {
namespace {

QVariantList rows(std::initializer_list<std::pair<const char *, int>> entries)
{
    QVariantList list;
    for (const auto &[id, value] : entries)
        list.push_back(
            QVariantMap{{QStringLiteral("id"), QString(id)}, {QStringLiteral("value"), value}});
    return list;
}

// Renders the model through RowRole as "id=value" pairs split by one space, so a single string
// comparison covers order, ids and values together.
std::string shown(const KeyedRowsModel &model)
{
    std::string text;
    for (int i = 0; i < model.rowCount(); ++i) {
        const auto row = model.data(model.index(i), KeyedRowsModel::RowRole).toMap();
        text += (text.empty() ? "" : " ") + row.value("id").toString().toStdString() + "=" +
                std::to_string(row.value("value").toInt());
    }
    return text;
}

TEST(KeyedRowsModel, AppliesEachListByIdWithoutEverResetting)
{
    KeyedRowsModel model;
    // The tester follows the model's signals and checks them against its contents; in Fatal mode
    // an inconsistency aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);

    struct Step
    {
        const char *name;
        QVariantList next;
        const char *shown;
    };
    // The steps run in order on one model, so each list is applied on top of the one before. The
    // third step needs an insert, a change and a removal at once; in the fourth the first c wins,
    // so 3 stays and 4 is dropped.
    const Step steps[] = {
        {"first list", rows({{"a", 1}, {"now", 0}, {"b", 2}}), "a=1 now=0 b=2"},
        {"the current-time row moves behind b", rows({{"a", 1}, {"b", 2}, {"now", 0}}),
         "a=1 b=2 now=0"},
        {"a changes, c comes, now goes", rows({{"c", 3}, {"a", 9}, {"b", 2}}), "c=3 a=9 b=2"},
        {"a repeated id is dropped", rows({{"c", 3}, {"c", 4}}), "c=3"},
        {"empty", {}, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        model.setRows(step.next);
        EXPECT_EQ(shown(model), step.shown);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(moves.count(), 1);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(model.indexOf(QStringLiteral("missing")), -1);
}

TEST(KeyedRowsModel, TypedRowsKeepTheirIdsBesideThemAndChangeOnlyWhereTheyDiffer)
{
    KeyedRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto points = [](std::initializer_list<int> xs) {
        QVariantList list;
        for (const int x : xs)
            list.push_back(QVariant::fromValue(QPoint(x, 0)));
        return list;
    };
    // A QPoint carries no id of its own, so the second argument names the rows by position: the
    // point with x = 2 is b.
    model.setRows(points({1, 2, 3}), {"a", "b", "c"});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Only b's value differs: one row is told, by the id it had.
    model.setRows(points({1, 7, 3}), {"a", "b", "c"});
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), model.indexOf("b"));
    EXPECT_EQ(model.data(model.index(1), KeyedRowsModel::IdRole).toString(), "b");
    EXPECT_EQ(model.data(model.index(1), KeyedRowsModel::RowRole).value<QPoint>(), QPoint(7, 0));
    // The same values again change nothing; a repeated id is dropped as for maps.
    model.setRows(points({1, 7, 3, 9}), {"a", "b", "c", "a"});
    // The spy was not cleared, so the count of 1 is still b's change from 2 to 7. The fourth
    // point, 9, repeats the id a and never becomes a row.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
} // namespace zavro
