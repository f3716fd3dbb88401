// The printer's default settings record: read it (optionally through the
// driver's dialog), check it against the installed driver, have the driver
// merge it, and store it as the printer's default and global default.
#pragma once

#include <span>

#include "common/printer/printer.h"
#include "platform/base/devmode.h"
#include "platform/base/types.h"

class CPrinterDevmode : public CPrinter {
 public:
  using CPrinter::CPrinter;

  // The default record in the scratch buffer, or null (no printer, driver
  // failure, dialog cancelled).
  DEVMODEA* GetDefaultDevmodeA(bool prompt);
  DEVMODEW* GetDefaultDevmodeW(bool prompt);
  // Always through the driver's dialog, starting from input when given.
  DEVMODEW* GetDefaultDevmodeW(const DEVMODEW* input);

  // record is the caller's whole buffer: its length is checked against the
  // record's own length fields before anything else is read. A record whose
  // private part does not fit the installed driver is refused with
  // ERROR_INVALID_DATA and nothing is stored. The record itself is not
  // changed; the driver merges a copy.
  BOOL SetDefaultDevmodeA(std::span<const BYTE> record, bool global);
  BOOL SetDefaultDevmodeW(std::span<const BYTE> record, bool global);

  // Has the driver merge and correct the record in place. The buffer must
  // hold the driver's full record size.
  BOOL MergeDevmode(HANDLE printer, DEVMODEA* record);
  BOOL MergeDevmode(HANDLE printer, DEVMODEW* record);

  // Whether the record's private part has the installed driver's size. Uses
  // the scratch buffer.
  BOOL ValidateDevmode(const DEVMODEA* record);
  BOOL ValidateDevmode(const DEVMODEW* record);

  // Tells the user the text of the thread's last error, if there is one.
  static void DisplayWindowsError();

 private:
  template <typename DM>
  DM* GetDefault(DWORD mode, const DM* input);
  template <typename DM>
  BOOL Validate(const DM* record);
  template <typename DM>
  BOOL Store(std::span<const BYTE> record, bool global);
};
