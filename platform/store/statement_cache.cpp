#include "platform/store/statement_cache.h"

#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::store {
namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Idle = std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>>;

struct Kept {
  std::mutex lock;
  std::unordered_map<sqlite3*, Idle> by_connection;
};

// Never destroyed: another thread may still give a statement back while
// the process exits and static objects go.
Kept& Table() {
  alignas(Kept) static unsigned char storage[sizeof(Kept)];
  static Kept* const kept = new (storage) Kept;
  return *kept;
}

}  // namespace

void KeepStatementsOf(sqlite3* db) {
  Kept& t = Table();
  std::lock_guard guard(t.lock);
  // Statements already kept under this address belong to a connection that
  // was left open across fork() and never closed: they are not this one's.
  // They are forgotten, not finalized; their connection is not ours to touch.
  t.by_connection[db].clear();
}

void DropStatementsOf(sqlite3* db) {
  Idle idle;
  {
    Kept& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.by_connection.find(db);
    if (it == t.by_connection.end()) return;
    idle = std::move(it->second);
    t.by_connection.erase(it);
  }
  for (auto& [sql, statements] : idle)
    for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
}

sqlite3_stmt* TakeStatement(sqlite3* db, std::string_view sql) {
  Kept& t = Table();
  std::lock_guard guard(t.lock);
  auto connection = t.by_connection.find(db);
  if (connection == t.by_connection.end()) return nullptr;
  auto it = connection->second.find(sql);
  if (it == connection->second.end() || it->second.empty()) return nullptr;
  sqlite3_stmt* stmt = it->second.back();
  it->second.pop_back();
  return stmt;
}

void GiveBackStatement(sqlite3_stmt* stmt, std::string_view sql) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  sqlite3* db = sqlite3_db_handle(stmt);
  {
    Kept& t = Table();
    std::lock_guard guard(t.lock);
    auto connection = t.by_connection.find(db);
    if (connection != t.by_connection.end()) {
      auto it = connection->second.find(sql);
      if (it == connection->second.end())
        it = connection->second.emplace(std::string(sql), std::vector<sqlite3_stmt*>()).first;
      it->second.push_back(stmt);
      return;
    }
  }
  sqlite3_finalize(stmt);
}

}  // namespace platform::store
