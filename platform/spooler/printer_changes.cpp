// Printer changes: add and delete printers, store their properties and
// settings records.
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

namespace {

// Longest property text taken from a caller.
constexpr std::size_t kMaxTextChars = 1024;

// Stores a printer's row: a new one, or the changed properties of an old one
// (bumping its settings-change counter).
BOOL Store(const PrinterRow& r, bool adding) {
  // Every write below runs in this one transaction, so a new printer's insert and the update that
  // fills in its fields land together.
  auto* db = Db();
  if (!db) return FALSE;
  platform::store::WriteTransaction tx(*db);
  if (!tx.ok()) return Fail(ERROR_BUSY);
  if (adding) {
    Statement exists(db->handle(), "SELECT 1 FROM printers WHERE name=?1");
    // The insert only creates the row with name, port and driver; the update below writes every
    // other field, for new and changed printers alike.
    if (exists.Bind(1, r.name).Step()) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    if (!Statement(db->handle(), "INSERT INTO printers(name, port, driver) VALUES(?1,?2,?3)")
             .Bind(1, r.name)
             .Bind(2, r.port)
             .Bind(3, r.driver)
             .Run())
      return Fail(platform::store::WriteFailure());
  }
  Statement s(db->handle(),
              "UPDATE printers SET port=?2, driver=?3, share_name=?4, comment=?5, location=?6, "
              "sep_file=?7, print_processor=?8, datatype=?9, parameters=?10, attributes=?11, "
              "priority=?12, default_priority=?13, start_time=?14, until_time=?15, "
              "devmode=?16, global_devmode=?17, change_count=change_count+?18 WHERE name=?1");
  // Placeholders bind by position: ten texts take ?1 to ?10, five numbers take ?11 to ?15, and the
  // settings records take ?16 and ?17. That leaves i at 18 for the counter step, so the SQL and
  // these lists must keep one order.
  int i = 1;
  for (const std::string* t : {&r.name, &r.port, &r.driver, &r.share_name, &r.comment, &r.location,
                               &r.sep_file, &r.print_processor, &r.datatype, &r.parameters})
    s.Bind(i++, *t);
  // The default-printer bit is never stored; DefaultPrinterName reads the default from the
  // settings table instead.
  for (DWORD n : {r.attributes & ~PRINTER_ATTRIBUTE_DEFAULT, r.priority, r.default_priority,
                  r.start_time, r.until_time})
    s.Bind(i++, std::int64_t{n});
  r.devmode.empty() ? s.BindNull(i++) : s.BindBlob(i++, r.devmode);
  r.global_devmode.empty() ? s.BindNull(i++) : s.BindBlob(i++, r.global_devmode);
  // Adding leaves the counter where the new row put it; each store of an existing printer adds 1.
  s.Bind(i, std::int64_t{adding ? 0 : 1});
  if (!s.Run() || !tx.Commit()) return Fail(platform::store::WriteFailure());
  return TRUE;
}

// Null fits. Counting stops one past the limit, so a 1025-character text reads as 1025 and is
// refused without scanning further.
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
  // Port and driver are looked up only when they change. A refusal returns before any caller
  // stores, so the partly changed row is dropped. LoadDriver sets its own
  // ERROR_UNKNOWN_PRINTER_DRIVER, which is why the driver branch returns plain false.
  if (in.pPortName && Text(in.pPortName) != r->port) {
    if (!platform::spooler::FindPort(Text(in.pPortName))) return Fail(ERROR_UNKNOWN_PORT);
    r->port = Text(in.pPortName);
  }
  if (in.pDriverName && Text(in.pDriverName) != r->driver) {
    if (!platform::spooler::LoadDriver(Text(in.pDriverName))) return false;
    r->driver = Text(in.pDriverName);
  }
  // The other fields are replaced outright, not merged with the row's old values.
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
  // Without a settings record the old one stays. A narrow one is copied and turned into the wide
  // form the row keeps.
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

// Checks run in this order: handle, administer access, command, level, record. Level 2 edits the
// properties; level 8 replaces only the global settings record. Either way the reloaded row is
// stored back with its change counter raised.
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
    // The caller's record is read by copying its bytes into a local struct of the level's type.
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
    // A null settings pointer passes this check, so the global record becomes whatever the copy
    // returns for it. An empty result is stored as NULL.
    if (malformed || (in.pDevMode && dm.empty())) return Fail(ERROR_INVALID_DATA);
    row->global_devmode = std::move(dm);
  }
  return Store(*row, false);
}

}  // namespace

extern "C" {

// Only the local server (a null or empty name) and level 2 are taken. Driver and port go on the
// row before Apply, so Apply finds them unchanged and skips its own lookups. The new printer is
// stored, then opened with full access, and that handle is returned.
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
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  OpenPrinterW(in.pPrinterName, &printer, &all);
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
    if (!s.Bind(1, handle->name).Run()) return Fail(platform::store::WriteFailure());
    // No row deleted means the printer was already gone.
    if (db->Changes() == 0) return Fail(ERROR_INVALID_PRINTER_NAME);
    Statement(db->handle(), "DELETE FROM printer_data WHERE printer=?1")
        .Bind(1, handle->name)
        .Run();
    Statement j(db->handle(), "SELECT id FROM jobs WHERE printer=?1");
    j.Bind(1, handle->name);
    while (j.Step()) jobs.push_back(static_cast<DWORD>(j.Int(0)));
    if (!tx.Commit()) return Fail(platform::store::WriteFailure());
  }
  // Jobs are removed only after the commit, each through RemoveJob in its own transaction: the
  // ending is recorded as not printed, the spool file is removed and followers are signalled.
  for (DWORD id : jobs) platform::spooler::RemoveJob(id, platform::spooler::JobEnd::kNotPrinted);
  return TRUE;
}

BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  return Set<PRINTER_INFO_2W, PRINTER_INFO_8W>(printer, level, info, command);
}
BOOL SetPrinterA(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  return Set<PRINTER_INFO_2A, PRINTER_INFO_8A>(printer, level, info, command);
}

}  // extern "C"
