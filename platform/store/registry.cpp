/*
 * Serves the host's registry calls (wide and narrow) from the shared store's reg_keys and
 * reg_values tables. A key is a backslash-joined path under "HKLM" or "HKCU". An opened key is a
 * HandleTable entry holding that path and the access mask asked for; the two roots are never
 * stored and always resolve. Create, DeleteKey and Set run their existence checks and changes in
 * one WriteTransaction, so another process cannot change the key between the check and the write.
 * Narrow callers have text values converted to and from the stored wide form.
 */
#include "platform/store/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handle_table.h"
#include "platform/base/text.h"
#include "platform/store/database.h"

namespace {

using platform::store::Db;
using platform::store::kMaxNameChars;
using platform::store::kMaxValueBytes;
using platform::store::Statement;
using platform::store::WriteTransaction;

// The full path of an opened key and the access mask it was opened with; Set and DeleteValue test
// KEY_SET_VALUE against this mask, not against anything stored.
struct OpenKey {
  std::string path;
  REGSAM access;
};

// One table per process, made on first use; each handle is the address of its OpenKey.
platform::HandleTable<OpenKey>& Keys() {
  static platform::HandleTable<OpenKey> table;
  return table;
}

// The path a handle stands for; the predefined roots are always open.
std::optional<OpenKey> KeyOf(HKEY key) {
  // The roots stand for fixed paths with full access and have no table entry and no reg_keys row.
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{"HKLM", KEY_ALL_ACCESS};
  if (key == HKEY_CURRENT_USER) return OpenKey{"HKCU", KEY_ALL_ACCESS};
  // A copy of the entry is returned, so a RegCloseKey on another thread cannot free what the
  // caller is reading.
  if (auto open = Keys().Get(key)) return *open;
  return std::nullopt;
}

// base + "\" + each non-empty part of sub; nullopt for a part too long.
std::optional<std::string> Join(const std::string& base, std::string_view sub) {
  // Example: base "HKLM" and sub "a\\\\b\\" skip the empty parts and give "HKLM\a\b"; an empty sub
  // gives base itself. The length limit is in wide characters and applies to each part.
  std::string path = base;
  while (!sub.empty()) {
    std::size_t cut = sub.find('\\');
    std::string_view part = sub.substr(0, cut);
    if (platform::ToWide(part).size() > kMaxNameChars) return std::nullopt;
    if (!part.empty()) path.append("\\").append(part);
    sub = cut == std::string_view::npos ? std::string_view() : sub.substr(cut + 1);
  }
  return path;
}

// Needs Db() to be non-null; every caller checks that first. The roots have no row, so they are
// answered here.
bool KeyExists(const std::string& path) {
  if (path == "HKLM" || path == "HKCU") return true;
  Statement s(Db()->handle(), "SELECT 1 FROM reg_keys WHERE path=?1");
  return s.Bind(1, path).Step();
}

// Each open makes a new entry, so two opens of one key give two handles, and each must be closed.
LONG Hand(const std::string& path, REGSAM access, HKEY* result) {
  *result = static_cast<HKEY>(Keys().Add(std::make_shared<OpenKey>(OpenKey{path, access})));
  return ERROR_SUCCESS;
}

bool NameFits(std::string_view name) { return platform::ToWide(name).size() <= kMaxNameChars; }

LONG Create(HKEY key, std::string_view sub, REGSAM access, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto base = KeyOf(key);
  if (!base) return ERROR_INVALID_HANDLE;
  auto path = Join(base->path, sub);
  if (!path) return ERROR_INVALID_PARAMETER;
  auto* db = Db();
  if (!db) return ERROR_PATH_NOT_FOUND;
  WriteTransaction tx(*db);
  if (!tx.ok()) return ERROR_BUSY;
  // Read inside the transaction, before the inserts, so the disposition matches what the inserts
  // found.
  bool existed = KeyExists(*path);
  // Every ancestor exists as a key of its own, so it can be opened and deleted.
  std::string prefix;
  // Example: "HKLM\a\b" yields the prefixes "HKLM" (skipped), "HKLM\a" and "HKLM\a\b". OR IGNORE
  // leaves existing rows alone.
  std::string_view rest = *path;
  while (!rest.empty()) {
    std::size_t cut = rest.find('\\');
    prefix.append(prefix.empty() ? "" : "\\").append(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (prefix == "HKLM" || prefix == "HKCU") continue;
    // Returning here leaves the transaction uncommitted, and its destructor rolls back any
    // ancestors already inserted.
    if (!Statement(db->handle(), "INSERT OR IGNORE INTO reg_keys(path) VALUES(?1)")
             .Bind(1, prefix)
             .Run())
      return platform::store::WriteFailure();
  }
  if (!tx.Commit()) return platform::store::WriteFailure();
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  // A handle is given out only after the commit has succeeded.
  return Hand(*path, access, result);
}

LONG Open(HKEY key, std::string_view sub, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto base = KeyOf(key);
  if (!base) return ERROR_INVALID_HANDLE;
  auto path = Join(base->path, sub);
  if (!path) return ERROR_INVALID_PARAMETER;
  if (!Db()) return ERROR_PATH_NOT_FOUND;
  if (!KeyExists(*path)) return ERROR_FILE_NOT_FOUND;
  return Hand(*path, access, result);
}

LONG DeleteKey(HKEY key, std::string_view sub) {
  auto base = KeyOf(key);
  if (!base) return ERROR_INVALID_HANDLE;
  auto path = Join(base->path, sub);
  if (!path) return ERROR_INVALID_PARAMETER;
  // The path equals the base only when sub has no non-empty part; a root has no row to delete.
  if (*path == base->path && (*path == "HKLM" || *path == "HKCU")) return ERROR_ACCESS_DENIED;
  auto* db = Db();
  if (!db) return ERROR_PATH_NOT_FOUND;
  WriteTransaction tx(*db);
  if (!tx.ok()) return ERROR_BUSY;
  if (!KeyExists(*path)) return ERROR_FILE_NOT_FOUND;
  // The trailing backslash added below keeps "HKLM\a" from matching a sibling "HKLM\ab"; a key
  // that still has sub-keys is refused.
  Statement children(db->handle(), "SELECT 1 FROM reg_keys WHERE substr(path, 1, length(?1)) = ?1");
  if (children.Bind(1, *path + "\\").Step()) return ERROR_ACCESS_DENIED;
  // Values go first, in the same transaction, so no value outlives its key.
  Statement(db->handle(), "DELETE FROM reg_values WHERE key=?1").Bind(1, *path).Run();
  Statement(db->handle(), "DELETE FROM reg_keys WHERE path=?1").Bind(1, *path).Run();
  return tx.Commit() ? ERROR_SUCCESS : platform::store::WriteFailure();
}

// The stored type and bytes of a value.
struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

// The name is checked before the database is touched; a missing row gives ERROR_FILE_NOT_FOUND.
LONG Read(const std::string& path, std::string_view name, Value* out) {
  if (!NameFits(name)) return ERROR_INVALID_PARAMETER;
  if (!Db()) return ERROR_PATH_NOT_FOUND;
  Statement s(Db()->handle(), "SELECT type, data FROM reg_values WHERE key=?1 AND name=?2");
  if (!s.Bind(1, path).Bind(2, name).Step()) return ERROR_FILE_NOT_FOUND;
  out->type = static_cast<DWORD>(s.Int(0));
  out->data = s.Blob(1);
  return ERROR_SUCCESS;
}

// The host's query rule over a value already read.
LONG Answer(const Value& value, DWORD* type, BYTE* data, DWORD* size) {
  if (type) *type = value.type;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD room = *size;
  *size = static_cast<DWORD>(value.data.size());
  if (!data) return ERROR_SUCCESS;  // a size query
  return platform::store::CopyValueOut(value.data, data, room, size);
}

LONG Query(HKEY key, std::string_view name, bool narrow, DWORD* type, BYTE* data, DWORD* size) {
  auto open = KeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  Value value;
  if (LONG rc = Read(open->path, name, &value); rc != ERROR_SUCCESS) return rc;
  // The conversion runs before Answer, so a narrow caller is told the narrow size.
  if (narrow && platform::store::IsTextType(value.type))
    value.data = platform::store::WideTextToNarrow(value.data);
  return Answer(value, type, data, size);
}

LONG Set(HKEY key, std::string_view name, DWORD type, std::vector<BYTE> bytes) {
  auto open = KeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!NameFits(name) || bytes.size() > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  auto* db = Db();
  if (!db) return ERROR_PATH_NOT_FOUND;
  WriteTransaction tx(*db);
  if (!tx.ok()) return ERROR_BUSY;
  // Checked inside the transaction: a key deleted elsewhere after this handle was opened gives
  // ERROR_FILE_NOT_FOUND.
  if (!KeyExists(open->path)) return ERROR_FILE_NOT_FOUND;
  // OR REPLACE overwrites the type and data of an existing name.
  bool ok = Statement(db->handle(),
                      "INSERT OR REPLACE INTO reg_values(key, name, type, data) "
                      "VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, open->path)
                .Bind(2, name)
                .Bind(3, std::int64_t{type})
                .BindBlob(4, bytes)
                .Run();
  // When the insert fails, the transaction is not committed and its destructor rolls it back.
  return ok && tx.Commit() ? ERROR_SUCCESS : platform::store::WriteFailure();
}

LONG DeleteValue(HKEY key, std::string_view name) {
  auto open = KeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!NameFits(name)) return ERROR_INVALID_PARAMETER;
  auto* db = Db();
  if (!db) return ERROR_PATH_NOT_FOUND;
  Statement s(db->handle(), "DELETE FROM reg_values WHERE key=?1 AND name=?2");
  if (!s.Bind(1, open->path).Bind(2, name).Run()) return platform::store::WriteFailure();
  // Changes() counts the rows this statement deleted; 0 means the key had no such value, or the
  // key itself is gone.
  return db->Changes() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

std::string W(const WCHAR* s) { return platform::ToUtf8(s); }
// A null narrow name becomes the empty name.
std::string A(const char* s) { return s ? std::string(s) : std::string(); }

std::vector<BYTE> Bytes(const BYTE* data, DWORD size) {
  // Null data or an oversized value gives no bytes; the Set entry points have already rejected a
  // non-zero size with null data.
  if (!data || size > kMaxValueBytes) return {};
  return std::vector<BYTE>(data, data + size);
}

}  // namespace

extern "C" {

LONG RegCreateKeyExW(HKEY key, const WCHAR* sub_key, DWORD, WCHAR*, DWORD, REGSAM access,
                     SECURITY_ATTRIBUTES*, HKEY* result, DWORD* disposition) {
  return Create(key, W(sub_key), access, result, disposition);
}
LONG RegCreateKeyExA(HKEY key, const char* sub_key, DWORD, char*, DWORD, REGSAM access,
                     SECURITY_ATTRIBUTES*, HKEY* result, DWORD* disposition) {
  return Create(key, A(sub_key), access, result, disposition);
}
LONG RegOpenKeyExW(HKEY key, const WCHAR* sub_key, DWORD, REGSAM access, HKEY* result) {
  return Open(key, W(sub_key), access, result);
}
LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD, REGSAM access, HKEY* result) {
  return Open(key, A(sub_key), access, result);
}
LONG RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  // A closed or unknown handle is not in the table, so a second close reports
  // ERROR_INVALID_HANDLE.
  return Keys().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
LONG RegDeleteKeyW(HKEY key, const WCHAR* sub_key) { return DeleteKey(key, W(sub_key)); }
LONG RegDeleteKeyA(HKEY key, const char* sub_key) { return DeleteKey(key, A(sub_key)); }

LONG RegQueryValueExW(HKEY key, const WCHAR* value_name, DWORD*, DWORD* type, BYTE* data,
                      DWORD* size) {
  return Query(key, W(value_name), false, type, data, size);
}
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD*, DWORD* type, BYTE* data,
                      DWORD* size) {
  return Query(key, A(value_name), true, type, data, size);
}

LONG RegSetValueExW(HKEY key, const WCHAR* value_name, DWORD, DWORD type, const BYTE* data,
                    DWORD size) {
  if (size > kMaxValueBytes || (size && !data)) return ERROR_INVALID_PARAMETER;
  return Set(key, W(value_name), type, Bytes(data, size));
}
LONG RegSetValueExA(HKEY key, const char* value_name, DWORD, DWORD type, const BYTE* data,
                    DWORD size) {
  if (size > kMaxValueBytes || (size && !data)) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes = Bytes(data, size);
  // Narrow text is stored in the wide form, so the wide and narrow readers share one stored value.
  if (platform::store::IsTextType(type)) bytes = platform::store::NarrowTextToWide(bytes);
  return Set(key, A(value_name), type, std::move(bytes));
}
LONG RegDeleteValueW(HKEY key, const WCHAR* value_name) { return DeleteValue(key, W(value_name)); }
LONG RegDeleteValueA(HKEY key, const char* value_name) { return DeleteValue(key, A(value_name)); }

LONG RegGetValueW(HKEY key, const WCHAR* sub_key, const WCHAR* value_name, DWORD flags, DWORD* type,
                  void* data, DWORD* size) {
  HKEY sub = nullptr;
  // The open both checks that the sub-key exists and resolves its path. The handle is closed at
  // once, and the copy that KeyOf returns stays usable.
  if (LONG rc = RegOpenKeyExW(key, sub_key, 0, KEY_READ, &sub); rc != ERROR_SUCCESS) return rc;
  auto open = KeyOf(sub);
  RegCloseKey(sub);
  Value value;
  if (LONG rc = Read(open->path, W(value_name), &value); rc != ERROR_SUCCESS) return rc;
  // Only these three types map to a restriction flag; any other type gets 0 and passes only when
  // flags holds all of RRF_RT_ANY.
  DWORD want = value.type == REG_SZ       ? RRF_RT_REG_SZ
               : value.type == REG_BINARY ? RRF_RT_REG_BINARY
               : value.type == REG_DWORD  ? RRF_RT_REG_DWORD
                                          : 0;
  // Example: a stored REG_DWORD read with flags RRF_RT_REG_SZ gives want RRF_RT_REG_DWORD and
  // flags & want 0, so the call reports the type and fails with ERROR_UNSUPPORTED_TYPE.
  if (!(flags & want) && (flags & RRF_RT_ANY) != RRF_RT_ANY) {
    if (type) *type = value.type;
    return ERROR_UNSUPPORTED_TYPE;
  }
  return Answer(value, type, static_cast<BYTE*>(data), size);
}

}  // extern "C"
