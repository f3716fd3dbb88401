/*
 * Carries out driver and printer installation through the spooler API. RegisterDriver checks the
 * package files, re-registers the language monitor when it differs, and adds the driver record.
 * InstallPrinter then runs under the install lock: it ensures a port, adds or updates the printer,
 * optionally applies the shipped profile, and chooses the default printer. A new printer carries a
 * set-up-pending printer-data value from the moment it is added until FinishSetUp deletes it, so a
 * later run can see an unfinished set-up. NewPrinterUndo removes what this run created unless
 * InstallPrinter reaches its end, and UninstallPrinter deletes a printer before trying to remove
 * its port.
 */
#include "install/installer.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/values/values.h"
#include "install/install_lock.h"
#include "platform/base/error_reason.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "profile/printer_profile.h"
#include "render/core/card_forms.h"

namespace install {
namespace {

using platform::ToWide;

// GetLastError is read before any string is built, so the code reported is the failed call's;
// callers holding a return code instead call SetLastError first.
bool Refused(std::string* error, const std::string& what) {
  if (error) {
    DWORD code = GetLastError();
    *error = what + ": " + platform::ErrorReason(code);
  }
  return false;
}

bool MissingFile(std::string* error, const std::string& path) {
  if (error) *error = "package file not found: " + path + " (build the package first)";
  return false;
}

// An open printer handle, closed on scope exit.
class Printer {
 public:
  Printer(const std::string& name, DWORD access) {
    std::u16string wide = ToWide(name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // A failed open leaves h_ null, which operator bool reports and every caller tests before
    // using the handle.
    if (!OpenPrinterW(wide.c_str(), &h_, &defaults)) h_ = nullptr;
  }
  ~Printer() {
    if (h_) ClosePrinter(h_);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

  // The printer's level-2 record in `storage`; null on failure.
  PRINTER_INFO_2W* Info(std::vector<BYTE>& storage) const {
    DWORD needed = 0;
    // The first call only asks for the size; a size of zero means the record cannot be read, and
    // null is returned.
    GetPrinterW(h_, 2, nullptr, 0, &needed);
    // storage owns the bytes that the returned record and its string fields point into, so it must
    // outlive the pointer.
    storage.assign(needed, 0);
    if (needed == 0 || !GetPrinterW(h_, 2, storage.data(), needed, &needed)) return nullptr;
    return reinterpret_cast<PRINTER_INFO_2W*>(storage.data());
  }

 private:
  HANDLE h_ = nullptr;
};

std::vector<std::string> Vocabulary() {
  std::vector<std::string> names;
  // RegisterMonitor compares vocabularies element by element, so the names keep the order
  // ValueNames gives them.
  for (const auto& v : common::values::ValueNames()) names.emplace_back(v.name);
  return names;
}

bool RegisterMonitor(const PackagePaths& paths, std::string* error, bool* changed) {
  const std::string library = paths.Library(kLanguageMonitorFile);
  const std::vector<std::string> vocabulary = Vocabulary();
  if (auto existing = platform::spooler::FindMonitor(kMonitorName)) {
    // The registered monitor is kept only when both its library path and its vocabulary match;
    // changed is then left untouched.
    if (existing->library_path == library && existing->vocabulary == vocabulary) return true;
    // A monitor from another build or an older vocabulary: replace it. Ports
    // refer to it by name, so they keep working.
    platform::spooler::DeleteMonitor(kMonitorName);
  }
  if (!platform::spooler::AddMonitor(kMonitorName, library, vocabulary))
    return Refused(error, "cannot register the language monitor");
  if (changed) *changed = true;
  return true;
}

bool IsOnlyPrinter() {
  DWORD needed = 0, returned = 0;
  // A size query first; level 5 suffices because only the count is used. Called after this
  // install's printer exists, a count of exactly 1 means it is the only local printer.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &returned))
    return false;
  return returned == 1;
}

// The default printer's name, empty when there is none.
std::string DefaultPrinter() {
  // When GetDefaultPrinterW fails for any reason the result is empty, which InstallPrinter treats
  // as having no default.
  WCHAR name[256];
  DWORD size = 256;
  return GetDefaultPrinterW(name, &size) ? platform::ToUtf8(name) : std::string();
}

bool WriteCardList(HANDLE printer, std::string* error) {
  // Each shipped value is written as REG_BINARY under its own name. The first refusal stops the
  // loop, and its return code becomes the reported reason.
  for (const auto& value : render::ShippedCardListValues()) {
    DWORD rc = SetPrinterDataW(printer, value.name.c_str(), REG_BINARY, value.bytes.data(),
                               static_cast<DWORD>(value.bytes.size()));
    if (rc != ERROR_SUCCESS) {
      SetLastError(rc);
      return Refused(error, "cannot store the card list");
    }
  }
  return true;
}

// Set while a printer's set-up is left to do: a printer with it was added
// by an install that did not get to the end.
constexpr char16_t kSetUpPendingValue[] = u"OrvaneSetUpPending";

bool SetUpPending(HANDLE printer) {
  DWORD type = 0, needed = 0;
  // Only presence is tested: any successful read of the value counts as pending.
  BYTE value[4] = {};
  return GetPrinterDataW(printer, kSetUpPendingValue, &type, value, sizeof value, &needed) ==
         ERROR_SUCCESS;
}

bool MarkSetUpPending(HANDLE printer, std::string* error) {
  // A little-endian DWORD of 1.
  const BYTE one[4] = {1, 0, 0, 0};
  const DWORD rc = SetPrinterDataW(printer, kSetUpPendingValue, REG_DWORD, one, sizeof one);
  if (rc == ERROR_SUCCESS) return true;
  SetLastError(rc);
  return Refused(error, "cannot store the printer's set-up state");
}

bool ApplyShippedProfile(const PackagePaths& paths, const std::string& printer,
                         std::string* error) {
  CPrinterProfile profile(printer);
  if (!profile.RestorePrinterProfile(paths.Data(kProfileFile)))
    return Refused(error, "cannot apply the shipped profile");
  // Restoring the profile is the printer's set-up, so the pending mark is cleared right after it
  // succeeds.
  return FinishSetUp(printer, error);
}

// Undoes a new printer, and the port added for it, unless the install got to
// the end: an install is all or nothing.
class NewPrinterUndo {
 public:
  NewPrinterUndo(std::string printer, std::string port)
      : printer_(std::move(printer)), port_(std::move(port)) {}
  ~NewPrinterUndo() {
    if (done_) return;
    // An empty printer name means the printer existed before this run, so it is never deleted
    // here. An empty port means this run did not add one.
    if (!printer_.empty()) {
      Printer added(printer_, PRINTER_ALL_ACCESS);
      if (added) DeletePrinter(added.get());
    }
    if (!port_.empty()) platform::spooler::DeletePort(port_);
  }
  NewPrinterUndo(const NewPrinterUndo&) = delete;
  NewPrinterUndo& operator=(const NewPrinterUndo&) = delete;
  void Done() { done_ = true; }

 private:
  std::string printer_, port_;
  bool done_ = false;
};

bool AddNewPrinter(const InstallOptions& options, InstallReport& r, std::string* error) {
  std::u16string name = ToWide(options.printer_name), port = ToWide(options.port);
  std::u16string driver = ToWide(kDriverName), datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (!added) return Refused(error, "cannot add printer " + options.printer_name);
  // Set before the later steps, so the report shows the add even when marking or writing the card
  // list fails. InstallPrinter's undo then deletes the printer.
  r.printer_added = true;
  // Marked first, so an install stopped from here on is finished by the next.
  const bool stored = MarkSetUpPending(added, error) && WriteCardList(added, error);
  ClosePrinter(added);
  if (!stored) return false;
  r.setup_pending = true;
  return true;
}

// An existing printer of the driver: its port as asked, its card list
// rewritten. Its settings stay, unless an earlier install left them undone.
bool UpdatePrinter(const InstallOptions& options, InstallReport& r, std::string* error) {
  Printer existing(options.printer_name, PRINTER_ALL_ACCESS);
  std::vector<BYTE> storage;
  PRINTER_INFO_2W* info = existing ? existing.Info(storage) : nullptr;
  if (!info) return Refused(error, "cannot read printer " + options.printer_name);
  // A printer of the same name with another driver is refused rather than changed.
  if (platform::ToUtf8(info->pDriverName) != kDriverName) {
    if (error)
      *error = "printer " + options.printer_name + " exists with another driver (" +
               platform::ToUtf8(info->pDriverName) + "); remove it first";
    return false;
  }
  const std::string current = info->pPortName ? platform::ToUtf8(info->pPortName) : "";
  r.port = current;
  // A move happens only with move_existing and a different port. Otherwise moved_from stays empty
  // and r.port is the current port.
  if (options.move_existing && current != options.port) {
    std::u16string wide_port = ToWide(options.port);
    // wide_port lives until SetPrinterW returns. The rest of the record is the one just read, so
    // the other settings are written back unchanged.
    info->pPortName = wide_port.data();
    if (!SetPrinterW(existing.get(), 2, storage.data(), 0))
      return Refused(error, "cannot move the printer to port " + options.port);
    r.port = options.port;
    r.moved_from = current;
    // The old port goes unless another printer still uses it.
    platform::spooler::DeletePort(current);
  }
  // An existing printer counts as pending only if an earlier install left the mark, so otherwise
  // its settings are kept.
  r.setup_pending = SetUpPending(existing.get());
  return WriteCardList(existing.get(), error);
}

bool PrinterExists(const std::string& name) {
  Printer printer(name, PRINTER_ACCESS_USE);
  return static_cast<bool>(printer);
}

}  // namespace

bool RegisterDriver(const PackagePaths& paths, std::string* error, bool* changed) {
  // All five package files are checked before anything is registered, so a package with a file
  // absent changes nothing in the spooler.
  for (const char* lib : {kRenderDriverFile, kLanguageMonitorFile, kUiModuleFile})
    if (!std::filesystem::exists(paths.Library(lib))) return MissingFile(error, paths.Library(lib));
  for (const char* data : {kProfileFile, kHelpFile})
    if (!std::filesystem::exists(paths.Data(data))) return MissingFile(error, paths.Data(data));

  // The monitor is registered before the driver, whose record names it.
  if (!RegisterMonitor(paths, error, changed)) return false;

  std::u16string name = ToWide(kDriverName), env = u"Linux x86-64";
  std::u16string driver = ToWide(paths.Library(kRenderDriverFile));
  std::u16string data = ToWide(paths.Data(kProfileFile));
  std::u16string config = ToWide(paths.Library(kUiModuleFile));
  std::u16string help = ToWide(paths.Data(kHelpFile));
  std::u16string monitor = ToWide(kMonitorName), datatype = u"RAW";
  // The fields in order are: version 3, name, environment, driver library, data file (the shipped
  // profile), config file (the UI module), help file, no dependent files, monitor, and RAW as the
  // default datatype.
  DRIVER_INFO_3W info{
      3,           name.data(), env.data(),     driver.data(),  data.data(), config.data(),
      help.data(), nullptr,     monitor.data(), datatype.data()};
  // Adding again replaces the record, so a moved package is picked up.
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)))
    return Refused(error, "cannot register the driver");
  platform::log::Info("", 0,
                      "driver " + std::string(kDriverName) + " registered from " +
                          paths.Library(kRenderDriverFile));
  return true;
}

