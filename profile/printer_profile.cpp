#include "profile/printer_profile.h"

#include <new>
#include <vector>

#include "platform/base/devmode.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "profile/profile_file.h"
#include "profile/profile_header.h"

namespace {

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
  if (!file.Create(path) || !header.WriteProfileHeader(file) || !file.WriteAll(bytes) || !file.Close()) {
    FileError(file);
    DisplayWindowsError();
    return FALSE;
  }
  return TRUE;
}

BOOL CPrinterProfile::RestorePrinterProfile(const std::string& path) {
  orvane::ProfileFile file;
  if (!file.OpenForRead(path)) return FileError(file);

  CProfileHeader header;
  bool has_header = header.ReadProfileHeader(file);
  if (!has_header && !file.Seek(0)) return FileError(file);

  std::uint64_t length = 0;
  if (!file.Length(length)) return FileError(file);
  std::uint64_t start = file.Position();
  if (length < start || length - start > kMaxRecordBytes) return platform::Fail(ERROR_INVALID_DATA);

  std::vector<BYTE> record;
  try {
    record.resize(static_cast<std::size_t>(length - start));
  } catch (const std::bad_alloc&) {
    return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  std::size_t got = 0;
  if (!file.Read(record, got)) return FileError(file);
  if (got != record.size()) return platform::Fail(ERROR_INVALID_DATA);
  file.Close();

  // The flag is read where it lies in the file; in a bare record those bytes
  // belong to the device name, so only the value 1 picks the wide form.
  if (header.WideForm()) return SetDefaultDevmodeW(record, true);
  return SetDefaultDevmodeA(record, true);
}
