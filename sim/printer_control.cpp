// The control side of the model: the state and faults as JSON, and the
// KEY=VALUE changes of "orvane-printer-sim ctl SOCKET set".
#include <algorithm>
#include <charconv>

#include "sim/printer.h"

namespace sim {
namespace {

// The whole text must parse: "12x" and "" fail, and so does a leading '+' or a space, which
// from_chars rejects; "-3" passes when lo allows it. A number too big for long long also fails,
// through the error code.
bool ToInt(const std::string& text, long long lo, long long hi, long long& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// kNormal, and any value not listed, prints as "normal".
const char* ModeName(AnswerMode m) {
  switch (m) {
    case AnswerMode::kNone: return "none";
    case AnswerMode::kLate: return "late";
    case AnswerMode::kNoise: return "noise";
    case AnswerMode::kShort: return "short";
    case AnswerMode::kNormal: break;
  }
  return "normal";
}

// The serial goes into the device id, so it must not break its syntax.
bool ValidSerial(const std::string& s) {
  // Control characters, DEL and bytes above ASCII are refused along with the separators.
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E || c == ';' || c == ':' || c == ',') return false;
  }
  return true;
}

}  // namespace

nlohmann::json Printer::Describe() {
  // CurrentStatus ticks, so the snapshot reflects any printing the clock has finished.
  const Status st = CurrentStatus();
  nlohmann::json j = ToJson(state_);
  j["status"] = {{"busy", st.busy},   {"error", st.error},   {"status", st.status},
                 {"print", st.print}, {"secure", st.secure}, {"count", st.count}};
  j["printing"] = printing_.has_value();
  j["held_cards"] = queue_.size();
  j["receiving_card"] = builder_.Active();
  j["last_card_received_us"] = last_card_received_us_;
  j["cards_cut_off"] = cards_cut_off_;
  j["cleanings_pending"] = cleanings_pending_;
  nlohmann::json calibration = nlohmann::json::array();
  // Flipper settings follow the main settings in the same single array, so their entries come
  // after the main ones.
  auto describe = [&](const auto& table, const auto& values) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      calibration.push_back({{"name", table[i].name},
                             {"current", values[i]},
                             {"factory", table[i].factory},
                             {"minimum", table[i].minimum},
                             {"maximum", table[i].maximum},
                             {"shown", table[i].shown}});
    }
  };
  describe(kSettings, state_.settings);
  describe(kFlipperSettings, state_.flipper_settings);
  j["calibration"] = calibration;
  j["last_problem"] = last_problem_;
  j["device_id"] = DeviceId();
  j["faults"] = {
      {"answer", ModeName(answer_mode_)},
      {"late_ms", late_ms_},
      {"busy", busy_override_ ? nlohmann::json(*busy_override_) : nullptr},
      {"print", print_override_ ? nlohmann::json(*print_override_) : nullptr},
      {"disconnect_after", disconnect_after_ ? nlohmann::json(*disconnect_after_) : nullptr}};
  return j;
}

bool Printer::Set(const std::string& key, const std::string& value, std::string& error) {
  long long n = 0;
  auto number = [&](long long lo, long long hi) {
    if (ToInt(value, lo, hi, n)) return true;
    error = key + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  };
  auto flag = [&](bool& out) {
    if (!number(0, 1)) return false;
    out = n == 1;
    return true;
  };
  // Keys that change PrinterState are saved; the faults, the error and the overrides live only in
  // memory.
  bool saves = true;
  if (key == "clear") {
    busy_override_.reset();
    print_override_.reset();
    ClearError();
    saves = false;
  } else if (key == "error") {
    if (!number(0, 255)) return false;
    // Any nonzero value stops StartNextCard until it is cleared.
    error_ = static_cast<int>(n);
    saves = false;
  } else if (key == "busy" || key == "print") {
    auto& slot = key == "busy" ? busy_override_ : print_override_;
    // "off" removes the override, so the real value shows again.
    if (value == "off") {
      slot.reset();
    } else {
      if (!number(0, 255)) return false;
      slot = static_cast<int>(n);
    }
    saves = false;
  } else if (key == "ribbon-percent" || key == "ribbon") {
    if (!number(0, 100)) return false;
    state_.SetRibbonPercent(static_cast<int>(n));
  } else if (key == "ribbon-type") {
    if (!number(0, 255)) return false;
    state_.ribbon_type = static_cast<int>(n);
  } else if (key == "ribbon-panels") {
    // Limited to the current capacity, so that RibbonPercent stays within 0 to 100.
    if (!number(0, state_.ribbon_capacity)) return false;
    state_.ribbon_panels_left = static_cast<int>(n);
  } else if (key == "oemSupplies") {
    if (!number(0, 255)) return false;
    state_.oem_supplies = static_cast<int>(n);
  } else if (key == "setting") {
    // INDEX,VALUE: a printer setting as the front panel would change it.
    const std::size_t comma = value.find(',');
    long long index = 0;
    // The index is checked before kSettings[index] is read; the || short-circuit guarantees that
    // order. Example: "3,20" fails because that setting allows at most 17.
    if (comma == std::string::npos || !ToInt(value.substr(0, comma), 0, kSettingCount - 1, index) ||
        !ToInt(value.substr(comma + 1), kSettings[index].minimum, kSettings[index].maximum, n)) {
      error = "setting: INDEX,VALUE with an index from 0 to 18 and a value in its range";
      return false;
    }
    state_.settings[index] = static_cast<int>(n);
  } else if (key == "hopper") {
    if (!number(0, 100000)) return false;
    state_.hopper = static_cast<int>(n);
  } else if (key == "flipper") {
    // flag accepts only 0 or 1.
    if (!flag(state_.flipper)) return false;
  } else if (key == "mag") {
    if (!flag(state_.mag)) return false;
  } else if (key == "cover") {
    if (!flag(state_.cover_open)) return false;
  } else if (key == "serial") {
    if (!ValidSerial(value)) {
      error = "serial: 1 to 64 printable characters without ; : or ,";
      return false;
    }
    state_.serial = value;
  } else if (key == "answer") {
    static const std::pair<const char*, AnswerMode> kModes[] = {{"normal", AnswerMode::kNormal},
                                                                {"none", AnswerMode::kNone},
                                                                {"late", AnswerMode::kLate},
                                                                {"noise", AnswerMode::kNoise},
                                                                {"short", AnswerMode::kShort}};
    auto it = std::find_if(std::begin(kModes), std::end(kModes),
                           [&](const auto& m) { return value == m.first; });
    if (it == std::end(kModes)) {
      error = "answer: normal, none, late, noise or short";
      return false;
    }
    answer_mode_ = it->second;
    saves = false;
  } else if (key == "late-ms") {
    if (!number(0, 600000)) return false;
    late_ms_ = static_cast<std::uint32_t>(n);
    saves = false;
  } else if (key == "disconnect-after") {
    if (!number(0, 1LL << 40)) return false;
    disconnect_after_ = static_cast<std::uint64_t>(n);
    saves = false;
  } else {
    error = "unknown key \"" + key + "\"";
    return false;
  }
  if (saves) Save();
  // Ticking after every accepted change lets a refilled hopper, a closed cover or a cleared error
  // start held cards at once.
  Tick();
  return true;
}

}  // namespace sim
