// Access to one named printer through the spooler: driver facts, installed
// printers, printer-data values and raw jobs. Each user program builds this
// class in. No operation keeps the printer open.
//
// Operations that return data by pointer fill the object's scratch buffer
// from its start and point into it; such a pointer stays valid only until the
// next operation on the same object that uses the buffer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/base/types.h"

class CPrinter {
 public:
  explicit CPrinter(std::string printer_name);
  virtual ~CPrinter();
  CPrinter(const CPrinter&) = delete;
  CPrinter& operator=(const CPrinter&) = delete;

  const std::string& PrinterName() const { return name_; }

  // Opens with PRINTER_ALL_ACCESS or PRINTER_ACCESS_USE; the caller closes.
  BOOL GetPrinterHandle(HANDLE* handle, bool full_access);
  // The driver name from the level-2 driver information, or null.
  const char* GetDriverName();

  // Local printers whose driver name equals driver_name exactly, last
  // enumerated first; appended to list.
  BOOL EnumPrinterNames(const char* driver_name, std::vector<std::string>& list);
  // Every local printer, last enumerated first.
  BOOL EnumPrinterNames(std::vector<std::string>& list);
  // Whether a printer of exactly this name (letter case counts) exists.
  BOOL FindPrinter(const char* name);

  // The value as NUL-terminated text in the scratch buffer, or null. With
  // refresh a stored value is deleted first so the language monitor answers.
  const char* PrinterDataGet(const char* value_name, bool refresh);
  BOOL PrinterDataSet(const char* value_name, std::span<const BYTE> data);
  BOOL DeletePrinterData(HANDLE printer, const char* value_name);

  // The directory of the driver file, with its trailing "/" (this platform's
  // path separator).
  BOOL GetDriverPath(std::string& out);
  // GetDriverPath's directory followed by the help file's name.
  BOOL GetPrinterHelpFile(std::string& out);

  // One raw job named "Support Services" holding the whole file (an open
  // descriptor, read from its start) or the buffer.
  BOOL SendFileToPrinter(int fd);
  BOOL SendBufferToPrinter(std::span<const BYTE> data);
  // Writes every byte into the open job, continuing after partial writes.
  BOOL WriteBufferToPrinter(HANDLE printer, std::span<const BYTE> data);

 protected:
  // Grows the scratch buffer to at least size bytes (it never shrinks) and
  // returns its start; null with ERROR_NOT_ENOUGH_MEMORY when memory runs out.
  BYTE* Scratch(std::size_t size);
  std::size_t ScratchSize() const { return scratch_.size(); }

 private:
  // Level 2 or 3 driver information in the scratch buffer, or null.
  const BYTE* ReadDriverInfo(DWORD level, std::size_t min_size);
  template <typename Body>
  BOOL WithRawJob(Body&& body);

  std::string name_;
  std::vector<BYTE> scratch_;
};
