// What the printer remembers across power cycles, kept in a JSON file.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>

namespace sim {

struct SettingInfo {
  const char* name;
  int minimum;
  int maximum;
  int factory;
  int shown;  // whether the settings editor lists it
};

inline constexpr std::size_t kSettingCount = 19;
inline constexpr std::size_t kFlipperSettingCount = 5;
extern const std::array<SettingInfo, kSettingCount> kSettings;
extern const std::array<SettingInfo, kFlipperSettingCount> kFlipperSettings;

struct PrinterState {
  int card_count = 0;
  int ribbon_type = 1;         // the printer's ribbon type number: 1 to 5, or 9
  int ribbon_capacity = 1000;  // panels on a full ribbon
  int ribbon_panels_left = 1000;
  int hopper = 100;  // cards in the input hopper
  bool flipper = true;
  bool mag = true;
  bool cover_open = false;
  std::string serial = "ORV0000001";
  int cards_since_cleaning = 0;
  int cleanings = 0;               // cleaning runs ("TCT") done
  int last_cleaning_at_card = -1;  // the card counter when the last one ran
  int oem_supplies = 0;            // "SecurityInfo" OemSupplies: ordering online
  std::array<int, kSettingCount> settings{};
  std::array<int, kFlipperSettingCount> flipper_settings{};

  PrinterState();
  int RibbonPercent() const;
  void SetRibbonPercent(int percent);
};

nlohmann::json ToJson(const PrinterState& s);
// Takes the fields present in j that are in range; a field out of range or
// of the wrong type fails the whole load and changes nothing.
bool FromJson(const nlohmann::json& j, PrinterState& s, std::string& error);

// A missing file leaves the state as it is and succeeds.
bool LoadState(const std::string& path, PrinterState& s, std::string& error);
// Written to a temporary file and renamed, so a crash never leaves half a file.
bool SaveState(const std::string& path, const PrinterState& s, std::string& error);

}  // namespace sim
