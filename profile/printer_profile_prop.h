// The profile utility's worker: a printer's profile, plus choosing the
// installed ribbon, in the ribbon dialog or by asking the printer.
#pragma once

#include <string>

#include "profile/printer_profile.h"
#include "profile/ribbon/ribbon_dialog.h"

class CPrinterProfileProp : public CPrinterProfile {
 public:
  // `dialog` shows the visible ribbon dialog; without one (no display)
  // PrinterSetup asks the printer instead, as AutoRibbonSelect does.
  CPrinterProfileProp(std::string printer_name, void* instance,
                      ribbon::VisibleDialog dialog = nullptr);
  ~CPrinterProfileProp() override;

  // The ribbon dialog on the printer's default record; OK stores the result
  // as default and global default. Shows nothing when the record cannot be
  // had or the printer cannot be opened with full access.
  virtual void PrinterSetup();
  // Detection without any window; true when the ribbon could be detected and
  // the record was stored.
  virtual BOOL AutoRibbonSelect();

  void* instance() const { return instance_; }

 private:
  BOOL RunDialog(const ribbon::VisibleDialog* dialog);

  void* instance_;
  ribbon::VisibleDialog dialog_;
};
