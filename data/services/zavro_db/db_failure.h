#pragma once

#include "core/result/failure.h"

#include <exception>
#include <string_view>

namespace zavro {

/// The failure a database error becomes where it leaves the database thread. Only SQLITE_FULL,
/// or an I/O error whose system error is ENOSPC, is a full disk (see `isDiskFull`); other I/O,
/// open and corruption errors get a generic storage text; the rest carry SQLite's redacted text.
/// The codes travel in the support data under "sqliteCode" and "sqliteExtendedCode".
Failure databaseFailure(int resultCode, int extendedCode, int systemErrno, std::string_view text);

/// The failure of whatever a database call threw: an SQLite exception as above, a thrown Failure
/// as it is, anything else an unknown failure with the exception's redacted text.
Failure databaseFailure(const std::exception_ptr &error, int systemErrno = 0);

/// True for a database failure caused by a full disk.
bool isDiskFull(const Failure &failure);
/// True for a database failure with the generic storage text: the file could not be opened, read
/// or written (I/O, open, permission and corruption errors), not a full disk.
bool isDatabaseStorageError(const Failure &failure);

} // namespace zavro
