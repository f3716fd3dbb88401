// Printers: open and close, enumerate and read them, and the default printer.
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/devmode_forms.h"
#include "platform/spooler/packer.h"
#include "platform/spooler/printer_names.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

using platform::Fail;
using platform::spooler::Chars;
using platform::spooler::CheckHandle;
using platform::spooler::PrinterHandle;
using platform::spooler::PrinterRow;
using platform::spooler::Text;
using platform::spooler::ValidPrinterName;
using platform::store::Db;
using platform::store::Statement;

// PRINTER_INFO_4 is declared here: nothing outside reads it yet.
struct PRINTER_INFO_4W {
  // Fill sets only the name and attributes of this record; the server name stays null from
  // value-initialisation, as pServerName does in levels 2 and 5.
  WCHAR* pPrinterName;
  WCHAR* pServerName;
  DWORD Attributes;
};
struct PRINTER_INFO_4A {
  char* pPrinterName;
  char* pServerName;
  DWORD Attributes;
};

namespace {

// Looks the printer up among the stored rows and registers a new handle carrying the row's own
// name, not the caller's text, so later calls on the handle reload the printer by that name; on
// any failure *printer is left null.
template <class Ch>
BOOL Open(const Ch* name, HANDLE* printer, DWORD access) {
  // Checked before *printer is written, so a null out-pointer is refused without side effects.
  if (!printer) return Fail(ERROR_INVALID_PARAMETER);
  *printer = nullptr;
  if (!ValidPrinterName(name)) return Fail(ERROR_INVALID_PRINTER_NAME);
  auto row = platform::spooler::LoadPrinter(Text(name));
  // No error is set here; the last error stays as the lookup left it.
  if (!row) return FALSE;
  auto handle = std::make_shared<PrinterHandle>();
  handle->name = row->name;
  // An access of 0, which is also what a null PRINTER_DEFAULTS passes, becomes use access:
  // OpenPrinterW(name, &h, nullptr) gets PRINTER_ACCESS_USE.
  handle->access = access ? access : PRINTER_ACCESS_USE;
  *printer = platform::spooler::AddHandle(std::move(handle));
  return TRUE;
}

// The local bit is always added, and the default bit follows the stored default name rather than
// the row. For example, stored attributes 0x804 on a printer that is no longer the default give
// 0x840, and 0x800 on the default printer give 0x844.
DWORD Attributes(const PrinterRow& r, const std::string& default_name) {
  DWORD a = r.attributes | PRINTER_ATTRIBUTE_LOCAL;
  return r.name == default_name ? a | PRINTER_ATTRIBUTE_DEFAULT : a & ~PRINTER_ATTRIBUTE_DEFAULT;
}

// Fills record i of the level asked for. Wide records carry the stored
// settings records; narrow ones get them converted.
template <class Ch>
void Fill(platform::spooler::Packer& p, DWORD level, std::size_t i, const PrinterRow& r,
          const std::string& default_name) {
  // The character type alone picks the W or A records, so Fill<WCHAR> and Fill<char> share one
  // body.
  constexpr bool wide = sizeof(Ch) == sizeof(WCHAR);
  auto form = [](const std::vector<BYTE>& dm) {
    // Stored settings records are wide; a narrow caller gets a copy converted by DevmodeWToA.
    return wide ? dm : platform::spooler::DevmodeWToA(dm);
  };
  using Info2 = std::conditional_t<wide, PRINTER_INFO_2W, PRINTER_INFO_2A>;
  using Info4 = std::conditional_t<wide, PRINTER_INFO_4W, PRINTER_INFO_4A>;
  using Info5 = std::conditional_t<wide, PRINTER_INFO_5W, PRINTER_INFO_5A>;
  using Info8 = std::conditional_t<wide, PRINTER_INFO_8W, PRINTER_INFO_8A>;
  using Dm = std::remove_pointer_t<decltype(Info2::pDevMode)>;
  if (level == 2) {
    Info2 info{};
    info.pPrinterName = p.Str<Ch>(r.name);
    info.pShareName = p.Str<Ch>(r.share_name);
    info.pPortName = p.Str<Ch>(r.port);
    info.pDriverName = p.Str<Ch>(r.driver);
    info.pComment = p.Str<Ch>(r.comment);
    info.pLocation = p.Str<Ch>(r.location);
    // The record's bytes are packed behind the fixed records, and pDevMode points at that copy
    // inside the caller's buffer.
    info.pDevMode = static_cast<Dm*>(p.Bytes(form(r.devmode)));
    info.pSepFile = p.Str<Ch>(r.sep_file);
    info.pPrintProcessor = p.Str<Ch>(r.print_processor);
    info.pDatatype = p.Str<Ch>(r.datatype);
    info.pParameters = p.Str<Ch>(r.parameters);
    info.Attributes = Attributes(r, default_name);
    info.Priority = r.priority;
    info.DefaultPriority = r.default_priority;
    info.StartTime = r.start_time;
    info.UntilTime = r.until_time;
    info.Status = r.status;
    // The job count is taken at read time from the queue, not from the row.
    info.cJobs = platform::spooler::CountJobs(r.name);
    p.Put(i, info);
  } else if (level == 4) {
    Info4 info{};
    info.pPrinterName = p.Str<Ch>(r.name);
    info.Attributes = Attributes(r, default_name);
    p.Put(i, info);
  } else if (level == 5) {
    Info5 info{};
    info.pPrinterName = p.Str<Ch>(r.name);
    info.pPortName = p.Str<Ch>(r.port);
    info.Attributes = Attributes(r, default_name);
    // Both timeouts are constants here, not values read from the row.
    info.DeviceNotSelectedTimeout = 15000;
    info.TransmissionRetryTimeout = 45000;
    p.Put(i, info);
  } else {
    Info8 info{};
    // With no global record stored, level 8 reports the printer's default record instead.
    const auto& dm = r.global_devmode.empty() ? r.devmode : r.global_devmode;
    info.pDevMode = static_cast<Dm*>(p.Bytes(form(dm)));
    p.Put(i, info);
  }
}

// This is the size of one fixed record; PackInto places the variable data after count × this size.
// The 0 for other levels is never used, because callers check the level first.
template <class Ch>
std::size_t FixedSize(DWORD level) {
  constexpr bool wide = sizeof(Ch) == sizeof(WCHAR);
  switch (level) {
    case 2: return wide ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_2A);
    case 4: return wide ? sizeof(PRINTER_INFO_4W) : sizeof(PRINTER_INFO_4A);
    case 5: return wide ? sizeof(PRINTER_INFO_5W) : sizeof(PRINTER_INFO_5A);
    case 8: return wide ? sizeof(PRINTER_INFO_8W) : sizeof(PRINTER_INFO_8A);
    default: return 0;
  }
}

