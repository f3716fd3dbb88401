#include "statusmon/status_mon_app.h"

#include <QString>

#include "common/printer/printer.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/spooler/spooler.h"
#include "statusmon/error_dlg.h"

namespace {

constexpr DWORD kPollPeriodMs = 2000;

// The password is a secret the printer has had its chance to check: it is
// not left in the store after the monitor ends.
void ForgetPassword(CPrinter& printer) {
  HANDLE handle = nullptr;
  if (!printer.GetPrinterHandle(&handle, true)) return;
  printer.DeletePrinterData(handle, "Password");
  ClosePrinter(handle);
}

}  // namespace

std::string CStatusMonApp::MutexName(const std::string& printer_name) {
  return QString::fromUtf8(std::string(kMutexPrefix) + printer_name).toUpper().toStdString();
}

bool CStatusMonApp::InitInstance() {
  CSingleInstanceApp::InitInstance();
  CStatusMonCommandLine line;
  ParseCommandLine(line);
  if (!CreateInstanceMutex(MutexName(line.printer_name))) return false;

  CPrinter printer(line.printer_name);
  CErrorDlg popup(printer);
  while (popup.Poll()) Sleep(kPollPeriodMs);
  if (popup.PasswordWritten()) ForgetPassword(printer);
  return false;
}
