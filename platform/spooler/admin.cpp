/*
 * Registers language monitors and ports as rows of the store database and reads them back. Each
 * add checks its names first. Each delete first refuses with ERROR_BUSY while a port or printer
 * row still names the item. Change then maps the statement's result to a last error. A monitor's
 * vocabulary is kept as one newline-joined text. Other calls return a driver's monitor, a
 * printer's settings-change count, and the path of the despool worker program.
 */
#include "platform/spooler/admin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/printer_store.h"
#include "platform/store/database.h"
#include "platform/store/values.h"

namespace platform::spooler {

using store::Db;
using store::Statement;

namespace {

bool NameOk(const std::string& name) {
  // The length is counted after ToWide, so the limit applies to wide characters, not bytes. NameOk
  // sets the last error itself, so callers may just return false.
  if (!name.empty() && ToWide(name).size() <= store::kMaxNameChars &&
      name.find('\0') == std::string::npos)
    return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Runs one change; ERROR_ALREADY_EXISTS when it hits a unique name,
// ERROR_FILE_NOT_FOUND when it changed no row.
bool Change(Statement& s, bool adding) {
  auto* db = Db();
  // When adding, any failed insert is reported as a duplicate name.
  if (!s.Run()) return Fail(adding ? ERROR_ALREADY_EXISTS : platform::store::WriteFailure());
  // A delete that matched no row is reported as an unknown name.
  if (!adding && db->Changes() == 0) return Fail(ERROR_FILE_NOT_FOUND);
  return true;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  // Example: {"A","B"} joins to "A\nB", which Split turns back into the same two words. An empty
  // list joins to "", and that splits back to an empty list.
  for (const auto& w : words) out.append(out.empty() ? "" : "\n").append(w);
  return out;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

bool AddMonitor(const std::string& name, const std::string& library_path,
                const std::vector<std::string>& vocabulary) {
  if (!NameOk(name) || library_path.empty()) return Fail(ERROR_INVALID_PARAMETER);
  for (const auto& word : vocabulary)
    if (!NameOk(word) || word.find('\n') != std::string::npos) return Fail(ERROR_INVALID_PARAMETER);
  auto* db = Db();
  if (!db) return false;
  Statement s(db->handle(), "INSERT INTO monitors(name, library, vocabulary) VALUES(?1,?2,?3)");
  s.Bind(1, name).Bind(2, library_path).Bind(3, Join(vocabulary));
  return Change(s, true);
}

bool DeleteMonitor(const std::string& name) {
  auto* db = Db();
  if (!db) return false;
  // The reference check ignores case, so a port naming the monitor in other letters also blocks
  // the delete.
  Statement used(db->handle(), "SELECT 1 FROM ports WHERE monitor=?1 COLLATE NOCASE");
  if (used.Bind(1, name).Step()) return Fail(ERROR_BUSY);
  Statement s(db->handle(), "DELETE FROM monitors WHERE name=?1");
  s.Bind(1, name);
  return Change(s, false);
}

std::vector<MonitorRecord> EnumMonitors() {
  std::vector<MonitorRecord> out;
  auto* db = Db();
  if (!db) return out;
  Statement s(db->handle(), "SELECT name, library, vocabulary FROM monitors ORDER BY name");
  while (s.Step()) out.push_back({s.Text(0), s.Text(1), Split(s.Text(2))});
  return out;
}

std::optional<MonitorRecord> FindMonitor(const std::string& name) {
  // Matching ignores case by scanning every row after converting both names to wide text.
  for (auto& m : EnumMonitors())
    if (WEqualsNoCase(ToWide(m.name), ToWide(name))) return m;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

std::string PortKind(std::string_view port_name) {
  std::size_t colon = port_name.find(':');
  // A kind needs text after the colon. "usb:" yields empty, and "socket:host:9100" yields
  // "socket".
  if (colon == std::string_view::npos || colon + 1 == port_name.size()) return {};
  std::string kind(port_name.substr(0, colon));
  for (const char* known : {"usb", "socket", "file", "sim"})
    if (kind == known) return kind;
  return {};
}

bool AddPort(const std::string& port_name, const std::string& monitor_name) {
  if (!NameOk(port_name)) return false;
  if (PortKind(port_name).empty()) return Fail(ERROR_UNKNOWN_PORT);
  // FindMonitor has already set ERROR_FILE_NOT_FOUND.
  if (!monitor_name.empty() && !FindMonitor(monitor_name)) return false;
  auto* db = Db();
  if (!db) return false;
  Statement s(db->handle(), "INSERT INTO ports(name, monitor) VALUES(?1, ?2)");
  s.Bind(1, port_name).Bind(2, monitor_name);
  return Change(s, true);
}

bool DeletePort(const std::string& port_name) {
  auto* db = Db();
  if (!db) return false;
  Statement used(db->handle(), "SELECT 1 FROM printers WHERE port=?1 COLLATE NOCASE");
  if (used.Bind(1, port_name).Step()) return Fail(ERROR_BUSY);
  Statement s(db->handle(), "DELETE FROM ports WHERE name=?1");
  s.Bind(1, port_name);
  return Change(s, false);
}

std::vector<PortRecord> EnumPorts() {
  std::vector<PortRecord> out;
  auto* db = Db();
  if (!db) return out;
  Statement s(db->handle(), "SELECT name, monitor FROM ports ORDER BY name");
  while (s.Step()) out.push_back({s.Text(0), s.Text(1)});
  return out;
}

std::optional<PortRecord> FindPort(const std::string& port_name) {
  auto* db = Db();
  if (!db) return std::nullopt;
  Statement s(db->handle(), "SELECT name, monitor FROM ports WHERE name=?1");
  if (!s.Bind(1, port_name).Step()) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return std::nullopt;
  }
  return PortRecord{s.Text(0), s.Text(1)};
}

std::optional<std::string> DriverMonitor(const std::string& driver_name) {
  auto driver = LoadDriver(driver_name);
  if (!driver) return std::nullopt;
  return driver->monitor;
}

std::optional<std::uint64_t> SettingsChangeCount(const std::string& printer_name) {
  auto* db = Db();
  if (!db) return std::nullopt;
  Statement s(db->handle(), "SELECT change_count FROM printers WHERE name=?1");
  if (!s.Bind(1, printer_name).Step()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(s.Int(0));
}

std::string SpoolWorkerProgram() {
  // The variable wins and is returned verbatim, including "none".
  if (const char* env = std::getenv("ORVANE_SPOOL_WORKER")) return env;
  // libplatform.so lives in <prefix>/lib, the orvane program in <prefix>/bin.
  Dl_info info{};
  // dladdr on this function's own address gives the file of the library that holds it. An empty
  // result means no path could be found.
  if (!dladdr(reinterpret_cast<void*>(&SpoolWorkerProgram), &info) || !info.dli_fname) return {};
  std::filesystem::path lib(info.dli_fname);
  // Example: /usr/lib/libplatform.so gives /usr/bin/orvane.
  return (lib.parent_path().parent_path() / "bin" / "orvane").string();
}

}  // namespace platform::spooler
