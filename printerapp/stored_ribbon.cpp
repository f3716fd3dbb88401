#include "printerapp/stored_ribbon.h"

#include "common/cardjob/card_settings.h"
#include "common/devmode/settings_layout.h"
#include "common/protocol/ribbons.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace printerapp {

std::optional<int> StoredRibbon(const std::string& printer) {
  const std::u16string name = platform::ToWide(printer);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.c_str(), &handle, nullptr)) return std::nullopt;
  std::string error;
  const auto settings = cardjob::BaseSettings(handle, name, &error);
  ClosePrinter(handle);
  if (!settings) return std::nullopt;
  const std::int32_t ribbon = settings->I32(devmode::off::kRibbonType);
  if (!common::ribbons::FindRibbon(ribbon)) return std::nullopt;
  return ribbon;
}

}  // namespace printerapp
