// Spooler calls for the tests: printers open by any name unless told not
// to, stored values land in a map, and the queue is a list of job states.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "langmon/services/spooler_calls.h"

namespace langmon::testing {

class FakeSpooler final : public SpoolerCalls {
 public:
  FakeSpooler() { SetSpooler(this); }
  ~FakeSpooler() override { SetSpooler(nullptr); }

  BOOL OpenPrinter(const WCHAR* name, HANDLE* printer, DWORD access) override;
  BOOL ClosePrinter(HANDLE printer) override;
  DWORD SetPrinterData(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* data,
                       DWORD size) override;
  DWORD GetPrinterData(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data, DWORD size,
                       DWORD* needed) override;
  BOOL SetJob(HANDLE printer, DWORD job_id, DWORD command) override;
  BOOL EnumJobs(HANDLE printer, DWORD first, DWORD count, BYTE* buffer, DWORD size, DWORD* needed,
                DWORD* returned) override;

  // A value of the printer (by printer name), as stored bytes.
  void Put(const std::string& printer, const std::string& name, const std::string& bytes);
  // The stored bytes of a value written through SetPrinterData, "" if none.
  std::string Stored(const std::string& name) const;
  // Every SetPrinterData call in order, as "name=value".
  std::vector<std::string> Stores() const;

  bool fail_open = false;
  // Status words of the queue's jobs, first job first.
  std::vector<DWORD> jobs;
  std::vector<std::pair<DWORD, DWORD>> set_jobs;  // job id, command
  std::vector<std::string> opened;                // printer names, in order
  std::vector<DWORD> access;                      // access asked for, in order
  int open_handles = 0;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> handles_;  // printer name per handle (index + 1)
  std::map<std::string, std::map<std::string, std::string>> data_;
  std::map<std::string, std::string> stored_;
  std::vector<std::string> stores_;
};

}  // namespace langmon::testing
