/*
 * Maps ribbon codes to list positions, resource strings and the printer's reported numbers, and
 * turns the leading panel letters of a list name into coloured swatches.
 */
#include "profile/ribbon/ribbon_types.h"

#include "profile/launcher/module_strings.h"

namespace ribbon {

int ListPosition(int code) {
  return code >= kFirstCode && code <= kLastCode ? code - kFirstCode : 0;
}

std::string ListText(int position) {
  return launcher::LoadModuleString(launcher::kRibbonNameStrings + position, 256).value_or("");
}

std::optional<int> PrinterNumber(int code) {
  // Codes 304 to 308 give 1 to 5, because kLastCode is excluded: code 305 gives 2.
  if (code < kFirstCode || code >= kLastCode) return std::nullopt;  // 309 has none
  return code - kFirstCode + 1;
}

std::optional<int> CodeOfPrinterNumber(int number) {
  if (number < 1 || number > kLastCode - kFirstCode) return std::nullopt;
  return kFirstCode + number - 1;
}

std::vector<Swatch> PanelSwatches(const std::string& text) {
  constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
  std::vector<Swatch> swatches;
  for (char c : text) {
    // Only the text before the first blank or hyphen is checked: "KO - Premium" yields K and O,
    // and an empty text yields no swatch.
    if (c == ' ' || c == '-') break;
    switch (c) {
      case 'Y': swatches.push_back({c, kBlack, {255, 255, 0}}); break;
      case 'M': swatches.push_back({c, kBlack, {255, 0, 255}}); break;
      case 'C': swatches.push_back({c, kBlack, {0, 255, 255}}); break;
      case 'K':
      case 'B': swatches.push_back({c, kWhite, kBlack}); break;
      case 'O':
      case 'H': swatches.push_back({c, kBlack, {128, 128, 128}}); break;
      case 'F': swatches.push_back({c, kBlack, {196, 255, 255}}); break;
      default: return {};
    }
  }
  return swatches;
}

}  // namespace ribbon
