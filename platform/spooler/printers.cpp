// Printers: open and close, add and delete, enumerate, read and change their
// properties and settings records, and the default printer.
#include <string>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/devmode_forms.h"
#include "platform/spooler/packer.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

using platform::Fail;
using platform::spooler::CheckHandle;
using platform::spooler::PrinterHandle;
using platform::spooler::PrinterRow;
using platform::store::Db;
using platform::store::Statement;

// PRINTER_INFO_4 is declared here: nothing outside reads it yet.
struct PRINTER_INFO_4W {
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

// Longest property text taken from a caller.
constexpr std::size_t kMaxTextChars = 1024;

std::string Text(const WCHAR* s) { return platform::ToUtf8(s); }
std::string Text(const char* s) { return s ? s : ""; }
std::size_t Chars(const WCHAR* s, std::size_t max) { return platform::WLenBounded(s, max); }
std::size_t Chars(const char* s, std::size_t max) { return platform::LenBounded(s, max); }

template <class Ch>
bool ValidPrinterName(const Ch* name) {
  std::size_t n = name ? Chars(name, platform::spooler::kMaxPrinterNameChars + 1) : 0;
  if (n == 0 || n > platform::spooler::kMaxPrinterNameChars) return false;
  std::string s = Text(name);
  return s.find_first_of("\\,") == std::string::npos;
}

template <class Ch>
BOOL Open(const Ch* name, HANDLE* printer, DWORD access) {
  if (!printer) return Fail(ERROR_INVALID_PARAMETER);
  *printer = nullptr;
  if (!ValidPrinterName(name)) return Fail(ERROR_INVALID_PRINTER_NAME);
  auto row = platform::spooler::LoadPrinter(Text(name));
  if (!row) return FALSE;
  auto handle = std::make_shared<PrinterHandle>();
  handle->name = row->name;
  handle->access = access ? access : PRINTER_ACCESS_USE;
  *printer = platform::spooler::AddHandle(std::move(handle));
  return TRUE;
}

DWORD Attributes(const PrinterRow& r, const std::string& default_name) {
  DWORD a = r.attributes | PRINTER_ATTRIBUTE_LOCAL;
  return r.name == default_name ? a | PRINTER_ATTRIBUTE_DEFAULT : a & ~PRINTER_ATTRIBUTE_DEFAULT;
}

// Fills record i of the level asked for. Wide records carry the stored
// settings records; narrow ones get them converted.
template <class Ch>
void Fill(platform::spooler::Packer& p, DWORD level, std::size_t i, const PrinterRow& r,
          const std::string& default_name) {
  constexpr bool wide = sizeof(Ch) == sizeof(WCHAR);
  auto form = [](const std::vector<BYTE>& dm) {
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
    info.DeviceNotSelectedTimeout = 15000;
    info.TransmissionRetryTimeout = 45000;
    p.Put(i, info);
  } else {
    Info8 info{};
    const auto& dm = r.global_devmode.empty() ? r.devmode : r.global_devmode;
    info.pDevMode = static_cast<Dm*>(p.Bytes(form(dm)));
    p.Put(i, info);
  }
}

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

template <class Ch>
BOOL Enum(DWORD flags, const Ch* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
          DWORD* returned) {
  if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if (level != 2 && level != 4 && level != 5) return Fail(ERROR_INVALID_LEVEL);
  if (name && Chars(name, 1) != 0) return Fail(ERROR_INVALID_NAME);  // local printers only
  if (!(flags & PRINTER_ENUM_LOCAL)) return TRUE;
  if (!Db()) return FALSE;
  auto rows = platform::spooler::LoadPrinters();
  std::string default_name = platform::spooler::DefaultPrinterName();
  BOOL ok = platform::spooler::PackInto(buffer, size, needed, FixedSize<Ch>(level) * rows.size(),
                                        [&](auto& p) {
                                          for (std::size_t i = 0; i < rows.size(); ++i)
                                            Fill<Ch>(p, level, i, rows[i], default_name);
                                        });
  if (ok) *returned = static_cast<DWORD>(rows.size());
  return ok;
}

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

// Stores a printer's row: a new one, or the changed properties of an old one
// (bumping its settings-change counter).
BOOL Store(const PrinterRow& r, bool adding) {
  auto* db = Db();
  if (!db) return FALSE;
  platform::store::WriteTransaction tx(*db);
  if (!tx.ok()) return Fail(ERROR_BUSY);
  if (adding) {
    Statement exists(db->handle(), "SELECT 1 FROM printers WHERE name=?1");
    if (exists.Bind(1, r.name).Step()) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    if (!Statement(db->handle(), "INSERT INTO printers(name, port, driver) VALUES(?1,?2,?3)")
             .Bind(1, r.name)
             .Bind(2, r.port)
             .Bind(3, r.driver)
             .Run())
      return Fail(ERROR_WRITE_FAULT);
  }
  Statement s(db->handle(),
              "UPDATE printers SET port=?2, driver=?3, share_name=?4, comment=?5, location=?6, "
              "sep_file=?7, print_processor=?8, datatype=?9, parameters=?10, attributes=?11, "
              "priority=?12, default_priority=?13, start_time=?14, until_time=?15, "
              "devmode=?16, global_devmode=?17, change_count=change_count+?18 WHERE name=?1");
  int i = 1;
  for (const std::string* t : {&r.name, &r.port, &r.driver, &r.share_name, &r.comment, &r.location,
                               &r.sep_file, &r.print_processor, &r.datatype, &r.parameters})
    s.Bind(i++, *t);
  for (DWORD n : {r.attributes & ~PRINTER_ATTRIBUTE_DEFAULT, r.priority, r.default_priority,
                  r.start_time, r.until_time})
    s.Bind(i++, std::int64_t{n});
  r.devmode.empty() ? s.BindNull(i++) : s.BindBlob(i++, r.devmode);
  r.global_devmode.empty() ? s.BindNull(i++) : s.BindBlob(i++, r.global_devmode);
  s.Bind(i, std::int64_t{adding ? 0 : 1});
  if (!s.Run() || !tx.Commit()) return Fail(ERROR_WRITE_FAULT);
  return TRUE;
}

template <class Ch>
bool Fits(const Ch* s) {
  return !s || Chars(s, kMaxTextChars + 1) <= kMaxTextChars;
}

// Takes a caller's level-2 record onto a row; false with the last error set
// when a field is refused.
template <class Info2>
bool Apply(const Info2& in, PrinterRow* r) {
  using Ch = std::remove_pointer_t<decltype(in.pPortName)>;
  for (const Ch* t : {in.pShareName, in.pPortName, in.pDriverName, in.pComment, in.pLocation,
                      in.pSepFile, in.pPrintProcessor, in.pDatatype, in.pParameters})
    if (!Fits(t)) return Fail(ERROR_INVALID_PARAMETER);
  if (in.pPortName && Text(in.pPortName) != r->port) {
    if (!platform::spooler::FindPort(Text(in.pPortName))) return Fail(ERROR_UNKNOWN_PORT);
    r->port = Text(in.pPortName);
  }
  if (in.pDriverName && Text(in.pDriverName) != r->driver) {
    if (!platform::spooler::LoadDriver(Text(in.pDriverName))) return false;
    r->driver = Text(in.pDriverName);
  }
  r->share_name = Text(in.pShareName);
  r->comment = Text(in.pComment);
  r->location = Text(in.pLocation);
  r->sep_file = Text(in.pSepFile);
  r->print_processor = Text(in.pPrintProcessor);
  r->datatype = Text(in.pDatatype);
  r->parameters = Text(in.pParameters);
  r->attributes = in.Attributes;
  r->priority = in.Priority;
  r->default_priority = in.DefaultPriority;
  r->start_time = in.StartTime;
  r->until_time = in.UntilTime;
  if (in.pDevMode) {
    bool malformed = false;
    auto dm = sizeof(Ch) == sizeof(WCHAR)
                  ? platform::spooler::CopyDevmodeW(in.pDevMode, &malformed)
                  : platform::spooler::DevmodeAToW(
                        platform::spooler::CopyDevmodeA(in.pDevMode, &malformed));
    if (malformed || dm.empty()) return Fail(ERROR_INVALID_DATA);
    r->devmode = std::move(dm);
  }
  return true;
}

template <class Info2, class Info8>
BOOL Set(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  auto handle = CheckHandle(printer);
  if (!handle) return FALSE;
  if (!platform::spooler::CanAdminister(*handle)) return FALSE;
  if (command != 0) return Fail(ERROR_INVALID_PRINTER_COMMAND);
  if (level != 2 && level != 8) return Fail(ERROR_INVALID_LEVEL);
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  auto row = platform::spooler::LoadPrinter(handle->name);
  if (!row) return FALSE;
  if (level == 2) {
    Info2 in;
    std::memcpy(&in, info, sizeof in);
    if (!Apply(in, &*row)) return FALSE;
  } else {
    Info8 in;
    std::memcpy(&in, info, sizeof in);
    bool malformed = false;
    constexpr bool wide = std::is_same_v<Info8, PRINTER_INFO_8W>;
    auto dm = wide ? platform::spooler::CopyDevmodeW(in.pDevMode, &malformed)
                   : platform::spooler::DevmodeAToW(
                         platform::spooler::CopyDevmodeA(in.pDevMode, &malformed));
    if (malformed || (in.pDevMode && dm.empty())) return Fail(ERROR_INVALID_DATA);
    row->global_devmode = std::move(dm);
  }
  return Store(*row, false);
}

}  // namespace

