/*
 * Turns a StatusReport into the lines a person reads and into one JSON object. The kItems table,
 * indexed by the Shown value's number, gives each value its printer-data name, its label and
 * whether it is a "Name=value;" list, which Fields splits for both outputs. InError reads the
 * printer error code, where 1 is no error, and drives three choices: whether the device error line
 * is shown, whether an error title is looked up, and what the JSON's in_error says. Values read
 * from the store get their time, and values the printer just gave (stored_at_ms -1) get none.
 */
#include "cli/status_report.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "common/errortext/error_texts.h"

namespace cli {
namespace {

// One row of kItems; fielded values are shown as a joined list in text and as a nested object in
// JSON.
struct Item {
  const char* stored_name;
  const char* words;
  bool fielded;  // "Name=value;" pairs
};

// Indexed by static_cast<int>(Shown), so rows must stay in the enum's order and a new Shown value
// needs a row here.
constexpr Item kItems[kShownCount] = {
    {"PrinterError", "Printer error", false}, {"DeviceError", "Device error", false},
    {"CardCount", "Cards printed", false},    {"RibbonInfo", "Ribbon", true},
    {"ConfigInfo", "Modules", true},          {"VersionInfo", "Firmware", true},
    {"SerialNumber", "Serial number", false},
};

// Fields of the fielded values that are counts or flags, given to JSON as
// numbers; part numbers and names stay text.
constexpr std::string_view kNumericFields[] = {"PercentRemaining", "Type", "MagModule",
                                               "FlipperModule"};

// A whole decimal number, or nothing.
std::optional<long long> Number(const std::string& text) {
  // Without this, strtoll would turn "" into 0 with end at the terminator, and an empty value
  // would read as the number 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  // Trailing text such as "12a" or "12 " is refused; strtoll skips leading whitespace, so " 12"
  // still reads as 12.
  if (*end != 0) return std::nullopt;
  return n;
}

// "A=1;B=2;" as pairs; whatever follows the last pair is kept under "".
std::vector<std::pair<std::string, std::string>> Fields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t eq = part.find('=');
    // Empty parts from ";;" or a trailing ";" are dropped, and a part without '=' goes under the
    // key "": "A=1;B" gives {A,1} and {"",B}.
    if (!part.empty())
      out.emplace_back(eq == std::string::npos ? "" : part.substr(0, eq),
                       eq == std::string::npos ? part : part.substr(eq + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::string UtcTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return stamp;
}

std::string Age(std::int64_t ms) {
  // A stored time ahead of now shows as "0 s ago"; each unit starts at two of it: 90 000 ms gives
  // "90 s ago", and 7 200 000 ms gives "2 h ago".
  const std::int64_t s = ms < 0 ? 0 : ms / 1000;
  if (s < 120) return std::to_string(s) + " s ago";
  if (s < 2 * 3600) return std::to_string(s / 60) + " min ago";
  if (s < 2 * 86400) return std::to_string(s / 3600) + " h ago";
  return std::to_string(s / 86400) + " days ago";
}

std::string StoredWhen(const StatusReport& report, const ShownValue& v) {
  return cli::StoredWhen(v.stored_at_ms, report.now_ms);
}

std::string ErrorTitle(int code) { return std::string(common::errortext::Lookup(code).title); }

std::string Words(const StatusReport& report, Shown s) {
  const ShownValue& v = report.at(s);
  if (!v.known) return "unknown";
  std::string text = v.text;
  // The code becomes "none" when it is 1, or the code plus its title; a code that is not a number
  // stays as the raw text.
  if (s == Shown::kPrinterError) {
    if (auto in_error = InError(report))
      text = *in_error ? v.text + " " + ErrorTitle(std::atoi(v.text.c_str())) : "none";
  } else if (kItems[static_cast<int>(s)].fielded) {
    // Rebuilt from the pairs: "Type=2;PercentRemaining=80;" shows as "Type 2, PercentRemaining
    // 80".
    text.clear();
    const auto fields = Fields(v.text);
    // A value of one field ("Firmware=2.1.4;") needs no name beside the line's.
    for (const auto& [key, value] : fields)
      text.append(text.empty() ? "" : ", ")
          .append(key.empty() || fields.size() == 1 ? value : key + " " + value);
  }
  // Only stored values carry the time; answered ones have -1.
  if (v.stored_at_ms >= 0) text += " (" + StoredWhen(report, v) + ")";
  return text;
}

nlohmann::json JsonValue(Shown s, const ShownValue& v) {
  if (!v.known) return nullptr;
  if (!kItems[static_cast<int>(s)].fielded) {
    // The serial stays text even when all digits, since Number would turn "007" into 7.
    if (s == Shown::kSerial) return v.text;
    if (auto n = Number(v.text)) return *n;
    return v.text;
  }
  nlohmann::json fields = nlohmann::json::object();
  for (const auto& [key, value] : Fields(v.text)) {
    bool numeric = false;
    // Only the names in kNumericFields become numbers; other fields stay strings even when they
    // are all digits.
    for (std::string_view name : kNumericFields) numeric |= key == name;
    auto n = numeric ? Number(value) : std::nullopt;
    // A key given twice keeps its last value.
    fields[key] = n ? nlohmann::json(*n) : nlohmann::json(value);
  }
  return fields;
}

}  // namespace

std::string StoredWhen(std::int64_t stored_at_ms, std::int64_t now_ms) {
  // 0 is the store's "time not known", so no UTC stamp is made from it.
  if (stored_at_ms == 0) return "stored at an unknown time";
  return "stored " + UtcTime(stored_at_ms) + ", " + Age(now_ms - stored_at_ms);
}

const char* StoredName(Shown s) { return kItems[static_cast<int>(s)].stored_name; }

std::optional<bool> InError(const StatusReport& report) {
  const ShownValue& v = report.at(Shown::kPrinterError);
  auto code = v.known ? Number(v.text) : std::nullopt;
  if (!code) return std::nullopt;
  // Code 1 is false and any other whole number is true; a code that is unknown or not a number
  // gives nullopt.
  return *code != 1;
}

std::string StatusText(const StatusReport& report) {
  std::string out = report.printer + "\n";
  out += report.answered ? "  Printer: answered\n" : "  Printer: " + report.reason + "\n";
  // An unknown code counts as no error here, so the device error line is left out.
  const bool in_error = InError(report).value_or(false);
  for (int i = 0; i < kShownCount; ++i) {
    const auto s = static_cast<Shown>(i);
    // The printer's own number only explains an error; beside "none" it
    // would be a number left over from an earlier poll.
    if (s == Shown::kDeviceError && !in_error) continue;
    out += std::string("  ") + kItems[i].words + ": " + Words(report, s) + "\n";
  }
  if (!report.failure.empty())
    out += "  More in the log: orvane log --printer \"" + report.printer + "\"\n";
  return out;
}

nlohmann::json StatusJson(const StatusReport& report) {
  nlohmann::json object = {{"printer", report.printer}, {"answered", report.answered}};
  object["reason"] = report.answered ? nlohmann::json(nullptr) : nlohmann::json(report.reason);
  auto in_error = InError(report);
  object["in_error"] = in_error ? nlohmann::json(*in_error) : nlohmann::json(nullptr);
  nlohmann::json stored_at = nlohmann::json::object();
  for (int i = 0; i < kShownCount; ++i) {
    const auto s = static_cast<Shown>(i);
    const ShownValue& v = report.at(s);
    // Only a stored device error is hidden when there is no error; one the printer just gave (-1)
    // is still put out.
    const bool hidden =
        s == Shown::kDeviceError && !in_error.value_or(false) && v.stored_at_ms >= 0;
    object[kItems[i].stored_name] = hidden ? nlohmann::json(nullptr) : JsonValue(s, v);
    // stored_at lists only values that came from the store and are shown; an unknown store time is
    // null.
    if (v.known && !hidden && v.stored_at_ms >= 0)
      stored_at[kItems[i].stored_name] =
          v.stored_at_ms ? nlohmann::json(UtcTime(v.stored_at_ms)) : nlohmann::json(nullptr);
  }
  object["stored_at"] = stored_at;
  // The title is looked up only when the code says error, and an empty title becomes null.
  const std::string title =
      in_error.value_or(false) ? ErrorTitle(std::atoi(report.at(Shown::kPrinterError).text.c_str()))
                               : "";
  object["PrinterErrorTitle"] = title.empty() ? nlohmann::json(nullptr) : nlohmann::json(title);
  return object;
}

}  // namespace cli