bool InstallPrinter(const PackagePaths& paths, const InstallOptions& options, InstallReport* report,
                    std::string* error) {
  InstallReport local;
  // With a null report the flags still go into a local, because later steps read port_added and
  // setup_pending from it.
  InstallReport& r = report ? *report : local;
  if (options.printer_name.empty() || options.port.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Refused(error, "a printer name and a port are needed");
  }
  // Taken after the argument check and held until return, so registration, port and printer
  // changes of two runs never interleave.
  InstallLock lock;
  if (!lock.held()) {
    if (error) *error = lock.error();
    return false;
  }
  if (!RegisterDriver(paths, error, &r.driver_changed)) return false;

  const bool exists = PrinterExists(options.printer_name);
  // An existing printer that keeps its own port needs no port. Otherwise a port that is not found
  // is added under the language monitor.
  const bool needs_port = !exists || options.move_existing;
  if (needs_port && !platform::spooler::FindPort(options.port)) {
    if (!platform::spooler::AddPort(options.port, kMonitorName))
      return Refused(error, "cannot add port " + options.port);
    r.port_added = true;
  }
  // Armed before the printer is touched, and it covers only what this run created. For example, an
  // existing printer moved to a newly added port gives an empty printer name, so a later failure
  // deletes only the port.
  NewPrinterUndo undo(exists ? "" : options.printer_name, r.port_added ? options.port : "");
  if (exists) {
    if (!UpdatePrinter(options, r, error)) return false;
  } else {
    if (!AddNewPrinter(options, r, error)) return false;
    r.port = options.port;
  }
  // With apply_profile false the printer stays pending for the profile utility, and FinishSetUp
  // clears the mark later.
  if (r.setup_pending && options.apply_profile) {
    if (!ApplyShippedProfile(paths, options.printer_name, error)) return false;
    r.setup_pending = false;
  }

  const std::string current = DefaultPrinter();
  // Nothing happens when the printer is already the default. Otherwise it becomes the default when
  // asked, when there is no default, or when it is the only local printer.
  if (current != options.printer_name &&
      (options.make_default || current.empty() || IsOnlyPrinter())) {
    std::u16string name = ToWide(options.printer_name);
    if (!SetDefaultPrinterW(name.c_str())) return Refused(error, "cannot make it the default");
    r.made_default = true;
  }
  // Reached only when every step succeeded; any earlier return lets the undo remove what this run
  // added.
  undo.Done();
  return true;
}

