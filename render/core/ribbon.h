// The ribbon panel model: which panels a card gets per side, their heat, and
// the ribbon command. Every other part of the driver asks here instead of
// testing ribbon types itself.
#pragma once

#include <cstdint>
#include <optional>

#include "common/devmode/settings_record.h"
#include "common/protocol/ribbons.h"

namespace render {

using devmode::SettingsRecord;

// Panel kinds, as a mask in queries.
inline constexpr std::uint32_t kPrintPanels = 0x1;
inline constexpr std::uint32_t kOverlayPanels = 0x2;
inline constexpr std::uint32_t kDyeSubPanels = 0x4;
inline constexpr std::uint32_t kResinPanels = 0x8;

enum class Side : std::uint8_t { Front = 0, Back = 1 };
enum class Sides : std::uint8_t { Front, Back, Both };
enum class PanelType : std::uint8_t { Print, Overlay };

using RibbonInfo = common::ribbons::Ribbon;
using common::ribbons::FindRibbon;

// Null for a ribbon type outside the table.
const RibbonInfo* RibbonOf(const SettingsRecord& s);

// Job facts every part needs.
bool TwoSided(const SettingsRecord& s);      // flipper present and dmDuplex not 1
bool BackSideOnly(const SettingsRecord& s);  // modelCaps2 and jobOptions2 bit 0x2
bool EncodeOnly(const SettingsRecord& s);    // modelCaps2 and jobOptions2 bit 0x40
bool Landscape(const SettingsRecord& s);

int PanelCount(const SettingsRecord& s, std::uint32_t kinds, Sides sides);
int PanelCount(const SettingsRecord& s, std::uint32_t kinds, Side side);

// Front resin heat of a heat class 0..7 (the array is split in the record).
std::int32_t ResinHeatFront(const SettingsRecord& s, int heatClass);

// Heat of a panel in -99..99; the physical side is exchanged for a
// back-side-only job.
int PanelHeat(const SettingsRecord& s, Side side, PanelType panel);

// Panel character of the panel start command: '3' resin, '5' dye-sub, '4' overlay.
char PanelChar(const SettingsRecord& s, PanelType panel);

struct RibbonCommand {
  std::uint8_t code;
  std::uint8_t kind;
};
std::optional<RibbonCommand> RibbonCommandBytes(const SettingsRecord& s);

}  // namespace render
