/*
 * Holds the printer's persistent state: the limit and factory tables of the settings, the
 * defaults, the ribbon percent conversion and the JSON form. LoadState parses a file, and FromJson
 * fills a copy, committing it only when every present field has the right type and lies in its
 * range. SaveState writes a temporary file and renames it over the state file, so a reader sees
 * either the old state or the new one.
 */
#include "sim/printer_state.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace sim {

const std::array<SettingInfo, kSettingCount> kSettings = {{
    {"Image Darkness", -128, 127, 0, 1},
    {"Print Top of Form", -128, 127, 0, 1},
    {"Print End of Form", -128, 127, 0, 1},
    {"Print Left of Form", -17, 17, 0, 1},
    {"Mag Hi-Co Voltage Offset", -55, 55, 0, 1},
    {"Mag Lo-Co Voltage Offset", -55, 55, 0, 1},
    {"Mag Top of Form", -128, 127, 0, 1},
    {"Mag End of Form", -128, 127, 0, 0},
    {"BlueLED", -128, 127, 40, 0},
    {"YellowLED", -128, 127, 40, 0},
    {"RibbonOffset", -128, 127, 0, 0},
    {"FeedPWM", -128, 127, 60, 0},
    {"Ribbon Tension", -128, 127, 10, 1},
    {"HeadLiftPWM", -128, 127, 70, 0},
    {"ReWinderPWM", -128, 127, 50, 0},
    {"StepperPWM", -128, 127, 45, 0},
    {"LCD Contrast", -128, 127, 20, 1},
    {"RibYellowOnly", -128, 127, 0, 0},
    {"Resin Heat Adjust", -128, 127, 0, 1},
}};

const std::array<SettingInfo, kFlipperSettingCount> kFlipperSettings = {{
    {"Flipper Home Offset", -5, 5, 0, 1},
    {"Flipper Center Offset", -128, 127, 0, 1},
    {"Flipper Smart Angle Offset", -5, 5, 0, 1},
    {"Flipper Prox Offset", -128, 127, 0, 1},
    {"Flipper Prox Angle Offset", -128, 127, 0, 1},
}};

PrinterState::PrinterState() {
  // Each setting starts at the factory value of its table entry.
  for (std::size_t i = 0; i < kSettingCount; ++i) settings[i] = kSettings[i].factory;
  for (std::size_t i = 0; i < kFlipperSettingCount; ++i) {
    flipper_settings[i] = kFlipperSettings[i].factory;
  }
}

int PrinterState::RibbonPercent() const {
  // Example: with capacity 200 and 1 panel left, (100 + 199) / 200 gives 1 %. The guard also keeps
  // a zero capacity from dividing.
  if (ribbon_capacity <= 0 || ribbon_panels_left <= 0) return 0;
  // Rounded up: a ribbon with one panel left is not yet at 0 %.
  return (ribbon_panels_left * 100 + ribbon_capacity - 1) / ribbon_capacity;
}

void PrinterState::SetRibbonPercent(int percent) {
  // Rounds down: 33 % of 200 gives 66 panels, and RibbonPercent reads that back as (6600 + 199) /
  // 200 = 33.
  ribbon_panels_left = ribbon_capacity * percent / 100;
}

nlohmann::json ToJson(const PrinterState& s) {
  return {
      {"card_count", s.card_count},
      {"ribbon_type", s.ribbon_type},
      {"ribbon_capacity", s.ribbon_capacity},
      {"ribbon_panels_left", s.ribbon_panels_left},
      {"ribbon_percent", s.RibbonPercent()},
      {"hopper", s.hopper},
      {"flipper", s.flipper},
      {"mag", s.mag},
      {"cover_open", s.cover_open},
      {"serial", s.serial},
      {"cards_since_cleaning", s.cards_since_cleaning},
      {"cleanings", s.cleanings},
      {"last_cleaning_at_card", s.last_cleaning_at_card},
      {"oem_supplies", s.oem_supplies},
      {"settings", s.settings},
      {"flipper_settings", s.flipper_settings},
  };
}

