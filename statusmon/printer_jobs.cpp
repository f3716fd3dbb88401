/*
 * Reads the printer's queue through spooler job enumeration and deletes its first job. Each method
 * opens its own handle by printer name, so CancelFirstJob reads the ids before it opens a second
 * handle.
 */
#include "statusmon/printer_jobs.h"

#include "common/printer/printer_handle.h"
#include "platform/base/version.h"

void CPrinterJobs::GetJobIds(std::vector<DWORD>& ids) {
  orvane::ScopedPrinter printer;
  if (!printer.OpenA(PrinterName().c_str(), PRINTER_ACCESS_USE)) return;
  DWORD needed = 0, count = 0;
  // A first call with no buffer only reports the bytes needed, and zero means an empty queue.
  EnumJobsW(printer.get(), 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!EnumJobsW(printer.get(), 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count)) return;
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) ids.push_back(jobs[i].JobId);
}

void CPrinterJobs::CancelFirstJob() {
  std::vector<DWORD> ids;
  GetJobIds(ids);
  if (ids.empty()) return;
  orvane::ScopedPrinter printer;
  if (!printer.OpenA(PrinterName().c_str(), PRINTER_ACCESS_USE)) return;
  // The high bit of GetVersion picks cancel over delete.
  DWORD command = (GetVersion() & 0x80000000u) ? JOB_CONTROL_CANCEL : JOB_CONTROL_DELETE;
  SetJobW(printer.get(), ids.front(), 0, nullptr, command);
}
