// The printer's six ribbon types as the ribbon list shows them: codes 304 to
// 309 in list order, their names, the number the printer reports for each in
// "RibbonInfo", and the panel swatches drawn before a name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ribbon {

inline constexpr int kFirstCode = 304;
inline constexpr int kLastCode = 309;
inline constexpr int kCodeCount = kLastCode - kFirstCode + 1;

// The list position of a code; a code outside the list selects the first.
int ListPosition(int code);
// The list text (string resources 1248 to 1253) of a list position.
std::string ListText(int position);
// The printer's number for a code, or nothing (309, or a code not listed).
std::optional<int> PrinterNumber(int code);
// The code the printer's number stands for, or nothing.
std::optional<int> CodeOfPrinterNumber(int number);

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};
struct Swatch {
  char letter;
  Rgb text, fill;
  bool operator==(const Swatch&) const = default;
};
// A swatch for each panel letter before the first blank or hyphen; none
// when any character there is not a panel letter.
std::vector<Swatch> PanelSwatches(const std::string& text);

}  // namespace ribbon
