/*
 * Runs the utility's whole pass on one CPrinterProfileProp built for the named printer.
 */
#include "profile/printer_properties.h"

#include "platform/base/log.h"
#include "profile/printer_profile_prop.h"

namespace profile {

bool PrinterProperties(const std::string& printer_name, const std::string& profile_path,
                       ribbon::VisibleDialog dialog) {
  CPrinterProfileProp printer(printer_name, nullptr, std::move(dialog));
  // A failed restore is logged only when a printer name was given, and the pass goes on either
  // way.
  if (!printer.RestorePrinterProfile(profile_path) && !printer_name.empty())
    platform::log::Info(printer_name, 0, "profile " + profile_path + " not applied");
  printer.PrinterSetup();
  // Only writing the profile decides the result; the ribbon step's outcome is never looked at.
  return printer.CreatePrinterProfile(profile_path, false) != FALSE;
}

}  // namespace profile
