#include "profile/launcher/document_event.h"

#include "platform/spooler/ui_module.h"
#include "profile/launcher/program_starts.h"

namespace launcher {

int DocumentEvent(HANDLE printer, int event) {
  if (event < kFirstDocumentEvent || event > kLastDocumentEvent) return 0;
  if (event != DOCUMENTEVENT_STARTDOCPOST) return 1;
  // Each start is tried whatever became of the one before: every program
  // decides by itself whether it has anything to show.
  const auto name = PrinterNameOfHandle(printer);
  if (!name) return 1;
  StartStatusMonitor(nullptr, *name);
  StartToolbox(nullptr, *name, kCleanPrompt);
  StartToolbox(nullptr, *name, kLowRibbon);
  return 1;
}

}  // namespace launcher
