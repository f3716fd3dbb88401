// Prepared statements kept for reuse. A command runs the same few statements
// many times (a printer is looked up a dozen times while a card is printed),
// and preparing one costs more than running it. Each connection's idle
// statements are kept by their text until the connection closes.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace platform::store {

// A connection whose statements may be kept: from its open to its close.
void KeepStatementsOf(sqlite3* db);
// Finalizes the connection's idle statements; call before closing it.
void DropStatementsOf(sqlite3* db);

// An idle statement of db prepared from sql, reset and unbound; null when
// there is none.
sqlite3_stmt* TakeStatement(sqlite3* db, std::string_view sql);
// Keeps stmt (prepared from sql) for the next TakeStatement, after resetting
// it: a statement left stepping would hold its read snapshot of the file.
// Finalizes it instead when its connection keeps no statements.
void GiveBackStatement(sqlite3_stmt* stmt, std::string_view sql);

}  // namespace platform::store
