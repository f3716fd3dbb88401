#include "profile/ribbon/ribbon_detection.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/printer/printer_handle.h"
#include "platform/base/errors.h"
#include "platform/spooler/spooler.h"

namespace ribbon {
namespace {

RibbonInfoReader& TestReader() {
  static RibbonInfoReader reader;
  return reader;
}

}  // namespace

std::optional<std::string> RequestRibbonInfo(const std::string& printer) {
  return TestReader() ? TestReader()(printer) : ReadRibbonInfo(printer);
}

void SetRibbonInfoReaderForTesting(RibbonInfoReader reader) { TestReader() = std::move(reader); }

std::optional<std::string> ReadRibbonInfo(const std::string& printer) {
  constexpr char kValue[] = "RibbonInfo";
  orvane::ScopedPrinter open;
  if (!open.OpenA(printer.c_str(), PRINTER_ACCESS_ADMINISTER)) return std::nullopt;
  // Deleting the stored value makes the spooler hand the read to the
  // language monitor. (An empty value written in its place would be stored
  // and answer the read itself on this spooler.)
  DeletePrinterDataA(open.get(), kValue);
  char buffer[512];
  DWORD type = 0, got = 0;
  if (GetPrinterDataA(open.get(), kValue, &type, reinterpret_cast<BYTE*>(buffer), sizeof buffer,
                      &got) != ERROR_SUCCESS)
    return std::nullopt;
  if (got > sizeof buffer) got = sizeof buffer;
  return std::string(buffer, strnlen(buffer, got));
}

std::optional<int> ParseRibbonType(const std::string& ribbon_info) {
  const std::size_t item = ribbon_info.find("Type");
  if (item == std::string::npos) return std::nullopt;
  const std::size_t equals = ribbon_info.find('=', item);
  if (equals == std::string::npos) return std::nullopt;
  const std::size_t end = ribbon_info.find_first_of(",;", equals + 1);
  const std::string value = ribbon_info.substr(
      equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
  if (value.size() >= 32) return std::nullopt;
  // A number beyond int stays beyond every code.
  const long number = std::strtol(value.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

}  // namespace ribbon
