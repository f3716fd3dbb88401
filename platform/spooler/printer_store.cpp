/*
 * Keeps the spooler's printer, driver and job records in the shared store, and the process's table
 * of printer handles. LoadPrinter and LoadPrinters share one column list, which ReadPrinter reads
 * back by position. A single lookup that finds nothing sets the last error its callers pass on:
 * ERROR_INVALID_PRINTER_NAME, ERROR_UNKNOWN_PRINTER_DRIVER or ERROR_INVALID_HANDLE. RemoveJob
 * writes a job's ending and deletes its row in one transaction. It then clears the job's delivery
 * state and spool file and signals the printer's followers.
 */
#include "platform/spooler/printer_store.h"

#include <unistd.h>

#include "platform/base/errors.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/paths.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/queue_signal.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

namespace platform::spooler {

using store::Db;
using store::Statement;

namespace {

// Order matters: ReadPrinter reads these columns by position.
constexpr const char* kPrinterColumns =
    "name, port, driver, share_name, comment, location, sep_file, print_processor, datatype, "
    "parameters, attributes, priority, default_priority, start_time, until_time, status, "
    "devmode, global_devmode, change_count";

// Positions run as follows: texts 0 to 9, numbers 10 to 15, settings records 16 and 17, change
// counter 18.
PrinterRow ReadPrinter(const Statement& s) {
  PrinterRow r;
  std::string* texts[] = {&r.name,     &r.port,      &r.driver,   &r.share_name,
                          &r.comment,  &r.location,  &r.sep_file, &r.print_processor,
                          &r.datatype, &r.parameters};
  int col = 0;
  for (auto* t : texts) *t = s.Text(col++);
  DWORD* numbers[] = {&r.attributes, &r.priority,   &r.default_priority,
                      &r.start_time, &r.until_time, &r.status};
  for (auto* n : numbers) *n = static_cast<DWORD>(s.Int(col++));
  r.devmode = s.Blob(col++);
  r.global_devmode = s.Blob(col++);
  r.change_count = static_cast<std::uint64_t>(s.Int(col));
  return r;
}

// One table per process, built on first use and shared by every handle call.
platform::HandleTable<PrinterHandle>& Handles() {
  static platform::HandleTable<PrinterHandle> table;
  return table;
}

}  // namespace

// A missing row sets ERROR_INVALID_PRINTER_NAME; with no store it returns nullopt without setting
// an error here.
std::optional<PrinterRow> LoadPrinter(const std::string& name) {
  auto* db = Db();
  if (!db) return std::nullopt;
  Statement s(db->handle(),
              std::string("SELECT ") + kPrinterColumns + " FROM printers WHERE name=?1");
  if (!s.Bind(1, name).Step()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return std::nullopt;
  }
  return ReadPrinter(s);
}

std::vector<PrinterRow> LoadPrinters() {
  std::vector<PrinterRow> rows;
  auto* db = Db();
  if (!db) return rows;
  Statement s(db->handle(),
              std::string("SELECT ") + kPrinterColumns + " FROM printers ORDER BY rowid");
  while (s.Step()) rows.push_back(ReadPrinter(s));
  return rows;
}

// Columns 0 to 8 are texts and column 9 is the version; a missing driver sets
// ERROR_UNKNOWN_PRINTER_DRIVER.
std::optional<DriverRow> LoadDriver(const std::string& name) {
  auto* db = Db();
  if (!db) return std::nullopt;
  Statement s(db->handle(),
              "SELECT name, environment, driver_path, data_file, config_file, help_file, "
              "dependent_files, monitor, default_datatype, version FROM drivers WHERE name=?1");
  if (!s.Bind(1, name).Step()) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return std::nullopt;
  }
  DriverRow d;
  std::string* texts[] = {
      &d.name,      &d.environment,     &d.driver_path, &d.data_file,       &d.config_file,
      &d.help_file, &d.dependent_files, &d.monitor,     &d.default_datatype};
  int col = 0;
  for (auto* t : texts) *t = s.Text(col++);
  d.version = static_cast<DWORD>(s.Int(col));
  return d;
}

// Zero means either no jobs or a store or query failure; the two are not told apart.
DWORD CountJobs(const std::string& printer) {
  auto* db = Db();
  if (!db) return 0;
  Statement s(db->handle(), "SELECT count(*) FROM jobs WHERE printer=?1");
  return s.Bind(1, printer).Step() ? static_cast<DWORD>(s.Int(0)) : 0;
}

std::string DefaultPrinterName() {
  auto* db = Db();
  if (!db) return {};
  // A default whose printer was removed is no default.
  Statement s(db->handle(),
              "SELECT value FROM settings JOIN printers ON printers.name = settings.value "
              "WHERE settings.name='default_printer'");
  return s.Step() ? s.Text(0) : std::string();
}

std::shared_ptr<PrinterHandle> CheckHandle(HANDLE printer) {
  auto handle = Handles().Get(printer);
  if (!handle) SetLastError(ERROR_INVALID_HANDLE);
  return handle;
}

HANDLE AddHandle(std::shared_ptr<PrinterHandle> handle) { return Handles().Add(std::move(handle)); }

std::shared_ptr<PrinterHandle> RemoveHandle(HANDLE printer) {
  auto handle = Handles().Remove(printer);
  if (!handle) SetLastError(ERROR_INVALID_HANDLE);
  return handle;
}

bool CanAdminister(const PrinterHandle& handle) {
  if (handle.access & PRINTER_ACCESS_ADMINISTER) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

// For example, job 7's spool file is <spool directory>/7.spl.
std::string SpoolFilePath(DWORD job_id) {
  return store::SpoolDirectory() + "/" + std::to_string(job_id) + ".spl";
}

// An unknown job has no printer, so no ending is recorded and no one is signalled. Its delivery
// state and spool file are still cleared.
void RemoveJob(DWORD job_id, JobEnd end) {
  std::string printer;
  if (auto* db = Db()) {
    // The ending and the removal land together: a reader never sees the job
    // gone without it. Inside a caller's transaction this one does not open.
    store::WriteTransaction tx(*db);
    {
      Statement s(db->handle(), "SELECT printer FROM jobs WHERE id=?1");
      if (s.Bind(1, std::int64_t{job_id}).Step()) printer = s.Text(0);
    }
    if (!printer.empty()) RecordJobEnd(*db, job_id, end);
    Statement(db->handle(), "DELETE FROM jobs WHERE id=?1").Bind(1, std::int64_t{job_id}).Run();
    // Commits only a transaction this call opened.
    if (tx.ok()) tx.Commit();
  }
  ForgetDelivery(job_id);
  ::unlink(SpoolFilePath(job_id).c_str());
  // Followers are signalled after the commit, so they read the queue without the job.
  if (!printer.empty()) SignalQueueChange(printer);
}

// The printer name goes through SafeFileName before it becomes part of the path.
std::string DespoolLockPath(const std::string& printer) {
  return RuntimeDirectory() + "/despool-" + SafeFileName(printer) + ".lock";
}

}  // namespace platform::spooler
