#include "data/services/zavro_db/schema/zavro_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

using namespace zavro;

namespace {

std::string fixturePath(const std::string &name)
{
    return qEnvironmentVariable("ZAVRO_FIXTURES").toStdString() + "/zavro_db/" + name;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string masterDump(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    std::string out;
    while (query.executeStep()) {
        for (int i = 0; i < 4; ++i) {
            out += i == 0 ? "" : "|";
            out += query.getColumn(i).isNull() ? "NULL" : query.getColumn(i).getString();
        }
        out += '\n';
    }
    return out;
}

class ZavroSchemaTest : public testing::Test
{
protected:
    std::string path(const char *name = "zavro_db.sqlite") const { return m_dir.filePath(name).toStdString(); }
    SQLite::Database open(const char *name = "zavro_db.sqlite") const
    {
        return SQLite::Database(path(name), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZavroSchemaTest, AFreshFileHoldsTheGoldenVersion35Schema)
{
    auto db = open();
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    const auto dump = masterDump(db);
    if (qEnvironmentVariableIsSet("ZAVRO_WRITE_GOLDEN"))
        std::ofstream(fixturePath("schema_v35.txt")) << dump;
    EXPECT_EQ(dump, readFile(fixturePath("schema_v35.txt")));
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 35);
    EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);
}
