// The spooler calls behind spooler_access.h: each one in its host shape
// (size query first, records packed into a buffer), turned into the
// project's types here and nowhere else in the tools.
#include "common/spooler_access/spooler_access.h"

#include <algorithm>
#include <utility>

#include "common/cardjob/card_settings.h"
#include "common/printer/printer_devmode.h"
#include "common/spooler_access/host_listing.h"
#include "platform/base/byte_order.h"
#include "platform/base/devmode.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/printer_dc.h"
#include "platform/spooler/job_endings.h"
#include "platform/spooler/spooler.h"

namespace spooler_access {
namespace {

// Maps the access the caller asks for onto the spooler's desired-access mask; kLook asks for no
// rights beyond the open itself.
DWORD Rights(Access access) {
  switch (access) {
    case Access::kLook: return 0;
    case Access::kUse: return PRINTER_ACCESS_USE;
    case Access::kAdminister: return PRINTER_ACCESS_ADMINISTER;
    case Access::kAll: return PRINTER_ALL_ACCESS;
  }
  // Reached only for a value outside the enum's named members, which is then opened with no
  // rights.
  return 0;
}

// Text up to the first NUL.
std::string UpToNul(const std::vector<std::uint8_t>& b) {
  // Counts the bytes before the first NUL; with no NUL in the buffer, the whole buffer becomes the
  // text.
  std::size_t n = 0;
  while (n < b.size() && b[n] != 0) ++n;
  return std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

std::optional<std::string> ReadDefaultPrinter(bool* named) {
  DWORD size = 0;
  // Size query with no buffer: the call fails and leaves the needed character count in size.
  GetDefaultPrinterW(nullptr, &size);
  *named = GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  // Any error other than insufficient buffer is read as "no default printer"; a zero size with
  // that error still yields none.
  if (!*named || size == 0) return std::nullopt;
  std::vector<WCHAR> buffer(size);
  if (!GetDefaultPrinterW(buffer.data(), &size)) return std::nullopt;
  return platform::ToUtf8(buffer.data());
}

bool AnyPrinterInstalled() {
  DWORD needed = 0, returned = 0;
  // Only the size query is made: any local printer makes needed non-zero, and no records are read.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned);
  return needed > 0;
}

std::string DefaultPrinterName() {
  bool named = false;
  // Both "no default printer" and "an unreadable one" become the empty string here, because the
  // named flag is dropped.
  return ReadDefaultPrinter(&named).value_or("");
}

// ---- an open printer ------------------------------------------------------------

std::optional<OpenedPrinter> OpenedPrinter::Open(const std::string& name, Access access,
                                                 std::uint32_t* error) {
  OpenedPrinter printer;
  // Only the access rights are set; no datatype and no settings record are asked for.
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, Rights(access)};
  HANDLE handle = nullptr;
  if (!OpenPrinterA(name.c_str(), &handle, &defaults)) {
    if (error) *error = GetLastError();
    return std::nullopt;
  }
  // The handle is stored only after a successful open, so a failed Open leaves nothing for the
  // destructor to close.
  printer.handle_ = handle;
  return printer;
}

OpenedPrinter::~OpenedPrinter() {
  if (handle_) ClosePrinter(handle_);
}

OpenedPrinter::OpenedPrinter(OpenedPrinter&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

OpenedPrinter& OpenedPrinter::operator=(OpenedPrinter&& other) noexcept {
  // Skipping a self-move keeps the handle from being closed and then kept.
  if (this != &other) {
    if (handle_) ClosePrinter(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool PrinterExists(const std::string& name) {
  // The temporary printer is closed at the end of this expression.
  return OpenedPrinter::Open(name, Access::kLook).has_value();
}

std::string PortOf(const OpenedPrinter& printer) {
  DWORD needed = 0;
  GetPrinterA(printer.native(), 5, nullptr, 0, &needed);
  // Level 5 records carry the port name; if needed is below one record, the query gave nothing
  // usable.
  if (needed < sizeof(PRINTER_INFO_5A)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterA(printer.native(), 5, buffer.data(), needed, &needed)) return {};
  // pPortName points into buffer, so it is copied into the returned string before buffer is freed.
  const char* port = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data())->pPortName;
  return port ? port : "";
}

// ---- the installed printers ------------------------------------------------------

std::uint32_t RemovePrinter(const OpenedPrinter& printer) {
  // ERROR_SUCCESS (0), or the error code the spooler set.
  return DeletePrinter(printer.native()) ? ERROR_SUCCESS : GetLastError();
}

std::uint32_t SetDefaultPrinter(const std::string& name) {
  return SetDefaultPrinterW(platform::ToWide(name).c_str()) ? ERROR_SUCCESS : GetLastError();
}

std::uint32_t AddPrinterOnPort(const std::string& name, const std::string& port,
                               const std::string& driver) {
  // The wide copies outlive the AddPrinterW call, since info holds raw pointers into them.
  platform::WString wide_name = platform::ToWide(name), wide_port = platform::ToWide(port),
                    wide_driver = platform::ToWide(driver);
  PRINTER_INFO_2W info{};
  info.pPrinterName = wide_name.data();
  info.pPortName = wide_port.data();
  info.pDriverName = wide_driver.data();
  info.pDatatype = const_cast<WCHAR*>(u"RAW");
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (!printer) return GetLastError();
  // Only the printer's creation matters, so the handle AddPrinterW returns is closed at once.
  ClosePrinter(printer);
  return ERROR_SUCCESS;
}

namespace {

// What a host listing call's result says to ReadListing.
Listed HostListing(BOOL listed, DWORD* failure) {
  // A non-zero BOOL means the list fit in the room given.
  if (listed) return Listed::kDone;
  *failure = GetLastError();
  // Only insufficient buffer makes ReadListing retry with the new needed size; any other error
  // ends the read.
  return *failure == ERROR_INSUFFICIENT_BUFFER ? Listed::kWantsMoreRoom : Listed::kFailed;
}

}  // namespace

std::optional<std::vector<InstalledPrinter>> ListPrinters(std::uint32_t* error) {
  std::vector<BYTE> buffer;
  DWORD count = 0;
  std::uint32_t why = 0;
  // Asks for level 2 records of local printers; the lambda captures nothing.
  auto enumerate = [](BYTE* data, DWORD size, DWORD* needed, DWORD* returned, DWORD* failure) {
    return HostListing(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, returned),
                       failure);
  };
  if (!ReadListing(enumerate, &buffer, &count, &why)) {
    if (error) *error = why;
    return std::nullopt;
  }
  std::vector<InstalledPrinter> printers;
  // With no printers, buffer may be empty, so its data is never cast.
  if (count == 0) return printers;
  // The buffer begins with count fixed-size records whose string pointers point into the same
  // buffer, so each string is copied out while buffer lives.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2A& p = info[i];
    // Null strings become empty, and the default flag comes from the record's attribute bits.
    printers.push_back({p.pPrinterName ? p.pPrinterName : "", p.pPortName ? p.pPortName : "",
                        p.pDriverName ? p.pDriverName : "", p.cJobs,
                        (p.Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0});
  }
  return printers;
}

// ---- the queue -------------------------------------------------------------------

std::optional<std::vector<QueuedJob>> ReadQueue(const OpenedPrinter& printer,
                                                std::uint32_t* error) {
  std::vector<BYTE> buffer;
  DWORD returned = 0;
  std::uint32_t why = 0;
  auto enumerate = [&printer](BYTE* data, DWORD size, DWORD* needed, DWORD* count, DWORD* failure) {
    // Jobs from position 0, up to 0xFFFFFFFF of them (the whole queue), as level 1 records.
    return HostListing(EnumJobsW(printer.native(), 0, 0xFFFFFFFF, 1, data, size, needed, count),
                       failure);
  };
  if (!ReadListing(enumerate, &buffer, &returned, &why)) {
    if (error) *error = why;
    return std::nullopt;
  }
  std::vector<QueuedJob> jobs;
  if (returned == 0) return jobs;
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    const JOB_INFO_1W& j = info[i];
    // The wide strings are converted to UTF-8; a null pStatus gives an empty note.
    jobs.push_back({j.JobId, j.Status, j.TotalPages,
                    j.pDocument ? platform::ToUtf8(j.pDocument) : "",
                    j.pStatus ? platform::ToUtf8(j.pStatus) : ""});
  }
  return jobs;
}

bool BeingDeleted(const QueuedJob& job) {
  // Either bit counts, so a job still being deleted and one already deleted both report true.
  return (job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

std::optional<bool> JobPrinted(std::uint32_t job) {
  const auto end = platform::spooler::JobEnding(job);
  // A job with no recorded ending gives none, not false.
  if (!end) return std::nullopt;
  return *end == platform::spooler::JobEnd::kPrinted;
}

bool DeleteJob(const OpenedPrinter& printer, std::uint32_t job) {
  // Level 0 with no record, so only the delete command reaches the job.
  return SetJobW(printer.native(), job, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
}

// ---- printer data ----------------------------------------------------------------

DataValue ReadData(const OpenedPrinter& printer, const std::string& name) {
  DataValue v;
  DWORD needed = 0;
  // Size query with no buffer: only ERROR_MORE_DATA goes on to a second read; any other code is
  // returned as it stands, with no bytes.
  v.error = GetPrinterDataA(printer.native(), name.c_str(), &v.type, nullptr, 0, &needed);
  if (v.error != ERROR_MORE_DATA) return v;
  v.bytes.resize(needed);
  v.error =
      GetPrinterDataA(printer.native(), name.c_str(), &v.type, v.bytes.data(), needed, &needed);
  // A failed second read empties bytes; a successful one trims them to the size actually written.
  v.bytes.resize(v.error == ERROR_SUCCESS ? needed : 0);
  return v;
}

std::optional<std::string> ReadText(const OpenedPrinter& printer, const std::string& name,
                                    std::uint32_t most) {
  // One call with room for `most` bytes; a longer value fails this call and gives none, with no
  // second query.
  std::vector<std::uint8_t> data(most);
  DWORD type = 0, needed = 0;
  if (GetPrinterDataA(printer.native(), name.c_str(), &type, data.data(), most, &needed) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // needed can be below the room given, so the data is cut to it; min keeps the cut within the
  // buffer.
  data.resize(std::min<std::size_t>(needed, data.size()));
  return UpToNul(data);
}

std::optional<std::string> ReadShortText(const OpenedPrinter& printer, const std::string& name) {
  // With 63 bytes of room, a value with no NUL yields up to 63 characters.
  return ReadText(printer, name, 63);
}

std::string DataText(const DataValue& value) {
  const auto& b = value.bytes;
  // Only a REG_DWORD of exactly four bytes is read as a number, little-endian: bytes 2A 00 00 00
  // give "42".
  if (value.type == REG_DWORD && b.size() == 4) return std::to_string(platform::LoadLE32(b.data()));
  // Narrow reads give texts as UTF-8 already; binary values are texts up to
  // their first NUL by convention.
  return UpToNul(b);
}

std::uint32_t StoreText(const OpenedPrinter& printer, const std::string& name,
                        const std::string& text) {
  // The size counts the NUL after the text: "ab" is stored as three bytes 61 62 00, and a reader
  // that cuts at the NUL gets "ab" back.
  return SetPrinterDataA(printer.native(), name.c_str(), REG_BINARY,
                         reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
}

std::uint32_t DeleteData(const OpenedPrinter& printer, const std::string& name) {
  return DeletePrinterDataA(printer.native(), name.c_str());
}

// ---- settings records ------------------------------------------------------------

bool ReadDefaultSettings(CPrinterDevmode& printer, devmode::SettingsRecord& record) {
  const DEVMODEW* current = printer.GetDefaultDevmodeW(false);
  // A null record means the printer has none, and false is returned.
  if (!current) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(current);
  // Copies the smaller of DevmodeSize's count and the record's size: a longer driver record is
  // cut, and a shorter one leaves the rest of record untouched.
  std::copy_n(bytes, std::min(platform::DevmodeSize(current), record.size()),
              record.bytes().begin());
  return true;
}

bool TrialMerge(CPrinterDevmode& printer, devmode::SettingsRecord& record) {
  HANDLE handle = nullptr;
  // The && skips the merge when no handle was obtained.
  const bool merged =
      printer.GetPrinterHandle(&handle, false) &&
      printer.MergeDevmode(handle, reinterpret_cast<DEVMODEW*>(record.bytes().data()));
  // Closes any handle GetPrinterHandle set, whether or not it returned true and whether or not the
  // merge took the record.
  if (handle) ClosePrinter(handle);
  return merged;
}

std::optional<devmode::SettingsRecord> BaseSettings(const OpenedPrinter& printer,
                                                    const std::u16string& name,
                                                    std::string* error) {
  // Passes the printer's default settings as the GDI layer reads them to cardjob::BaseSettings,
  // which decides between them and the model defaults.
  return cardjob::BaseSettings(platform::gdi::PrinterDefaultSettings(printer.native()), name,
                               error);
}

}  // namespace spooler_access