// For three printers at level 2 wide, the fixed part is 3 × sizeof(PRINTER_INFO_2W), records 0 to
// 2 are filled in row order, and their texts follow.
template <class Ch>
BOOL Enum(DWORD flags, const Ch* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
          DWORD* returned) {
  if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if (level != 2 && level != 4 && level != 5) return Fail(ERROR_INVALID_LEVEL);
  if (name && Chars(name, 1) != 0) return Fail(ERROR_INVALID_NAME);  // local printers only
  // Without the local flag, the call succeeds with zero records before the database is touched.
  if (!(flags & PRINTER_ENUM_LOCAL)) return TRUE;
  if (!Db()) return FALSE;
  auto rows = platform::spooler::LoadPrinters();
  std::string default_name = platform::spooler::DefaultPrinterName();
  BOOL ok = platform::spooler::PackInto(buffer, size, needed, FixedSize<Ch>(level) * rows.size(),
                                        [&](auto& p) {
                                          for (std::size_t i = 0; i < rows.size(); ++i)
                                            Fill<Ch>(p, level, i, rows[i], default_name);
                                        });
  // *returned is set only when packing succeeded, so a size query leaves it at 0 while *needed
  // holds the bytes required.
  if (ok) *returned = static_cast<DWORD>(rows.size());
  return ok;
}

