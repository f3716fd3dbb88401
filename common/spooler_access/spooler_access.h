// The spooler in the project's own types, for the tools that reach it from
// outside the driver (the `orvane` command and the printer application): a
// printer opened for as long as it is needed, the default printer, its data
// values, its queue and the printers installed. The host's handles, records
// and integer types stay behind it (spooler_access.cpp); failures come back
// as the platform's error codes, and what they end is the caller's choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/devmode/settings_record.h"

class CPrinterDevmode;

namespace spooler_access {

// Whether the spooler holds any printer at all.
bool AnyPrinterInstalled();
// The default printer's name; none when there is none (*named false) or when
// it cannot be read (*named true).
std::optional<std::string> ReadDefaultPrinter(bool* named);
// The default printer's name; empty when there is none.
std::string DefaultPrinterName();

// What the caller means to do with an open printer.
enum class Access {
  kLook,        // read what the printer holds
  kUse,         // print and read its values
  kAdminister,  // and manage its jobs
  kAll,         // and change or remove the printer itself
};

// An open printer, closed when it goes out of scope.
class OpenedPrinter {
 public:
  // Opens the printer; none, with the error code, when it cannot.
  static std::optional<OpenedPrinter> Open(const std::string& name, Access access,
                                           std::uint32_t* error = nullptr);
  ~OpenedPrinter();
  OpenedPrinter(OpenedPrinter&& other) noexcept;
  OpenedPrinter& operator=(OpenedPrinter&& other) noexcept;
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

  // The host's handle as the spooler calls take it; only spooler_access.cpp
  // looks inside.
  void* native() const { return handle_; }

 private:
  OpenedPrinter() = default;
  void* handle_ = nullptr;
};

// Whether the spooler knows a printer of that name.
bool PrinterExists(const std::string& name);
// The port an open printer prints to; empty when it cannot be read.
std::string PortOf(const OpenedPrinter& printer);
// Removes the printer and its jobs: 0, or the error code.
std::uint32_t RemovePrinter(const OpenedPrinter& printer);
// Makes the printer the default one: 0, or the error code.
std::uint32_t SetDefaultPrinter(const std::string& name);
// Adds a printer of an installed driver on an existing port, with its
// language monitor talking both ways: 0, or the error code.
std::uint32_t AddPrinterOnPort(const std::string& name, const std::string& port,
                               const std::string& driver);

// One installed printer.
struct InstalledPrinter {
  std::string name, port, driver;
  std::uint32_t jobs = 0;
  bool is_default = false;
};
// The installed printers in the order they were installed; none, with the
// error code, when they cannot be listed.
std::optional<std::vector<InstalledPrinter>> ListPrinters(std::uint32_t* error);

// One job of a printer's queue.
struct QueuedJob {
  std::uint32_t id = 0;
  std::uint32_t status = 0;  // JOB_STATUS_* bits
  std::uint32_t pages = 0;
  std::string document;
  std::string note;  // why the despooler waits, when it said
};
// The queue in order; none, with the error code, when it cannot be read now.
std::optional<std::vector<QueuedJob>> ReadQueue(const OpenedPrinter& printer,
                                                std::uint32_t* error = nullptr);
// Deletes a job of the printer's queue; false when it has no such job.
bool DeleteJob(const OpenedPrinter& printer, std::uint32_t job);
// Whether a queued job is being deleted (cancelled before it printed).
bool BeingDeleted(const QueuedJob& job);
// Whether a job that left the queue printed: false when it was deleted (or
// went with its printer) first; none when that is not known.
std::optional<bool> JobPrinted(std::uint32_t job);

// A printer-data value read whole (size query first): the error code (0
// when it was read), the value type and the bytes.
struct DataValue {
  std::uint32_t error = 0;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
};
DataValue ReadData(const OpenedPrinter& printer, const std::string& name);
// A value as text: texts converted, numbers in decimal, bytes up to the
// first NUL.
std::string DataText(const DataValue& value);
// A value of at most `most` bytes as text up to its first NUL, read in one
// call, so a value nothing has stored asks the language monitor once; none
// when it cannot be read or is longer.
std::optional<std::string> ReadText(const OpenedPrinter& printer, const std::string& name,
                                    std::uint32_t most);
// The same for a short value (at most 63 bytes).
std::optional<std::string> ReadShortText(const OpenedPrinter& printer, const std::string& name);
// Stores a text (with its NUL) as a binary value, as the language monitor
// stores its values: 0, or the error code.
std::uint32_t StoreText(const OpenedPrinter& printer, const std::string& name,
                        const std::string& text);
// Deletes a value: 0, or the error code.
std::uint32_t DeleteData(const OpenedPrinter& printer, const std::string& name);

// A printer's default settings record as the driver left it (false when it
// has none, with the last error set), and a trial of the driver's merge on
// a record (false when the driver did not take it).
bool ReadDefaultSettings(CPrinterDevmode& printer, devmode::SettingsRecord& record);
bool TrialMerge(CPrinterDevmode& printer, devmode::SettingsRecord& record);

// The printer's default record when it has one of ours, else the model
// defaults; none with a message when neither can be made.
std::optional<devmode::SettingsRecord> BaseSettings(const OpenedPrinter& printer,
                                                    const std::u16string& name, std::string* error);

}  // namespace spooler_access
