// Printer data: named, typed values of a printer. A stored value answers a
// read first; a name the port's language monitor answers is then asked of
// the monitor, which talks to the printer.
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/printer_values.h"
#include "platform/spooler/queue_signal.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"
#include "platform/store/values.h"

using platform::store::Db;
using platform::store::Statement;

namespace {

// Local forms of the text helpers; a null narrow text reads as empty.
std::string Text(const WCHAR* s) { return platform::ToUtf8(s); }
std::string Text(const char* s) { return s ? s : ""; }

// A name must be present, non-empty and at most kMaxNameChars wide characters. Narrow names are
// measured after conversion, so both forms meet the same limit.
template <class Ch>
bool NameOk(const Ch* name) {
  return name && *name && platform::ToWide(Text(name)).size() <= platform::store::kMaxNameChars;
}

// A stored value answers first. The port's language monitor is asked only when no row exists, the
// query did not fail and the printer still exists. That ask can wait out another reader for
// seconds, and it refuses with ERROR_BUSY while a job waits for the port.
template <class Ch>
DWORD Get(HANDLE printer, const Ch* value_name, DWORD* type, BYTE* data, DWORD size,
          DWORD* needed) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!NameOk(value_name)) return ERROR_INVALID_PARAMETER;
  auto* db = Db();
  if (!db) return GetLastError();
  std::string name = Text(value_name);
  Statement s(db->handle(), "SELECT type, data FROM printer_data WHERE printer=?1 AND name=?2");
  if (s.Bind(1, handle->name).Bind(2, name).Step()) {
    auto value_type = static_cast<DWORD>(s.Int(0));
    std::vector<BYTE> value = s.Blob(1);
    // Text values are stored wide, so a narrow caller gets them converted, and the size it is told
    // matches what it receives.
    if (sizeof(Ch) == 1 && platform::store::IsTextType(value_type))
      value = platform::store::WideTextToNarrow(value);
    if (type) *type = value_type;
    // A null buffer is passed on with size 0.
    return platform::store::CopyValueOut(value, data, data ? size : 0, needed);
  }
  // A failed query is told apart from a missing row, so a read error never falls through to the
  // monitor.
  if (s.failed()) return ERROR_READ_FAULT;
  // A handle can outlive its printer; a deleted printer ends here instead of being asked of a
  // port.
  if (!platform::spooler::LoadPrinter(handle->name)) return ERROR_INVALID_PRINTER_NAME;
  return platform::spooler::AskMonitor(handle->name, name, type, data, size, needed);
}

// Needs administer access. Values over kMaxValueBytes are refused, as is a non-zero size with no
// data; a zero size with no data stores an empty value. Narrow text types are widened first, so
// the store holds one form.
template <class Ch>
DWORD Set(HANDLE printer, const Ch* value_name, DWORD type, const BYTE* data, DWORD size) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!platform::spooler::CanAdminister(*handle)) return ERROR_ACCESS_DENIED;
  if (!NameOk(value_name) || size > platform::store::kMaxValueBytes || (size && !data))
    return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> value(data, data + size);
  if (sizeof(Ch) == 1 && platform::store::IsTextType(type))
    value = platform::store::NarrowTextToWide(value);
  auto* db = Db();
  if (!db) return GetLastError();
  platform::store::WriteTransaction tx(*db);
  if (!tx.ok()) return ERROR_BUSY;
  // The printer's existence is checked inside the write transaction, so the check and the insert
  // commit together.
  Statement exists(db->handle(), "SELECT 1 FROM printers WHERE name=?1");
  if (!exists.Bind(1, handle->name).Step()) return ERROR_INVALID_PRINTER_NAME;
  // stored_at holds the wall-clock time of the write, which ReadStoredValue returns.
  bool ok = Statement(db->handle(),
                      "INSERT OR REPLACE INTO printer_data(printer, name, type, data, stored_at) "
                      "VALUES(?1, ?2, ?3, ?4, ?5)")
                .Bind(1, handle->name)
                .Bind(2, Text(value_name))
                .Bind(3, std::int64_t{type})
                .BindBlob(4, value)
                .Bind(5, platform::WallClockMs())
                .Run();
  if (!ok || !tx.Commit()) return platform::store::WriteFailure();
  // Who follows the queue shows the printer's state as it changes.
  platform::spooler::SignalQueueChange(handle->name);
  return ERROR_SUCCESS;
}

// Only stored values are deleted. A name that only the monitor answers gives ERROR_FILE_NOT_FOUND,
// as does a name with no row.
template <class Ch>
DWORD Delete(HANDLE printer, const Ch* value_name) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!platform::spooler::CanAdminister(*handle)) return ERROR_ACCESS_DENIED;
  if (!NameOk(value_name)) return ERROR_INVALID_PARAMETER;
  auto* db = Db();
  if (!db) return GetLastError();
  Statement s(db->handle(), "DELETE FROM printer_data WHERE printer=?1 AND name=?2");
  if (!s.Bind(1, handle->name).Bind(2, Text(value_name)).Run())
    return platform::store::WriteFailure();
  return db->Changes() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace

namespace platform::spooler {

// For the spooler's own use: text values come back narrow, along with the time they were stored. A
// missing store, a missing row and a failed query all give nullopt.
std::optional<StoredValue> ReadStoredValue(const std::string& printer, const std::string& name) {
  auto* db = Db();
  if (!db) return std::nullopt;
  Statement s(db->handle(),
              "SELECT type, data, stored_at FROM printer_data WHERE printer=?1 AND name=?2");
  if (!s.Bind(1, printer).Bind(2, name).Step()) return std::nullopt;
  StoredValue v{static_cast<DWORD>(s.Int(0)), s.Blob(1), s.Int(2)};
  if (platform::store::IsTextType(v.type)) v.bytes = platform::store::WideTextToNarrow(v.bytes);
  return v;
}

}  // namespace platform::spooler

extern "C" {

DWORD GetPrinterDataW(HANDLE printer, const WCHAR* value_name, DWORD* type, BYTE* data, DWORD size,
                      DWORD* needed) {
  return Get(printer, value_name, type, data, size, needed);
}
DWORD GetPrinterDataA(HANDLE printer, const char* value_name, DWORD* type, BYTE* data, DWORD size,
                      DWORD* needed) {
  return Get(printer, value_name, type, data, size, needed);
}
DWORD SetPrinterDataW(HANDLE printer, const WCHAR* value_name, DWORD type, const BYTE* data,
                      DWORD size) {
  return Set(printer, value_name, type, data, size);
}
DWORD SetPrinterDataA(HANDLE printer, const char* value_name, DWORD type, const BYTE* data,
                      DWORD size) {
  return Set(printer, value_name, type, data, size);
}
DWORD DeletePrinterDataW(HANDLE printer, const WCHAR* value_name) {
  return Delete(printer, value_name);
}
DWORD DeletePrinterDataA(HANDLE printer, const char* value_name) {
  return Delete(printer, value_name);
}

}  // extern "C"