// The row is reloaded by the handle's name on each call, so a printer deleted since opening fails
// here. The single record goes at index 0.
template <class Ch>
BOOL Get(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  auto handle = CheckHandle(printer);
  if (!handle) return FALSE;
  if (level != 2 && level != 4 && level != 5 && level != 8) return Fail(ERROR_INVALID_LEVEL);
  auto row = platform::spooler::LoadPrinter(handle->name);
  if (!row) return FALSE;
  std::string default_name = platform::spooler::DefaultPrinterName();
  return platform::spooler::PackInto(buffer, size, needed, FixedSize<Ch>(level),
                                     [&](auto& p) { Fill<Ch>(p, level, 0, *row, default_name); });
}

}  // namespace

extern "C" {

BOOL OpenPrinterW(const WCHAR* printer_name, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
  return Open(printer_name, printer, defaults ? defaults->DesiredAccess : 0);
}

BOOL OpenPrinterA(const char* printer_name, HANDLE* printer, PRINTER_DEFAULTSA* defaults) {
  return Open(printer_name, printer, defaults ? defaults->DesiredAccess : 0);
}

// The handle is taken out of the table first, so no other call can find it. Then, under its lock,
// any document still open on it is ended before the handle is dropped.
BOOL ClosePrinter(HANDLE printer) {
  auto handle = platform::spooler::RemoveHandle(printer);
  if (!handle) return FALSE;
  std::lock_guard<std::mutex> lock(handle->mu);
  if (handle->doc) platform::spooler::EndDoc(*handle);
  return TRUE;
}

BOOL EnumPrintersW(DWORD flags, const WCHAR* name, DWORD level, BYTE* buffer, DWORD size,
                   DWORD* needed, DWORD* returned) {
  return Enum(flags, name, level, buffer, size, needed, returned);
}
BOOL EnumPrintersA(DWORD flags, const char* name, DWORD level, BYTE* buffer, DWORD size,
                   DWORD* needed, DWORD* returned) {
  return Enum(flags, name, level, buffer, size, needed, returned);
}

BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  return Get<WCHAR>(printer, level, buffer, size, needed);
}
BOOL GetPrinterA(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  return Get<char>(printer, level, buffer, size, needed);
}

// Sizes are in characters and include the terminator. For "Lab", need is 4: a null buffer or *size
// 3 sets *size to 4 with ERROR_INSUFFICIENT_BUFFER.
BOOL GetDefaultPrinterW(WCHAR* buffer, DWORD* size) {
  if (!size) return Fail(ERROR_INVALID_PARAMETER);
  if (!Db()) return FALSE;
  std::string name = platform::spooler::DefaultPrinterName();
  // An empty stored name means no default printer has been set.
  if (name.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  platform::WString w = platform::ToWide(name);
  auto need = static_cast<DWORD>(w.size() + 1);
  if (!buffer || *size < need) {
    *size = need;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  platform::WCopyBounded(buffer, need, w.c_str());
  *size = need;
  return TRUE;
}

// A null or empty name picks the first stored printer; a named one must exist and is stored under
// its row's spelling. The name replaces the previous 'default_printer' settings row.
BOOL SetDefaultPrinterW(const WCHAR* printer_name) {
  std::string name;
  if (printer_name && *printer_name) {
    if (!ValidPrinterName(printer_name)) return Fail(ERROR_INVALID_PRINTER_NAME);
    auto row = platform::spooler::LoadPrinter(Text(printer_name));
    if (!row) return FALSE;
    name = row->name;
  } else {
    auto rows = platform::spooler::LoadPrinters();  // none named: the first one
    if (rows.empty()) return Fail(ERROR_INVALID_PRINTER_NAME);
    name = rows.front().name;
  }
  auto* db = Db();
  if (!db) return FALSE;
  Statement s(db->handle(),
              "INSERT OR REPLACE INTO settings(name, value) VALUES('default_printer', ?1)");
  // A failed write reports the store's write-failure code as the last error.
  return s.Bind(1, name).Run() ? TRUE : Fail(platform::store::WriteFailure());
}

}  // extern "C"
