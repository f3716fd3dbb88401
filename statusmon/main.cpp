// OvqMon -p"PRINTER": the status monitor the driver starts with each document.
// Without a desktop, with a monitor already watching the printer, or with no
// job in the printer's queue, it has nothing to do and ends before it loads
// its dialogs; otherwise they run it.
#include "common/app/dialog_module.h"
#include "platform/ui/display.h"
#include "statusmon/printer_jobs.h"
#include "statusmon/status_mon_app.h"

int main(int argc, char** argv) {
  if (!platform::ui::HasDisplay()) return 0;
  CStatusMonCommandLine line;
  platform::ui::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), line);
  if (orvane_app::InstanceRunning(CStatusMonApp::kMutexPrefix + line.printer_name)) return 0;
  // Its first poll would find the queue empty and end the monitor.
  std::vector<DWORD> jobs;
  CPrinterJobs(line.printer_name).GetJobIds(jobs);
  if (jobs.empty()) return 0;
  return orvane_app::RunDialogModule("libOvqMon_dialogs.so", "OvqMonDialogsMain", argc, argv);
}