extern "C" {

BOOL OpenPrinterW(const WCHAR* printer_name, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
  return Open(printer_name, printer, defaults ? defaults->DesiredAccess : 0);
}

BOOL OpenPrinterA(const char* printer_name, HANDLE* printer, PRINTER_DEFAULTSA* defaults) {
  return Open(printer_name, printer, defaults ? defaults->DesiredAccess : 0);
}

BOOL ClosePrinter(HANDLE printer) {
  auto handle = platform::spooler::RemoveHandle(printer);
  if (!handle) return FALSE;
  std::lock_guard<std::mutex> lock(handle->mu);
  if (handle->doc) platform::spooler::EndDoc(*handle);
  return TRUE;
}

HANDLE AddPrinterW(const WCHAR* server, DWORD level, BYTE* info) {
  if (server && *server) return Fail(ERROR_INVALID_NAME), nullptr;
  if (level != 2) return Fail(ERROR_INVALID_LEVEL), nullptr;
  if (!info) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  PRINTER_INFO_2W in;
  std::memcpy(&in, info, sizeof in);
  if (!ValidPrinterName(in.pPrinterName)) return Fail(ERROR_INVALID_PRINTER_NAME), nullptr;
  if (!in.pPortName || !in.pDriverName) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  PrinterRow row;
  row.name = Text(in.pPrinterName);
  if (!platform::spooler::LoadDriver(Text(in.pDriverName))) return nullptr;
  if (!platform::spooler::FindPort(Text(in.pPortName))) return nullptr;
  row.driver = Text(in.pDriverName);
  row.port = Text(in.pPortName);
  if (!Apply(in, &row) || !Store(row, true)) return nullptr;
  HANDLE printer = nullptr;
  Open(in.pPrinterName, &printer, PRINTER_ALL_ACCESS);
  return printer;
}

BOOL DeletePrinter(HANDLE printer) {
  auto handle = CheckHandle(printer);
  if (!handle || !platform::spooler::CanAdminister(*handle)) return FALSE;
  auto* db = Db();
  if (!db) return FALSE;
  std::vector<DWORD> jobs;
  {
    platform::store::WriteTransaction tx(*db);
    if (!tx.ok()) return Fail(ERROR_BUSY);
    Statement s(db->handle(), "DELETE FROM printers WHERE name=?1");
    if (!s.Bind(1, handle->name).Run()) return Fail(ERROR_WRITE_FAULT);
    if (db->Changes() == 0) return Fail(ERROR_INVALID_PRINTER_NAME);
    Statement(db->handle(), "DELETE FROM printer_data WHERE printer=?1")
        .Bind(1, handle->name)
        .Run();
    Statement j(db->handle(), "SELECT id FROM jobs WHERE printer=?1");
    j.Bind(1, handle->name);
    while (j.Step()) jobs.push_back(static_cast<DWORD>(j.Int(0)));
    if (!tx.Commit()) return Fail(ERROR_WRITE_FAULT);
  }
  for (DWORD id : jobs) platform::spooler::RemoveJob(id);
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

BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  return Set<PRINTER_INFO_2W, PRINTER_INFO_8W>(printer, level, info, command);
}
BOOL SetPrinterA(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  return Set<PRINTER_INFO_2A, PRINTER_INFO_8A>(printer, level, info, command);
}

BOOL GetDefaultPrinterW(WCHAR* buffer, DWORD* size) {
  if (!size) return Fail(ERROR_INVALID_PARAMETER);
  if (!Db()) return FALSE;
  std::string name = platform::spooler::DefaultPrinterName();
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
  return s.Bind(1, name).Run() ? TRUE : Fail(ERROR_WRITE_FAULT);
}

}  // extern "C"
