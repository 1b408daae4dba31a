/*
 * Checks that a NamedRowsModel gives each named field its own role and turns each new list into
 * inserts, removals, moves and changes of rows matched by id. The tests set one list after another
 * on the same model and compare a text rendering of the rows, read through the roles, with the
 * expected one. Signal spies beside it show how the model got there, and none of them may see a
 * reset. Rows without an id of their own are numbered by position before they are set.
 */
#include "app/shared/views/lists/named_rows_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace zavro {
namespace {

QVariantMap row(const char *id, const char *title, int count)
{
    return {{QStringLiteral("id"), QString(id)},
            {QStringLiteral("title"), QString(title)},
            {QStringLiteral("count"), count}};
}

// Searches the role table backwards, from name to number, with -1 for a name it lacks. This reads
// what roleNames publishes and does not rely on the model's own roleOf.
int roleOf(const NamedRowsModel &model, const QByteArray &name)
{
    return model.roleNames().key(name, -1);
}

// Writes each row as "rowId=title/count", for example "a=Angriff/1", with one space between rows,
// so order and field values are compared in one go.
std::string shown(const NamedRowsModel &model)
{
    std::string text;
    for (int i = 0; i < model.rowCount(); ++i) {
        const auto at = model.index(i);
        text += (text.empty() ? "" : " ") +
                model.data(at, roleOf(model, "rowId")).toString().toStdString() + "=" +
                model.data(at, roleOf(model, "title")).toString().toStdString() + "/" +
                std::to_string(model.data(at, roleOf(model, "count")).toInt());
    }
    return text;
}

TEST(NamedRowsModel, ReadsEachFieldThroughItsOwnRoleAndAppliesListsByIdInPlace)
{
    NamedRowsModel model({"title", "count"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy counts(&model, &NamedRowsModel::countChanged);

    model.setRows({row("a", "Angriff", 1), row("b", "Abwehr", 2)});
    EXPECT_EQ(shown(model), "a=Angriff/1 b=Abwehr/2");
    // Two rows arriving in an empty model are told as one insert of a range, not as one insert per
    // row.
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(counts.count(), 1);

    // Swaps the two rows and raises b's count from 2 to 3 in the same call, so a move and a change
    // have to come out of one list.
    model.setRows({row("b", "Abwehr", 3), row("a", "Angriff", 1)});
    EXPECT_EQ(shown(model), "b=Abwehr/3 a=Angriff/1");
    // Swapping two neighbours takes a single move; the other row shifts as a result of it.
    EXPECT_EQ(moves.count(), 1);
    // Only b differs in content, so there is one change, and it names row 0, where b stands in the
    // new order. The ASSERT guards the front() that follows.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.front().at(0).toModelIndex().row(), 0);

    model.setRows({row("a", "Angriff", 1)});
    EXPECT_EQ(shown(model), "a=Angriff/1");
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(model.indexOf("a"), 0);
    EXPECT_EQ(model.indexOf("b"), -1);
    // The count went from 0 to 2 and from 2 to 1. The reordering in between kept two rows and must
    // not signal a count change.
    EXPECT_EQ(counts.count(), 2);
    EXPECT_EQ(resets.count(), 0);
}

TEST(NamedRowsModel, NamesTheIdAndEveryFieldAndReadsAMissingFieldAsInvalid)
{
    NamedRowsModel model({"title", "count"});
    const auto names = model.roleNames();
    // The id, the whole row for a delegate that hands it on, and the two fields.
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(names.value(NamedRowsModel::IdRole), "rowId");
    EXPECT_EQ(names.value(NamedRowsModel::RowRole), "row");
    EXPECT_NE(roleOf(model, "title"), -1);
    EXPECT_NE(roleOf(model, "count"), -1);

    // This row holds nothing but its id, so the title role exists while the row has no value for
    // it.
    model.setRows({QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}});
    EXPECT_FALSE(model.data(model.index(0), roleOf(model, "title")).isValid());
    // A role number the model did not hand out reads as invalid too.
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 40).isValid());
}

QVariantMap selectableRow(const char *id, const char *title, bool selected)
{
    return {{QStringLiteral("id"), QString(id)},
            {QStringLiteral("title"), QString(title)},
            {QStringLiteral("selected"), selected}};
}

