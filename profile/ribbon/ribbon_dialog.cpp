/*
 * Copies the caller's settings record into a fresh page context, runs a dialog on the copy, and
 * writes it back only on IDOK.
 */
#include "profile/ribbon/ribbon_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/spooler/spooler.h"
#include "profile/ribbon/ribbon_page.h"

namespace ribbon {

int RunHiddenDialog(const PageDescription& page) {
  RibbonPage procedure(&page);
  if (!procedure.Init()) return IDCANCEL;
  procedure.Refresh();
  // Detect gets no sink, so no message is shown, and its result alone decides OK.
  return procedure.Detect(nullptr) ? IDOK : IDCANCEL;
}

VisibleDialog ChoiceDialog(int position) {
  return [position](const PageDescription& page) {
    RibbonPage procedure(&page);
    if (!procedure.Init()) return IDCANCEL;
    procedure.Refresh();
    procedure.RibbonSelectionChanged(position);
    return IDOK;
  };
}

bool RunRibbonDialog(HANDLE printer, const char* printer_name, std::span<BYTE> record,
                     const VisibleDialog* dialog) {
  if (record.size() < kPageRecordMinimum) return false;
  auto context = std::make_unique<PageContext>();
  context->Mark();
  context->printer = printer;
  context->printer_name = printer_name;
  // A record longer than the area is worked on and written back only up to kRecordAreaBytes; the
  // bytes after that are left as they were.
  context->record_size = std::min(record.size(), kRecordAreaBytes);
  std::memcpy(context->record.data(), record.data(), context->record_size);
  PageDescription page{context.get()};

  const int result = dialog ? (*dialog)(page) : RunHiddenDialog(page);
  if (result != IDOK) return false;
  std::memcpy(record.data(), context->record.data(), context->record_size);
  return true;
}

}  // namespace ribbon
