// The printer's ribbons in settings-record order: the `ribbonType` field is
// the index. The driver's panel model, the settings fields and the `orvane`
// command read this table; the device model keeps its own on purpose.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace common::ribbons {

// The dye-sub ribbon has no resin heat class.
inline constexpr int kDyeSubHeatClass = -1;

struct Ribbon {
  std::string_view shortName;  // what `orvane print --ribbon` takes
  std::string_view name;       // as the settings pages show it
  std::uint8_t printerCode;    // first byte of the ribbon command
  std::uint8_t kindByte;       // second byte: 127 resin, 38 dye-sub
  bool dyeSub;                 // the print panel is dye-sub (else resin)
  bool overlay;                // one overlay panel per printed side
  int heatClass;               // index into the resin heat arrays
};

inline constexpr Ribbon kRibbons[] = {
    {"K", "K - Standard Resin", 1, 127, false, false, 0},
    {"K-premium", "K - Premium Resin", 2, 127, false, false, 2},
    {"colored", "Colored Resin", 3, 127, false, false, 1},
    {"metallic", "Metallic Resin", 4, 127, false, false, 3},
    {"KO", "KO - Premium Resin/Overlay", 5, 127, false, true, 2},
    {"BO", "BO - Dye-Sub Black/Overlay", 9, 38, true, true, kDyeSubHeatClass},
};

inline constexpr std::int32_t kRibbonCount = static_cast<std::int32_t>(std::size(kRibbons));

// Null for a ribbon type outside the table.
constexpr const Ribbon* FindRibbon(std::int32_t ribbonType) {
  return ribbonType >= 0 && ribbonType < kRibbonCount ? &kRibbons[ribbonType] : nullptr;
}

}  // namespace common::ribbons
