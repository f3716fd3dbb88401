/*
 * Runs the ribbon choice on a copy of the printer's default record. PrinterSetup passes the
 * visible dialog when one was given, and AutoRibbonSelect never does. Both go through RunDialog,
 * which copies the record, opens the printer, runs the ribbon dialog and stores the result only
 * when the dialog succeeds.
 */
#include "profile/printer_profile_prop.h"

#include <vector>

#include "common/printer/devmode_form.h"
#include "platform/base/byte_order.h"

CPrinterProfileProp::CPrinterProfileProp(std::string printer_name, void* instance,
                                         ribbon::VisibleDialog dialog)
    : CPrinterProfile(std::move(printer_name)), instance_(instance), dialog_(std::move(dialog)) {}

CPrinterProfileProp::~CPrinterProfileProp() = default;

// With no dialog, a null pointer is passed, so the same detection as AutoRibbonSelect runs; the
// result is dropped.
void CPrinterProfileProp::PrinterSetup() { RunDialog(dialog_ ? &dialog_ : nullptr); }

BOOL CPrinterProfileProp::AutoRibbonSelect() { return RunDialog(nullptr); }

BOOL CPrinterProfileProp::RunDialog(const ribbon::VisibleDialog* dialog) {
  const DEVMODEA* record = GetDefaultDevmodeA(false);
  if (!record) return FALSE;
  const auto* bytes = reinterpret_cast<const BYTE*>(record);
  // The size is the little-endian public size plus the private part; for example, 156 + 200 gives
  // 356 bytes to copy.
  const std::size_t size = platform::LoadLE16(bytes + orvane::DevmodeForm<DEVMODEA>::kSizeOffset) +
                           orvane::DriverExtra(record);
  if (size > ScratchSize()) return FALSE;
  // The dialog works on a copy of our own: the scratch buffer is reused by
  // the store below.
  std::vector<BYTE> copy(bytes, bytes + size);

  HANDLE printer = nullptr;
  if (!GetPrinterHandle(&printer, true)) return FALSE;
  BOOL stored = FALSE;
  // Only a successful ribbon step stores the copy, and that store's result is what gets returned.
  if (ribbon::RunRibbonDialog(printer, PrinterName().c_str(), copy, dialog))
    stored = SetDefaultDevmodeA(copy, true);
  // The handle is closed whether or not anything was stored.
  ClosePrinter(printer);
  return stored;
}
