// What the spooler commands share: a printer opened for the length of a
// command, the default printer when none is named, and the one-line errors.
#pragma once

#include <string>
#include <vector>

#include "cli/messages.h"
#include "platform/base/types.h"

namespace cli {

// Ends with the store's own message when the state cannot be opened.
void RequireStore();
// Whether the spooler holds any printer at all.
bool AnyPrinterInstalled();
// The named printer, or the default printer when name is empty.
std::string PrinterOrDefault(const std::string& name);

// An open printer handle, closed when the command is done.
class OpenedPrinter {
 public:
  OpenedPrinter(const std::string& name, DWORD access);  // fails the command when it cannot
  ~OpenedPrinter();
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The port an open printer prints to; empty when it cannot be read.
std::string PortOf(HANDLE printer);

// A printer-data value read whole (size query first): the error code, the
// type and the bytes.
struct DataValue {
  DWORD error = 0;
  DWORD type = 0;
  std::vector<BYTE> bytes;
};
DataValue ReadData(HANDLE printer, const std::string& name);
// A value as text: texts converted, numbers in decimal, bytes up to the
// first NUL.
std::string DataText(const DataValue& value);

}  // namespace cli