bool FinishSetUp(const std::string& printer_name, std::string* error) {
  Printer printer(printer_name, PRINTER_ALL_ACCESS);
  if (!printer) return Refused(error, "cannot open printer " + printer_name);
  const DWORD rc = DeletePrinterDataW(printer.get(), kSetUpPendingValue);
  // A missing value counts as done, so FinishSetUp can run twice or on a printer that was never
  // marked.
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return true;
  SetLastError(rc);
  return Refused(error, "cannot store the printer's set-up state");
}

bool UninstallPrinter(const std::string& printer_name, std::string* error) {
  InstallLock lock;
  if (!lock.held()) {
    if (error) *error = lock.error();
    return false;
  }
  std::string port;
  {
    // The port is read before the printer is deleted, and the handle closes at the end of this
    // block, before the port is removed.
    Printer printer(printer_name, PRINTER_ALL_ACCESS);
    if (!printer) return Refused(error, "cannot open printer " + printer_name);
    std::vector<BYTE> storage;
    if (PRINTER_INFO_2W* info = printer.Info(storage); info && info->pPortName)
      port = platform::ToUtf8(info->pPortName);
    if (!DeletePrinter(printer.get())) return Refused(error, "cannot remove " + printer_name);
  }
  // The port goes with its last printer; DeletePort refuses while another
  // printer still uses it, which is what we want.
  if (!port.empty()) platform::spooler::DeletePort(port);
  return true;
}

}  // namespace install
