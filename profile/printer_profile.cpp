/*
 * Saves a printer's default record into a profile file and applies one back: ProfileFile does the
 * locked I/O and CProfileHeader handles the first 48 bytes. Creating gets the record before the
 * file is opened, then writes the header and the record in turn. Restoring reads the whole file
 * into memory and lets SplitProfile separate header from record and pick the form; the record is
 * then stored in that form. Failures end up in the last error, mostly as the file's own code.
 */
#include "profile/printer_profile.h"

#include <new>
#include <vector>

#include "platform/base/devmode.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "profile/profile_file.h"
#include "profile/profile_header.h"
#include "profile/profile_reader.h"

namespace {

// Puts the file's recorded code into the last error, or ERROR_GEN_FAILURE when the file recorded
// none, and always answers FALSE.
BOOL FileError(const orvane::ProfileFile& file) {
  SetLastError(file.error() ? file.error() : ERROR_GEN_FAILURE);
  return FALSE;
}

}  // namespace

BOOL CPrinterProfile::CreatePrinterProfile(const std::string& path, bool prompt) {
  CProfileHeader header;
  const char* driver = GetDriverName();
  header.InitializeHeader(driver ? driver : "");

  // The record is had before the file is touched, so a printer that cannot
  // be read never truncates an existing profile.
  const DEVMODEA* record = GetDefaultDevmodeA(prompt);
  if (!record) return TRUE;
  std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(record), platform::DevmodeSize(record));

  orvane::ProfileFile file;
  if (!file.Create(path) || !header.WriteProfileHeader(file) || !file.WriteAll(bytes) ||
      !file.Close()) {
    // The last error is set from the file before DisplayWindowsError runs, and the caller sees
    // that same code.
    FileError(file);
    DisplayWindowsError();
    return FALSE;
  }
  return TRUE;
}

BOOL CPrinterProfile::RestorePrinterProfile(const std::string& path) {
  std::vector<BYTE> bytes;
  {
    orvane::ProfileFile file;
    std::uint64_t length = 0;
    if (!file.OpenForRead(path) || !file.Length(length)) return FileError(file);
    // A length over kMaxProfileBytes is refused before any memory is reserved.
    if (length > orvane::kMaxProfileBytes) return platform::Fail(ERROR_INVALID_DATA);
    try {
      bytes.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
      return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    std::size_t got = 0;
    if (!file.Read(bytes, got)) return FileError(file);
    // Read comes up short only at end of file, so fewer bytes than the length means the file
    // shrank in between.
    if (got != bytes.size()) return platform::Fail(ERROR_INVALID_DATA);
  }
  // The file is closed at the end of the block above, and its shared lock with it, before the
  // record is applied.
  orvane::ProfileContents contents = orvane::SplitProfile(bytes);
  if (contents.wide) return SetDefaultDevmodeW(contents.record, true);
  return SetDefaultDevmodeA(contents.record, true);
}
