// The profile utility's one pass: apply the profile to the printer, choose
// the ribbon, and write the printer's settings back to the profile.
#pragma once

#include <string>

#include "profile/ribbon/ribbon_dialog.h"

namespace profile {

// The four steps run in order whatever each one's result: restore the
// profile (quietly), the ribbon dialog (or detection without `dialog`),
// write the profile, end. False when writing the profile failed with a file
// error (the last error says which; it has been reported on stderr).
bool PrinterProperties(const std::string& printer_name, const std::string& profile_path,
                       ribbon::VisibleDialog dialog = nullptr);

}  // namespace profile
