// Printer errors by name for `orvane sim set error=NAME`: each name is the
// device model's setting that makes the printer report that error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct NamedPrinterError {
  std::string_view name;           // what users type: "ribbon-out"
  std::string_view model_setting;  // what the model is told: "error=24"
  std::string_view shows;          // the title `orvane status` and the pop-up show
};

std::span<const NamedPrinterError> NamedPrinterErrors();

// The model's settings for one the user gave: "error=NAME" becomes the
// model's setting, "clear" also closes the cover (which "error=cover-open"
// opened), every other setting (numbers included) passes as it is. Nothing
// when NAME is no known name.
std::optional<std::vector<std::string>> ModelSettings(const std::string& setting);

// "ribbon-out, no-ribbon, ..." for messages.
std::string PrinterErrorNames();

}  // namespace cli
