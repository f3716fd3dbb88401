/*
 * FakeSpooler implements the spooler calls over in-memory data. Each OpenPrinter appends the
 * printer name to a list and returns its 1-based position as the handle, so GetPrinterData can
 * find the values Put for that printer by name. SetPrinterData ignores the handle and records into
 * one map, last value per name, and into an ordered log, so values stored for different printers
 * mix. EnumJobs builds level-1 records from the jobs list, and every call holds the mutex.
 */
#include "langmon/tests/fake_spooler.h"

#include <cstring>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace langmon::testing {

BOOL FakeSpooler::OpenPrinter(const WCHAR* name, HANDLE* printer, DWORD acc) {
  std::lock_guard lock(mu_);
  *printer = nullptr;
  // On failure the handle stays null and nothing is recorded.
  if (fail_open) return platform::Fail(ERROR_INVALID_PRINTER_NAME);
  handles_.push_back(platform::ToUtf8(name));
  opened.push_back(handles_.back());
  access.push_back(acc);
  ++open_handles;
  *printer = reinterpret_cast<HANDLE>(handles_.size());
  return TRUE;
}

BOOL FakeSpooler::ClosePrinter(HANDLE) {
  std::lock_guard lock(mu_);
  --open_handles;
  return TRUE;
}

DWORD FakeSpooler::SetPrinterData(HANDLE, const WCHAR* name, DWORD, const BYTE* data, DWORD size) {
  std::lock_guard lock(mu_);
  std::string value(reinterpret_cast<const char*>(data), size);
  stored_[platform::ToUtf8(name)] = value;
  stores_.push_back(platform::ToUtf8(name) + "=" + value);
  return ERROR_SUCCESS;
}

DWORD FakeSpooler::GetPrinterData(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data,
                                  DWORD size, DWORD* needed) {
  std::lock_guard lock(mu_);
  const auto index = reinterpret_cast<std::uintptr_t>(printer);
  // A null handle, or one never issued, fails before any lookup.
  if (index == 0 || index > handles_.size()) return ERROR_INVALID_HANDLE;
  auto& values = data_[handles_[index - 1]];
  auto it = values.find(platform::ToUtf8(name));
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  *needed = static_cast<DWORD>(it->second.size());
  if (type) *type = REG_BINARY;
  if (size < it->second.size()) return ERROR_MORE_DATA;
  std::memcpy(data, it->second.data(), it->second.size());
  return ERROR_SUCCESS;
}

BOOL FakeSpooler::SetJob(HANDLE, DWORD job_id, DWORD command) {
  std::lock_guard lock(mu_);
  set_jobs.emplace_back(job_id, command);
  return TRUE;
}

BOOL FakeSpooler::EnumJobs(HANDLE, DWORD, DWORD count, BYTE* buffer, DWORD size, DWORD* needed,
                           DWORD* returned) {
  std::lock_guard lock(mu_);
  // first is ignored; the records cover the first count jobs. For two jobs, needed is 2 *
  // sizeof(JOB_INFO_1W), and a smaller buffer fails with zero records returned.
  const std::size_t n = std::min<std::size_t>(count, jobs.size());
  *needed = static_cast<DWORD>(n * sizeof(JOB_INFO_1W));
  *returned = 0;
  if (size < *needed) return platform::Fail(ERROR_INSUFFICIENT_BUFFER);
  for (std::size_t i = 0; i < n; ++i) {
    JOB_INFO_1W info{};
    // Job ids are list positions counted from 1.
    info.JobId = static_cast<DWORD>(i + 1);
    info.Status = jobs[i];
    std::memcpy(buffer + i * sizeof info, &info, sizeof info);
  }
  *returned = static_cast<DWORD>(n);
  return TRUE;
}

void FakeSpooler::Put(const std::string& printer, const std::string& name,
                      const std::string& bytes) {
  std::lock_guard lock(mu_);
  data_[printer][name] = bytes;
}

std::string FakeSpooler::Stored(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = stored_.find(name);
  return it == stored_.end() ? std::string() : it->second;
}

std::vector<std::string> FakeSpooler::Stores() const {
  std::lock_guard lock(mu_);
  return stores_;
}

}  // namespace langmon::testing
