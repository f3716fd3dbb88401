// Printer drivers: the records that name a printer's rendering driver, its
// user-interface module and its language monitor.
#include <cstring>
#include <string>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/packer.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"
#include "platform/store/values.h"

using platform::Fail;
using platform::spooler::DriverRow;
using platform::store::Db;
using platform::store::Statement;

namespace {

// This is the longest accepted length, in characters, of each path or text field of an added
// driver; a longer field makes AddPrinterDriverW fail.
constexpr std::size_t kMaxPathChars = 4096;

std::string Text(const WCHAR* s) { return platform::ToUtf8(s); }

// Both GetPrinterDriver forms use this; Ch selects the narrow or wide structures and strings. The
// level sets the fixed record size passed to PackInto, and the callback packs the strings and puts
// the record at offset 0.
template <class Ch>
BOOL Get(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return FALSE;
  if (level != 2 && level != 3) return Fail(ERROR_INVALID_LEVEL);
  auto row = platform::spooler::LoadPrinter(handle->name);
  if (!row) return FALSE;
  auto d = platform::spooler::LoadDriver(row->driver);
  if (!d) return FALSE;
  constexpr bool wide = sizeof(Ch) == sizeof(WCHAR);
  using Info2 = std::conditional_t<wide, DRIVER_INFO_2W, DRIVER_INFO_2A>;
  using Info3 = std::conditional_t<wide, DRIVER_INFO_3W, DRIVER_INFO_3A>;
  std::size_t fixed = level == 2 ? sizeof(Info2) : sizeof(Info3);
  return platform::spooler::PackInto(buffer, size, needed, fixed, [&](auto& p) {
    Info3 info{};
    info.cVersion = d->version;
    info.pName = p.template Str<Ch>(d->name);
    info.pEnvironment = p.template Str<Ch>(d->environment);
    info.pDriverPath = p.template Str<Ch>(d->driver_path);
    info.pDataFile = p.template Str<Ch>(d->data_file);
    info.pConfigFile = p.template Str<Ch>(d->config_file);
    // The level-2 record takes the first six fields of the level-3 record. Its remaining strings
    // are never packed, so it needs no room for them.
    if (level == 2) {
      Info2 two{info.cVersion,    info.pName,     info.pEnvironment,
                info.pDriverPath, info.pDataFile, info.pConfigFile};
      p.Put(0, two);
      return;
    }
    info.pHelpFile = p.template Str<Ch>(d->help_file);
    info.pDependentFiles = p.template Str<Ch>(d->dependent_files);
    info.pMonitorName = p.template Str<Ch>(d->monitor);
    info.pDefaultDataType = p.template Str<Ch>(d->default_datatype);
    p.Put(0, info);
  });
}

}  // namespace

extern "C" {

// Only the local server and level 3 are accepted. The record is read through memcpy, so info need
// not be aligned for the structure.
BOOL AddPrinterDriverW(const WCHAR* server, DWORD level, BYTE* info) {
  if (server && *server) return Fail(ERROR_INVALID_NAME);
  if (level != 3) return Fail(ERROR_INVALID_LEVEL);
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  DRIVER_INFO_3W in;
  std::memcpy(&in, info, sizeof in);
  // Scanning one character past the limit is enough to tell an over-long name from one that fits
  // exactly.
  std::size_t name_chars = platform::WLenBounded(in.pName, platform::store::kMaxNameChars + 1);
  if (name_chars == 0 || name_chars > platform::store::kMaxNameChars || !in.pDriverPath)
    return Fail(ERROR_INVALID_PARAMETER);
  // Fields other than the name and the driver path may be null; only their length is checked.
  for (const WCHAR* t : {in.pEnvironment, in.pDriverPath, in.pDataFile, in.pConfigFile,
                         in.pHelpFile, in.pDependentFiles, in.pMonitorName, in.pDefaultDataType})
    if (t && platform::WLenBounded(t, kMaxPathChars + 1) > kMaxPathChars)
      return Fail(ERROR_INVALID_PARAMETER);
  auto* db = Db();
  if (!db) return FALSE;
  // Adding a driver again replaces its record, as an upgrade does.
  Statement s(db->handle(),
              "INSERT OR REPLACE INTO drivers(name, version, environment, driver_path, "
              "data_file, config_file, help_file, dependent_files, monitor, default_datatype) "
              "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
  s.Bind(1, Text(in.pName)).Bind(2, std::int64_t{in.cVersion});
  // Parameters 3 to 10 follow the column order of the insert, in the same order as the length
  // check above.
  int i = 3;
  for (const WCHAR* t : {in.pEnvironment, in.pDriverPath, in.pDataFile, in.pConfigFile,
                         in.pHelpFile, in.pDependentFiles, in.pMonitorName, in.pDefaultDataType})
    s.Bind(i++, Text(t));
  return s.Run() ? TRUE : Fail(platform::store::WriteFailure());
}

// A driver that any printer still names is refused. When no row is deleted, the name was unknown,
// which gives ERROR_UNKNOWN_PRINTER_DRIVER. The environment argument is ignored.
BOOL DeletePrinterDriverW(const WCHAR* server, const WCHAR*, const WCHAR* name) {
  if (server && *server) return Fail(ERROR_INVALID_NAME);
  if (!name || !*name) return Fail(ERROR_INVALID_PARAMETER);
  auto* db = Db();
  if (!db) return FALSE;
  Statement used(db->handle(), "SELECT 1 FROM printers WHERE driver=?1");
  if (used.Bind(1, Text(name)).Step()) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  Statement s(db->handle(), "DELETE FROM drivers WHERE name=?1");
  if (!s.Bind(1, Text(name)).Run()) return Fail(platform::store::WriteFailure());
  return db->Changes() ? TRUE : Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
}

// The environment argument is ignored; the driver is the one named by the printer's record.
BOOL GetPrinterDriverW(HANDLE printer, const WCHAR*, DWORD level, BYTE* buffer, DWORD size,
                       DWORD* needed) {
  return Get<WCHAR>(printer, level, buffer, size, needed);
}

BOOL GetPrinterDriverA(HANDLE printer, const char*, DWORD level, BYTE* buffer, DWORD size,
                       DWORD* needed) {
  return Get<char>(printer, level, buffer, size, needed);
}

}  // extern "C"
