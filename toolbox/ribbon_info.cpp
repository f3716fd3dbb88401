/*
 * Reads single fields out of the printer's stored "RibbonInfo" and "SecurityInfo" texts, which are
 * semicolon-ended name=value pairs. The parsing lives in three free functions that work on a plain
 * string. The class methods fetch the stored text with PrinterDataGet, return false when it is
 * null, and otherwise pass it to the matching function. Each function finds the field name, skips
 * the one character after it, and reads toward the next semicolon.
 */
#include "toolbox/ribbon_info.h"

#include "toolbox/decimal_text.h"

namespace toolbox {
namespace {

constexpr std::size_t kSecurityFieldMax = 31;

// Where a field's value starts: after the name and the one character that
// follows it (the "="); npos when the name is absent or nothing follows.
std::size_t ValueStart(const std::string& text, const std::string& name) {
  // The first match anywhere in the text counts, including one inside a longer name.
  std::size_t at = text.find(name);
  if (at == std::string::npos) return std::string::npos;
  at += name.size() + 1;
  // Example: "OEMPartNumber=" at the very end gives at == size, a valid empty value, while a bare
  // "OEMPartNumber" at the end gives size + 1, which becomes npos.
  return at <= text.size() ? at : std::string::npos;
}

}  // namespace

bool PercentRemainingIn(const std::string& text, int* percent) {
  std::size_t start = ValueStart(text, "PercentRemaining");
  if (start == std::string::npos) return false;
  std::size_t end = text.find(';', start);
  // Without a closing semicolon the call returns false and *percent is left as it was.
  if (end == std::string::npos) return false;
  *percent = AtoiValue(std::string_view(text).substr(start, end - start));
  return true;
}

bool OemPartNumberIn(const std::string& text, std::string* part_number) {
  std::size_t start = ValueStart(text, "OEMPartNumber");
  if (start == std::string::npos) return false;
  std::size_t end = text.find(';', start);
  *part_number = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

bool SecurityFieldIn(const std::string& text, const std::string& name, int* value) {
  std::size_t start = ValueStart(text, name);
  if (start == std::string::npos) return false;
  std::size_t end = text.find(';', start);
  std::size_t length = (end == std::string::npos ? text.size() : end) - start;
  // A longer field is cut: only its first 31 characters are read.
  if (length > kSecurityFieldMax) length = kSecurityFieldMax;
  *value = AtoiValue(std::string_view(text).substr(start, length));
  return true;
}

}  // namespace toolbox

bool CRibbonInfo::GetPercentRemaining(int* percent) {
  const char* text = PrinterDataGet("RibbonInfo", false);
  return text && toolbox::PercentRemainingIn(text, percent);
}

bool CRibbonInfo::GetOemPartNumber(std::string* part_number) {
  const char* text = PrinterDataGet("RibbonInfo", false);
  return text && toolbox::OemPartNumberIn(text, part_number);
}

bool CSecurityInfo::GetSecurityField(const std::string& name, int* value) {
  const char* text = PrinterDataGet("SecurityInfo", false);
  return text && toolbox::SecurityFieldIn(text, name, value);
}

bool CSecurityInfo::IsOemSuppliesOn(bool* on) {
  int value = 0;
  if (!GetSecurityField("OemSupplies", &value)) return false;
  *on = value != 0;
  return true;
}
