// Fields of the printer's "RibbonInfo" and "SecurityInfo" values, texts of
// name=value pairs each ended by a semicolon, read as they are stored
// (without asking the printer again).
//
// Use: CSecurityInfo info("Desk");
//      int percent = 0; if (info.GetPercentRemaining(&percent)) ...
#pragma once

#include <string>

#include "common/printer/printer.h"

class CRibbonInfo : public CPrinter {
 public:
  explicit CRibbonInfo(std::string printer_name) : CPrinter(std::move(printer_name)) {}

  // "PercentRemaining": the text after its name and one character, up to a
  // semicolon that must follow, read as atoi reads it.
  bool GetPercentRemaining(int* percent);
  // "OEMPartNumber": after its name and one character, up to the first
  // semicolon or the end.
  bool GetOemPartNumber(std::string* part_number);
};

class CSecurityInfo : public CRibbonInfo {
 public:
  using CRibbonInfo::CRibbonInfo;

  // A numeric field: at most 31 characters after the name and one
  // character, up to a semicolon or the end, read as atoi reads them.
  bool GetSecurityField(const std::string& name, int* value);
  // "OemSupplies" not 0.
  bool IsOemSuppliesOn(bool* on);
};

namespace toolbox {

// The field parsing of the two values, on a text.
bool PercentRemainingIn(const std::string& text, int* percent);
bool OemPartNumberIn(const std::string& text, std::string* part_number);
bool SecurityFieldIn(const std::string& text, const std::string& name, int* value);

}  // namespace toolbox
