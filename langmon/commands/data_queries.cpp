/*
 * Defines the query objects. Each BuildCommand yields a fixed frame, each ParseText hands
 * StripThrough the marker its answer carries, and GetFieldName maps a field index to a name from
 * one of the tables below. The accessors read fields back by name through GetIntValue, so they
 * answer only after a response has been taken and parsed. Subclasses change just the formatting
 * (card count, status codes, display lines) or the marker.
 */
#include "langmon/commands/data_queries.h"

#include <algorithm>
#include <array>

#include "langmon/protocol/frames.h"
#include "langmon/protocol/printer_errors.h"

namespace langmon {
namespace {

template <std::size_t N>
const char* FieldName(const std::array<const char*, N>& names, int n) {
  // Negative and past-the-end indexes give nullptr. A name's position in its table is its field
  // index.
  return n >= 0 && static_cast<std::size_t>(n) < N ? names[static_cast<std::size_t>(n)] : nullptr;
}

constexpr std::array<const char*, 6> kStatusFields = {"Busy",  "Error",  "Status",
                                                      "Print", "Secure", "Count"};
constexpr std::array<const char*, 6> kRibbonFields = {
    "PartNumber", "OEMPartNumber", "Grade", "Type", "Material", "PercentRemaining"};
constexpr std::array<const char*, 2> kModuleFields = {"MagModule", "FlipperModule"};
constexpr std::array<const char*, 1> kVersionFields = {"Firmware"};
constexpr std::array<const char*, 3> kMagFields = {"Track1", "Track2", "Track3"};

}  // namespace

std::span<const std::uint8_t> CDataStatus::BuildCommand() { LANGMON_STATIC_FRAME("Nr"); }
bool CDataStatus::ParseText() { return StripThrough("ERR:"); }
const char* CDataStatus::GetFieldName(int n) { return FieldName(kStatusFields, n); }

bool CDataStatus::IsPrinting() const {
  std::optional<std::int32_t> print = GetPrintState();
  // A missing Print field, 0 and 32 all count as not printing.
  return print && *print != 32 && *print != 0;
}
std::optional<std::int32_t> CDataStatus::GetError() const { return GetIntValue("Error"); }
bool CDataStatus::IsBusy() const {
  std::optional<std::int32_t> busy = GetIntValue("Busy");
  return busy && *busy > 0;
}
std::optional<std::int32_t> CDataStatus::GetPrintState() const { return GetIntValue("Print"); }
int CDataStatus::GetPrinterErrorCode() const {
  // A missing Error or Print field is mapped as 0.
  return PrinterErrorCode(GetError().value_or(0), GetPrintState().value_or(0));
}
int CDataStatus::GetPrinterStatusCode() const { return PrinterStatusCode(GetError().value_or(0)); }

bool CDataCardCount::FormatText() {
  CDataStatus::FormatText();
  // The base formatting's result is ignored. When Count can be read, the text becomes the bare
  // number, e.g. "125". Otherwise it stays as formatted, and true is still returned.
  if (std::optional<std::int32_t> count = GetCount()) mutable_text() = std::to_string(*count);
  return true;
}

bool CDataStatusInfo::FormatText() {
  // Fails when the base formatting fails or no Error field can be read, so the codes below never
  // rest on a defaulted error.
  if (!CDataStatus::FormatText() || !GetError()) return false;
  std::string& text = mutable_text();
  // A missing final ';' is added first, so "Busy=0;Error=2" becomes
  // "Busy=0;Error=2;PrinterError=...;PrinterStatus=...;".
  if (!text.ends_with(';')) text += ';';
  text += "PrinterError=" + std::to_string(GetPrinterErrorCode()) +
          ";PrinterStatus=" + std::to_string(GetPrinterStatusCode()) + ";";
  return true;
}

std::span<const std::uint8_t> CDataRibbon::BuildCommand() { LANGMON_STATIC_FRAME("NR"); }
bool CDataRibbon::ParseText() { return StripThrough("Ribbon Info:"); }
const char* CDataRibbon::GetFieldName(int n) { return FieldName(kRibbonFields, n); }

std::span<const std::uint8_t> CDataDeviceInfo::BuildCommand() { LANGMON_STATIC_FRAME("NM"); }
bool CDataDeviceInfo::ParseText() { return StripThrough("Module Status:"); }
const char* CDataDeviceInfo::GetFieldName(int n) { return FieldName(kModuleFields, n); }
std::optional<bool> CDataDeviceInfo::HasMagModule() const {
  std::optional<std::int32_t> v = GetIntValue("MagModule");
  // Only exactly 1 means present. Any other number gives false, and an unreadable field gives
  // nullopt.
  return v ? std::optional<bool>(*v == 1) : std::nullopt;
}
std::optional<bool> CDataDeviceInfo::HasFlipperModule() const {
  std::optional<std::int32_t> v = GetIntValue("FlipperModule");
  return v ? std::optional<bool>(*v == 1) : std::nullopt;
}

std::span<const std::uint8_t> CDataVersionInfo::BuildCommand() { LANGMON_STATIC_FRAME("NV"); }
bool CDataVersionInfo::ParseText() { return StripThrough("Ver:"); }
const char* CDataVersionInfo::GetFieldName(int n) { return FieldName(kVersionFields, n); }

std::span<const std::uint8_t> CDataLCDDump::BuildCommand() { LANGMON_STATIC_FRAME("NL"); }
bool CDataLCDDump::FormatText() {
  std::string& text = mutable_text();
  std::string out;
  out.reserve(text.size());
  // Each ';' becomes CRLF, so "A;B;" turns into "A\r\nB\r\n". Every other byte passes unchanged.
  for (char c : text) {
    if (c == ';') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  text = std::move(out);
  return true;
}
bool CDataLCDDumpOrv::ParseText() { return StripThrough("LCD:"); }

// An empty command makes Send skip the write and OnWritten.
std::span<const std::uint8_t> CDataMag::BuildCommand() { return {}; }
const char* CDataMag::GetFieldName(int n) { return FieldName(kMagFields, n); }
std::span<const std::uint8_t> CDataMagOrv::BuildCommand() { LANGMON_STATIC_FRAME("N0"); }
bool CDataMagOrv::ParseText() { return StripThrough("MAG:"); }

std::span<const std::uint8_t> CDataSerialNumber::BuildCommand() { return {}; }
int CDataSerialNumber::GetWriteMethod() { return kWriteNone; }
// The answer comes from the device identification query rather than a port read, and nothing is
// written first.
int CDataSerialNumber::GetReadMethod() { return kReadDeviceId; }
bool CDataSerialNumber::ParseText() {
  if (!StripThrough("SN:")) return false;
  std::string& text = mutable_text();
  // Keeps only the text before the first ';'. With no ';', find gives npos, the minimum turns that
  // into the size, and nothing is erased.
  text.erase(std::min(text.find(';'), text.size()));
  return true;
}

}  // namespace langmon
