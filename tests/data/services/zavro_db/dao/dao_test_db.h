#pragma once

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace zavro::test {

/// The App's database in a fresh temporary file, at the current schema.
class DaoTestDb : public testing::Test
{
protected:
    std::string path() const { return m_dir.filePath("zavro_db.sqlite").toStdString(); }

    void reopen()
    {
        m_db.reset();
        m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration());
    }

    /// The file's bytes, after closing the database so that everything has reached it.
    std::string fileBytes()
    {
        m_db.reset();
        std::ifstream file(path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration());
        return bytes;
    }

    std::vector<SqlRow> rows(std::string sql)
    {
        return runTask(m_db->customSelect(std::move(sql))).value();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ZavroDb> m_db = std::make_unique<ZavroDb>(path(), appSchemaMigration());
};

} // namespace zavro::test