TEST(NamedRowsModel, ReadsEachFieldByItsRoleAndNotifiesTheFieldsOfAChangedRowOnly)
{
    NamedRowsModel model({"title", "selected"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int title = model.roleOf("title");
    const int selected = model.roleOf("selected");
    EXPECT_EQ(model.roleNames().value(title), "title");
    EXPECT_EQ(model.roleNames().value(selected), "selected");
    EXPECT_EQ(model.roleNames().value(KeyedRowsModel::IdRole), "rowId");
    EXPECT_EQ(model.roleOf("missing"), -1);

    model.setRows({selectableRow("a", "Board A", true), selectableRow("b", "Board B", false)});
    EXPECT_EQ(model.data(model.index(1), title).toString(), "Board B");
    EXPECT_FALSE(model.data(model.index(1), selected).toBool());
    // With two rows set, index(2) is invalid and has to read as no value.
    EXPECT_FALSE(model.data(model.index(2), title).isValid());

    // Both spies start after the first list, so its insertion cannot blur the counts below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setRows({selectableRow("a", "Board A", false), selectableRow("b", "Board B", false)});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_FALSE(model.data(model.index(0), selected).toBool());
    // Row a alone changed, and no role is named: every field of it may have changed.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_TRUE(changes.at(0).at(2).value<QList<int>>().isEmpty());
}

// The maps hold no count field, although the model is built with one; the missing value is checked
// at the end of the test that uses them.
QVariantList titledRows(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QVariantList list;
    for (const auto &[id, title] : entries)
        list.push_back(
            QVariantMap{{QStringLiteral("id"), QString(id)}, {QStringLiteral("title"), title}});
    return list;
}

/// The rows as their delegates read them: "rowId=title", each through its own role.
std::string shownTitles(const NamedRowsModel &model)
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

TEST(NamedRowsModel, NamesARolePerFieldAndTellsEveryRoleOfARowChangedInPlace)
{
    NamedRowsModel model({"title", "count"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy counts(&model, &NamedRowsModel::countChanged);

    const auto names = model.roleNames();
    EXPECT_EQ(names.value(model.roleOf("rowId")), "rowId");
    EXPECT_EQ(names.value(model.roleOf("title")), "title");
    EXPECT_EQ(names.value(model.roleOf("count")), "count");
    // Beside the id and the fields, the whole row for a delegate that hands it on.
    EXPECT_EQ(names.value(NamedRowsModel::RowRole), "row");
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(model.roleOf("missing"), -1);

    struct Step
    {
        const char *name;
        QVariantList next;
        const char *shown;
    };
    // Each step builds on the rows left by the one before, so their order matters. In the
    // repeated-id step the first c wins and its title stays C, while D is dropped.
    const Step steps[] = {
        {"first list", titledRows({{"a", "A"}, {"b", "B"}, {"c", "C"}}), "a=A b=B c=C"},
        {"c moves to the front", titledRows({{"c", "C"}, {"a", "A"}, {"b", "B"}}), "c=C a=A b=B"},
        {"a changes in place, b goes", titledRows({{"c", "C"}, {"a", "A2"}}), "c=C a=A2"},
        {"a repeated id is dropped", titledRows({{"c", "C"}, {"c", "D"}}), "c=C"},
        {"empty", {}, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Clearing here limits the change checks to the current step, whereas the reset, move and
        // count spies add up over all steps.
        changes.clear();
        model.setRows(step.next);
        EXPECT_EQ(shownTitles(model), step.shown);
        EXPECT_EQ(model.count(), model.rowCount());
        // A changed row tells its views that every field may have changed.
        for (const auto &change : changes)
            EXPECT_TRUE(change.at(2).value<QList<int>>().isEmpty());
        // The step name selects the one list in which a surviving row gets new content: a goes
        // from A to A2. The removal of b must not add a change signal.
        if (QString(step.name) == "a changes in place, b goes") {
            EXPECT_EQ(changes.count(), 1);
        }
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(moves.count(), 1);
    // The row count runs 3, 3, 2, 1, 0 over the steps. The move to the front keeps it at 3, so it
    // is no reason for a signal.
    EXPECT_GE(counts.count(), 3);
    EXPECT_EQ(model.indexOf(QStringLiteral("missing")), -1);
    // A field a row lacks reads as no value.
    model.setRows(titledRows({{"a", "A"}}));
    EXPECT_FALSE(model.data(model.index(0, 0), model.roleOf("count")).isValid());
    EXPECT_EQ(model.indexOf(QStringLiteral("a")), 0);
}

// Numbered rows take their position as id, so new content at a position is a change of that row
// and not a move. From "0=x 1=y" to "0=y 1=x" both ids stay where they are and both titles change.
TEST(NamedRowsModel, NumberedRowsStayInTheirPlacesAndChangeThere)
{
    NamedRowsModel model({"title"});
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto titled = [](std::initializer_list<const char *> titles) {
        QVariantList list;
        for (const auto *title : titles)
            list.push_back(QVariantMap{{QStringLiteral("title"), title}});
        return NamedRowsModel::numbered(list);
    };
    model.setRows(titled({"x", "y"}));
    EXPECT_EQ(shownTitles(model), "0=x 1=y");
    // Forgets the insert made by the first list; the other two spies are left alone, as they
    // should have seen nothing yet.
    inserts.clear();
    model.setRows(titled({"y", "x"}));
    EXPECT_EQ(shownTitles(model), "0=y 1=x");
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(removes.count(), 0);
    EXPECT_EQ(changes.count(), 2);
    model.setRows(titled({"y"}));
    EXPECT_EQ(shownTitles(model), "0=y");
    // A shorter list loses its last number: id 1 goes, while row 0 still reads y and stays.
    EXPECT_EQ(removes.count(), 1);
}

} // namespace
} // namespace zavro
