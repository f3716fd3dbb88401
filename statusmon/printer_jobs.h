// The print queue as the status monitor needs it: the ids of the queued
// jobs (the one being printed first) and deleting the first of them.
#pragma once

#include <string>
#include <vector>

#include "common/printer/printer.h"

class CPrinterJobs : public CPrinter {
 public:
  explicit CPrinterJobs(std::string printer_name) : CPrinter(std::move(printer_name)) {}
  ~CPrinterJobs() override = default;

  // Appends the queue's job ids in the spooler's order; leaves the list as
  // it was when the printer cannot be opened or enumerated.
  void GetJobIds(std::vector<DWORD>& ids);
  // Deletes the first job (cancels it on the old consumer systems); the
  // spooler's answer is ignored.
  void CancelFirstJob();
};
