// The spooler's records in the shared store, and the handles callers hold.
// Internal to the spooler library.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/spooler/job_endings.h"

namespace platform::spooler {

// Longest printer name, in characters.
inline constexpr std::size_t kMaxPrinterNameChars = 220;
// Largest settings record taken from a caller.
inline constexpr std::size_t kMaxDevmodeBytes = 64 * 1024;

struct PrinterRow {
  std::string name, port, driver, share_name, comment, location, sep_file, print_processor,
      datatype, parameters;
  DWORD attributes = 0, priority = 1, default_priority = 0, start_time = 0, until_time = 0,
        status = 0;
  std::vector<BYTE> devmode;         // wide form, or empty
  std::vector<BYTE> global_devmode;  // wide form, or empty
  std::uint64_t change_count = 0;
};

struct DriverRow {
  std::string name, environment, driver_path, data_file, config_file, help_file, dependent_files,
      monitor, default_datatype;
  DWORD version = 3;
};

std::optional<PrinterRow> LoadPrinter(const std::string& name);
std::vector<PrinterRow> LoadPrinters();
std::optional<DriverRow> LoadDriver(const std::string& name);
DWORD CountJobs(const std::string& printer);
std::string DefaultPrinterName();

// The document a handle has open, from StartDocPrinter to EndDocPrinter.
struct OpenDoc {
  DWORD job_id = 0;
  int fd = -1;
  bool to_file = false;
  std::string path;
  DWORD pages = 0;
  std::uint64_t size = 0;
};

struct PrinterHandle {
  std::string name;
  DWORD access = 0;
  std::mutex mu;  // guards doc
  std::optional<OpenDoc> doc;
};

// The handle's object, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<PrinterHandle> CheckHandle(HANDLE printer);
HANDLE AddHandle(std::shared_ptr<PrinterHandle> handle);
std::shared_ptr<PrinterHandle> RemoveHandle(HANDLE printer);
// True for administer access; otherwise sets ERROR_ACCESS_DENIED.
bool CanAdminister(const PrinterHandle& handle);

// Job ends used by the job calls and the despooler: the job leaves the
// queue, its ending written with it (job_endings.h).
void RemoveJob(DWORD job_id, JobEnd end);
std::string SpoolFilePath(DWORD job_id);
// The despool lock file of a printer.
std::string DespoolLockPath(const std::string& printer);
// Asks the printer's port's language monitor for a value, as a printer-data
// read does when nothing is stored (see printer_values.h for when it
// refuses).
DWORD AskMonitor(const std::string& printer, const std::string& name, DWORD* type, BYTE* data,
                 DWORD size, DWORD* needed);
// Starts the despooler for the printer as a detached process.
void StartDespooler(const std::string& printer);
// Whether another process that still runs is writing a job for the
// printer: one its despooler waits for. The calling process's own jobs do
// not count, as it cannot end them while it waits.
bool JobBeingWritten(const std::string& printer);
// Whether the process that owns a job is gone.
bool ProcessGone(std::int64_t pid);
// Starts it when jobs wait and none runs: a despooler that died leaves its
// jobs queued, and whoever looks at the queue next sets them going again.
void EnsureDespooler(const std::string& printer);

}  // namespace platform::spooler

namespace platform::spooler {
// Ends the handle's open document (queues it); used by ClosePrinter too.
BOOL EndDoc(PrinterHandle& handle);
}  // namespace platform::spooler

namespace platform::spooler {
// Whether a despooler holds the printer's despool lock now.
bool DespoolerRunning(const std::string& printer);
}  // namespace platform::spooler
