/*
 * Reads a spooler printer's stored ribbon and keeps the PAPPL printer's ribbon default in step
 * with it. StoredRibbon opens the printer for looking, reads its base settings and takes the
 * ribbon-type field, keeping it only when FindRibbon knows it. FollowStoredRibbon compares that
 * ribbon's short name with the keyword in the driver attributes and writes a new default only when
 * they differ.
 */
#include "printerapp/stored_ribbon.h"

#include "common/devmode/settings_layout.h"
#include "common/protocol/ribbons.h"
#include "common/spooler_access/spooler_access.h"
#include "platform/base/text.h"
#include "printerapp/card_driver.h"

namespace printerapp {

std::optional<int> StoredRibbon(const std::string& printer) {
  const auto handle = spooler_access::OpenedPrinter::Open(printer, spooler_access::Access::kLook);
  if (!handle) return std::nullopt;
  std::string error;
  const auto settings = spooler_access::BaseSettings(*handle, platform::ToWide(printer), &error);
  if (!settings) return std::nullopt;
  const std::int32_t ribbon = settings->I32(devmode::off::kRibbonType);
  // Values that FindRibbon does not recognise give nothing, just as an unreadable printer or
  // unreadable settings do.
  if (!common::ribbons::FindRibbon(ribbon)) return std::nullopt;
  return ribbon;
}

void FollowStoredRibbon(pappl_printer_t* printer) {
  const std::optional<int> stored = StoredRibbon(papplPrinterGetName(printer));
  if (!stored) return;
  const std::string wanted(common::ribbons::kRibbons[*stored].shortName);
  ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
  ipp_attribute_t* current = ippFindAttribute(attrs, kRibbonDefault, IPP_TAG_KEYWORD);
  const char* shown = current ? ippGetString(current, 0, nullptr) : nullptr;
  const bool same = shown && wanted == shown;
  // The attribute copy is deleted only after the comparison, because `shown` points into it.
  ippDelete(attrs);
  if (same) return;
  pappl_pr_driver_data_t data;
  // The current driver data is read first, so setting the defaults passes it back unchanged along
  // with the one ribbon option.
  papplPrinterGetDriverData(printer, &data);
  cups_option_t option{const_cast<char*>(kRibbonAttribute), const_cast<char*>(wanted.c_str())};
  papplPrinterSetDriverDefaults(printer, &data, 1, &option);
}

}  // namespace printerapp