namespace {

template <typename T>
bool Take(const nlohmann::json& j, const char* key, T& out, std::string& error) {
  auto it = j.find(key);
  // A missing key leaves the current value, so a partial file keeps the defaults for the rest.
  if (it == j.end()) return true;
  try {
    out = it->template get<T>();
    return true;
  } catch (const nlohmann::json::exception&) {
    error = std::string("state field \"") + key + "\" has the wrong type";
    return false;
  }
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

template <std::size_t N>
bool SettingsInRange(const std::array<int, N>& values, const std::array<SettingInfo, N>& table) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!InRange(values[i], table[i].minimum, table[i].maximum)) return false;
  }
  return true;
}

}  // namespace

bool FromJson(const nlohmann::json& j, PrinterState& s, std::string& error) {
  if (!j.is_object()) {
    error = "state is not a JSON object";
    return false;
  }
  // Filling a copy leaves s unchanged when any check fails.
  PrinterState t = s;
  if (!Take(j, "card_count", t.card_count, error) ||
      !Take(j, "ribbon_type", t.ribbon_type, error) ||
      !Take(j, "ribbon_capacity", t.ribbon_capacity, error) ||
      !Take(j, "ribbon_panels_left", t.ribbon_panels_left, error) ||
      !Take(j, "hopper", t.hopper, error) || !Take(j, "flipper", t.flipper, error) ||
      !Take(j, "mag", t.mag, error) || !Take(j, "cover_open", t.cover_open, error) ||
      !Take(j, "serial", t.serial, error) ||
      !Take(j, "cards_since_cleaning", t.cards_since_cleaning, error) ||
      !Take(j, "cleanings", t.cleanings, error) ||
      !Take(j, "last_cleaning_at_card", t.last_cleaning_at_card, error) ||
      !Take(j, "oem_supplies", t.oem_supplies, error) || !Take(j, "settings", t.settings, error) ||
      !Take(j, "flipper_settings", t.flipper_settings, error)) {
    return false;
  }
  // last_cleaning_at_card may be -1, panels left may not exceed the capacity, and every setting
  // must lie within its table limits.
  const bool ok = t.card_count >= 0 && InRange(t.ribbon_type, 0, 255) && t.ribbon_capacity > 0 &&
                  InRange(t.ribbon_panels_left, 0, t.ribbon_capacity) && t.hopper >= 0 &&
                  t.cards_since_cleaning >= 0 && t.cleanings >= 0 &&
                  t.last_cleaning_at_card >= -1 && InRange(t.oem_supplies, 0, 255) &&
                  t.serial.size() <= 64 && t.serial.find_first_of(";:\r\n") == std::string::npos &&
                  SettingsInRange(t.settings, kSettings) &&
                  SettingsInRange(t.flipper_settings, kFlipperSettings);
  if (!ok) {
    error = "state value out of range";
    return false;
  }
  s = t;
  return true;
}

bool LoadState(const std::string& path, PrinterState& s, std::string& error) {
  std::ifstream in(path);
  // No file at the path returns true and leaves s as it is; a file that exists but cannot be
  // opened sets the error, and the comma expression yields false.
  if (!in) return !std::filesystem::exists(path) || (error = "cannot read " + path, false);
  // Parsing without exceptions: bad JSON comes back as a discarded value instead of throwing.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    error = path + " is not valid JSON";
    return false;
  }
  return FromJson(j, s, error);
}

bool SaveState(const std::string& path, const PrinterState& s, std::string& error) {
  const std::string tmp = path + ".tmp";
  {
    // trunc overwrites any temporary file left behind by an earlier failed save.
    std::ofstream out(tmp, std::ios::trunc);
    out << ToJson(s).dump(2) << '\n';
    // A failed open also leaves the stream failed, so this one check covers both the open and the
    // write.
    if (!out.flush()) {
      error = "cannot write " + tmp;
      return false;
    }
  }
  // rename replaces an existing state file in one step, so the old file stays whole until the new
  // one is complete.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path;
    return false;
  }
  return true;
}

}  // namespace sim
