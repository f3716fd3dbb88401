// What `orvane status` found out about a printer, and how it is shown: in
// words for a person or as one JSON object. Every value says whether the
// printer just gave it or since when it has been stored.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cli {

// One value as shown.
struct ShownValue {
  bool known = false;
  std::string text;
  // -1: the printer gave it just now; otherwise when it was stored (ms
  // since the epoch, 0 when the store did not say).
  std::int64_t stored_at_ms = -1;
};

// The values, by the printer-data name each comes from.
enum class Shown { kPrinterError, kDeviceError, kCardCount, kRibbon, kModules, kFirmware, kSerial };
inline constexpr int kShownCount = 7;

struct StatusReport {
  std::string printer;
  bool answered = false;  // the printer answered the status query now
  // Why it was not asked or did not answer; empty when it answered.
  std::string reason;
  // What failed, when the values shown are not the printer's word now
  // because the port or the printer failed: the command ends non-zero with
  // it and points to the log. Empty otherwise.
  std::string failure;
  ShownValue values[kShownCount];
  std::int64_t now_ms = 0;

  ShownValue& at(Shown s) { return values[static_cast<int>(s)]; }
  const ShownValue& at(Shown s) const { return values[static_cast<int>(s)]; }
};

// The printer-data value each shown value is stored as.
const char* StoredName(Shown s);

// "Printer error" is a code other than 1 (no error); unknown when the code is.
std::optional<bool> InError(const StatusReport& report);

// "stored 2026-12-17T08:00:00Z, 5 min ago", or "stored at an unknown time".
std::string StoredWhen(std::int64_t stored_at_ms, std::int64_t now_ms);

std::string StatusText(const StatusReport& report);
nlohmann::json StatusJson(const StatusReport& report);

}  // namespace cli
