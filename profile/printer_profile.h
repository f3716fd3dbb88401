// Profile files: one printer's default settings record behind a 48-byte
// header. Writing takes the printer's current default; restoring makes the
// file's record the printer's default and global default. A file from
// anywhere is untrusted: a record that does not fit this printer's driver is
// refused with ERROR_INVALID_DATA and nothing is stored.
#pragma once

#include <string>

#include "common/printer/printer_devmode.h"

class CPrinterProfile : public CPrinterDevmode {
 public:
  using CPrinterDevmode::CPrinterDevmode;

  // Writes header and record, creating or replacing the file. When no record
  // can be had (printer missing, driver failure, dialog cancelled) nothing is
  // touched and the result is success. A file error is shown and reported;
  // the partly written file stays.
  BOOL CreatePrinterProfile(const std::string& path, bool prompt);
  // Applies the file's record (after a valid header, or the whole file as a
  // bare record) as default and global default.
  BOOL RestorePrinterProfile(const std::string& path);
};
