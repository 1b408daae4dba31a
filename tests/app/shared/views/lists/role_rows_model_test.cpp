/*
 * Checks that a RoleRowsModel publishes one role per named field and applies each new list by row
 * id without a reset. One test walks a single model through a series of lists and compares the
 * rows, read through their roles, after each step. The other numbers its rows by position first,
 * so the same titles in a new order count as changed rows. Signal spies tell the two outcomes
 * apart.
 */
#include "app/shared/views/lists/role_rows_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace zavro {
namespace {

QVariantList rows(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QVariantList list;
    for (const auto &[id, title] : entries)
        list.push_back(
            QVariantMap{{QStringLiteral("id"), QString(id)}, {QStringLiteral("title"), title}});
    return list;
}

/// The rows as their delegates read them: "rowId=title", each through its own role.
std::string shown(const RoleRowsModel &model)
{
    std::string text;
    for (int i = 0; i < model.rowCount(); ++i) {
        const auto at = model.index(i, 0);
        text += (text.empty() ? "" : " ") +
                model.data(at, model.roleOf("rowId")).toString().toStdString() + "=" +
                model.data(at, model.roleOf("title")).toString().toStdString();
    }
    return text;
}

TEST(RoleRowsModel, NamesARolePerFieldAndAppliesEachListByIdWithoutEverResetting)
{
    RoleRowsModel model({"title", "count"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy counts(&model, &RoleRowsModel::countChanged);

    const auto names = model.roleNames();
    EXPECT_EQ(names.value(model.roleOf("rowId")), "rowId");
    EXPECT_EQ(names.value(model.roleOf("title")), "title");
    EXPECT_EQ(names.value(model.roleOf("count")), "count");
    // Three names in all: the row id and the two fields given to the constructor. There is no
    // further role for the whole row.
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(model.roleOf("missing"), -1);

    struct Step
    {
        const char *name;
        QVariantList next;
        const char *shown;
    };
    // The lists are applied one after another to the same model, each starting from the rows left
    // before. When c comes twice the first one is kept, so the title is C and not D.
    const Step steps[] = {
        {"first list", rows({{"a", "A"}, {"b", "B"}, {"c", "C"}}), "a=A b=B c=C"},
        {"c moves to the front", rows({{"c", "C"}, {"a", "A"}, {"b", "B"}}), "c=C a=A b=B"},
        {"a changes in place, b goes", rows({{"c", "C"}, {"a", "A2"}}), "c=C a=A2"},
        {"a repeated id is dropped", rows({{"c", "C"}, {"c", "D"}}), "c=C"},
        {"empty", {}, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Only the change spy starts afresh for each step; resets, moves and count changes are
        // judged over the whole series.
        changes.clear();
        model.setRows(step.next);
        EXPECT_EQ(shown(model), step.shown);
        EXPECT_EQ(model.count(), model.rowCount());
        // A changed row tells its views that every field may have changed.
        for (const auto &change : changes)
            EXPECT_TRUE(change.at(2).value<QList<int>>().isEmpty());
        if (QString(step.name) == "a changes in place, b goes")
            EXPECT_EQ(changes.count(), 1);
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(moves.count(), 1);
    // The count runs 3, 3, 2, 1, 0, so the step that only moves c gives no cause for a signal.
    EXPECT_GE(counts.count(), 3);
    EXPECT_EQ(model.indexOf(QStringLiteral("missing")), -1);
    // A field a row lacks reads as no value.
    model.setRows(rows({{"a", "A"}}));
    // The role for count exists, but the row's map has only an id and a title.
    EXPECT_FALSE(model.data(model.index(0, 0), model.roleOf("count")).isValid());
    EXPECT_EQ(model.indexOf(QStringLiteral("a")), 0);
}

TEST(RoleRowsModel, NumberedRowsStayInTheirPlacesAndChangeThere)
{
    RoleRowsModel model({"title"});
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto titled = [](std::initializer_list<const char *> titles) {
        QVariantList list;
        for (const auto *title : titles)
            list.push_back(QVariantMap{{QStringLiteral("title"), title}});
        // Gives the rows ids by position, 0 and 1 for two titles, since the maps built above carry
        // none.
        return RoleRowsModel::numbered(list);
    };
    model.setRows(titled({"x", "y"}));
    EXPECT_EQ(shown(model), "0=x 1=y");
    inserts.clear();
    model.setRows(titled({"y", "x"}));
    EXPECT_EQ(shown(model), "0=y 1=x");
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(removes.count(), 0);
    // Ids 0 and 1 keep their places and each gets the other's title, hence two changes and no
    // insert or removal.
    EXPECT_EQ(changes.count(), 2);
    model.setRows(titled({"y"}));
    EXPECT_EQ(shown(model), "0=y");
    // Dropping to one title takes away id 1 and leaves row 0 as it was.
    EXPECT_EQ(removes.count(), 1);
}

} // namespace
} // namespace zavro
