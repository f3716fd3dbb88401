#include "cli/sim_error_names.h"

#include <array>
#include <cctype>

namespace cli {
namespace {

// The model's error numbers go through the monitor's table to a printer
// error code and from there to the title shown; an open cover is no error
// number but the print state 29.
constexpr std::array<NamedPrinterError, 9> kNames{{
    {"ribbon-out", "error=24", "Ribbon Out"},
    {"no-ribbon", "error=25", "No Ribbon Installed"},
    {"wrong-ribbon", "error=21", "Wrong Ribbon Installed"},
    {"card-jam", "error=13", "Card Jam"},
    {"cover-open", "cover=1", "Cover Open"},
    {"hopper-empty", "error=76", "Card Hopper Empty"},
    {"no-flipper", "error=45", "No Flipper"},
    {"no-mag-encoder", "error=31", "No Magnetic Encoder Installed"},
    {"general", "error=1", "General Error"},
}};

constexpr std::string_view kErrorKey = "error=";

}  // namespace

std::span<const NamedPrinterError> NamedPrinterErrors() { return kNames; }

std::optional<std::vector<std::string>> ModelSettings(const std::string& setting) {
  if (setting == "clear") return std::vector<std::string>{"clear", "cover=0"};
  if (!setting.starts_with(kErrorKey)) return std::vector{setting};
  const std::string_view value = std::string_view(setting).substr(kErrorKey.size());
  if (!value.empty() && std::isdigit(static_cast<unsigned char>(value.front())))
    return std::vector{setting};
  for (const NamedPrinterError& e : kNames)
    if (e.name == value) return std::vector{std::string(e.model_setting)};
  return std::nullopt;
}

std::string PrinterErrorNames() {
  std::string names;
  for (const NamedPrinterError& e : kNames) names.append(names.empty() ? "" : ", ").append(e.name);
  return names;
}

}  // namespace cli
