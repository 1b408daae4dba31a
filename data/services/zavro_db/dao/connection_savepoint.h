#pragma once

#include "data/services/zavro_db/db_connection.h"

#include <utility>

namespace zavro {

/// Runs `work` (returning a `Result`) inside a savepoint of `connection`: kept when it succeeds,
/// undone when it fails or throws. Database thread only; nested calls undo only their own work.
template <typename Work> auto inSavepoint(DbConnection &connection, Work &&work) -> decltype(work())
{
    connection.beginSavepoint();
    try {
        auto result = std::forward<Work>(work)();
        if (result.ok())
            connection.releaseSavepoint();
        else
            connection.rollbackSavepoint();
        return result;
    } catch (...) {
        connection.rollbackSavepoint();
        throw;
    }
}

} // namespace zavro
