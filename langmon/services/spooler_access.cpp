/*
 * Carries out the monitor's spooler requests over whichever SpoolerCalls Spooler() returns. It
 * stores a binary printer value, reads the queue's job status words, and reads a named printer
 * value as text. Each function turns a null handle, a refused call or an empty answer into false,
 * an empty vector or no value.
 */
#include "langmon/services/spooler_access.h"

#include <algorithm>
#include <cstring>

#include "langmon/services/spooler_calls.h"
#include "platform/base/errors.h"
#include "platform/spooler/spooler.h"

namespace langmon {

bool StorePrinterValue(HANDLE printer, std::string_view name, std::span<const std::uint8_t> bytes) {
  if (!printer) return false;
  const platform::WString wide = platform::ToWide(name);
  return Spooler().SetPrinterData(printer, wide.c_str(), REG_BINARY, bytes.data(),
                                  static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

std::vector<std::uint32_t> QueueJobStates(HANDLE printer, std::uint32_t count) {
  if (!printer) return {};
  DWORD needed = 0;
  DWORD returned = 0;
  // The first call only asks for the size. A buffer of needed bytes then holds the JOB_INFO_1W
  // records and their strings.
  Spooler().EnumJobs(printer, 0, count, nullptr, 0, &needed, &returned);
  if (needed == 0) return {};
  std::vector<std::uint8_t> buffer(needed, 0);
  if (!Spooler().EnumJobs(printer, 0, count, buffer.data(), needed, &needed, &returned)) {
    return {};
  }
  std::vector<std::uint32_t> status;
  // Copying each record out avoids reading a structure in place. The size check stops at the
  // buffer end even if returned is larger.
  for (DWORD i = 0; i < returned && (i + 1) * sizeof(JOB_INFO_1W) <= buffer.size(); ++i) {
    JOB_INFO_1W info;
    std::memcpy(&info, buffer.data() + i * sizeof(JOB_INFO_1W), sizeof info);
    status.push_back(info.Status);
  }
  return status;
}

std::optional<std::string> ReadPrinterValue(platform::WStringView printer,
                                            platform::WStringView value_name) {
  ScopedPrinter handle;
  const platform::WString printer_name(printer);
  const platform::WString name(value_name);
  if (!handle.Open(printer_name.c_str(), 0)) return std::nullopt;
  DWORD type = 0;
  DWORD needed = 0;
  DWORD rc = Spooler().GetPrinterData(handle.get(), name.c_str(), &type, nullptr, 0, &needed);
  // ERROR_MORE_DATA is the expected answer to the size probe, and a value of zero bytes counts as
  // absent.
  if ((rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) || needed == 0) return std::nullopt;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(needed) + 1, 0);
  DWORD got = 0;
  rc = Spooler().GetPrinterData(handle.get(), name.c_str(), &type, data.data(), needed, &got);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  // got is capped at needed, so a text without a NUL ends at the bytes read. For the data "ab\0c"
  // with got 4, the result is "ab".
  got = std::min(got, needed);
  const auto end = std::find(data.begin(), data.begin() + got, 0);
  return std::string(data.begin(), end);
}

}  // namespace langmon
