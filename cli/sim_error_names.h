// Printer errors by name for `orvane sim set error=NAME`: each name is the
// device model's setting that makes the printer report that error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

struct NamedPrinterError {
  std::string_view name;           // what users type: "ribbon-out"
  std::string_view model_setting;  // what the model is told: "error=24"
  std::string_view shows;          // the title `orvane status` and the pop-up show
};

std::span<const NamedPrinterError> NamedPrinterErrors();

// "error=NAME" becomes the model's setting; every other setting (numbers
// included) passes as it is. Nothing when NAME is no known name.
std::optional<std::string> ModelSetting(const std::string& setting);

// "ribbon-out, no-ribbon, ..." for messages.
std::string PrinterErrorNames();

}  // namespace cli
