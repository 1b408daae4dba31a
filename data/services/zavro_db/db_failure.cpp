/*
 * Turns SQLite result codes and caught exceptions into Failure values and later tells which kind a
 * failure was. The classification travels as boolean marks in the support data, so the two queries
 * at the end read those marks and not the message. The overload for exceptions unpacks an SQLite
 * exception and hands its codes to the overload for codes.
 */
#include "data/services/zavro_db/db_failure.h"

#include "core/log/zavro_logger.h"

#include <SQLiteCpp/Exception.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cerrno>

namespace zavro {

namespace {

constexpr const char *diskFullKey = "diskFull";
constexpr const char *storageErrorKey = "storageError";

bool isStorageError(int resultCode)
{
    switch (resultCode) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOLFS: return true;
    default: return false;
    }
}

} // namespace

Failure databaseFailure(int resultCode, int extendedCode, int systemErrno, std::string_view text)
{
    // The low byte is the primary code, so an extended code is judged by its family:
    // SQLITE_IOERR_WRITE, 778, becomes 10, SQLITE_IOERR.
    const int primary = resultCode & 0xff;
    const bool diskFull =
        primary == SQLITE_FULL || (primary == SQLITE_IOERR && systemErrno == ENOSPC);
    nlohmann::ordered_json support = {
        {"sqliteCode", primary}, {"sqliteExtendedCode", extendedCode}, {diskFullKey, diskFull}};
    // Leaving here keeps the storage mark off a full disk, which may also be an SQLITE_IOERR.
    if (diskFull)
        return Failure::make(FailureKind::Unknown, "The device storage is full.", {}, support);
    if (isStorageError(primary)) {
        support["sqliteText"] = ZavroLogger::redact(text);
        support[storageErrorKey] = true;
        return Failure::make(FailureKind::Unknown,
                             "The local database could not be read or written.", {}, support);
    }
    return Failure::make(FailureKind::Unknown, "Database error: " + ZavroLogger::redact(text), {},
                         support);
}

Failure databaseFailure(const std::exception_ptr &error, int systemErrno)
{
    // The pointer must not be null. SQLite::Exception is a std::exception, so its handler has to
    // come first or the codes would be lost.
    try {
        std::rethrow_exception(error);
    } catch (const SQLite::Exception &e) {
        return databaseFailure(e.getErrorCode(), e.getExtendedErrorCode(), systemErrno, e.what());
    } catch (const FailureException &e) {
        return e.failure();
    } catch (const std::exception &e) {
        return Failure::unknown(ZavroLogger::redact(e.what()));
    } catch (...) {
        return Failure::unknown("unknown exception on the database thread");
    }
}

namespace {

bool flagged(const Failure &failure, const char *key)
{
    const auto *support = failure.supportData();
    if (!support || !support->is_object())
        return false;
    // A missing key or a value of another type counts as false; the type is tested first because
    // get would throw on it.
    const auto it = support->find(key);
    return it != support->end() && it->is_boolean() && it->get<bool>();
}

} // namespace

bool isDiskFull(const Failure &failure)
{
    return flagged(failure, diskFullKey);
}

bool isDatabaseStorageError(const Failure &failure)
{
    return flagged(failure, storageErrorKey);
}

} // namespace zavro
