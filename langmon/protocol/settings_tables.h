// The printer's adjustable settings and the flipper module's, in the order
// the printer answers them and the setting writes index them.
#pragma once

#include <span>

namespace langmon {

struct SettingEntry {
  int key;
  const char* name;
  int minimum;
  int maximum;
  int shown;
};

std::span<const SettingEntry> PrinterSettingsTable();
std::span<const SettingEntry> FlipperSettingsTable();

// Flipper writes are indexed by table position plus this.
inline constexpr int kFlipperIndexOffset = 2;
// The entry that holds the line shift ("Print Left of Form").
inline constexpr int kLineShiftEntry = 3;

}  // namespace langmon
