#include "common/app/single_instance_app.h"

#include <QApplication>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/version.h"
#include "platform/ui/display.h"
#include "platform/ui/system_parameters.h"

namespace {

// What to put back when the user's timeout cannot be read.
constexpr DWORD kFallbackTimeout = 60000;

bool NtFamily() { return (GetVersion() & 0x80000000u) == 0; }

}  // namespace

int CSingleInstanceApp::Run(std::vector<std::string> args) {
  args_ = std::move(args);
  InitInstance();
  return ExitInstance();
}

bool CSingleInstanceApp::InitInstance() {
  if (!NtFamily()) return false;
  if (!SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved_timeout_, 0))
    saved_timeout_ = kFallbackTimeout;
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(0),
                        SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  return false;
}

int CSingleInstanceApp::ExitInstance() {
  if (NtFamily() && saved_timeout_ != 0)
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(saved_timeout_),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  return 0;
}

bool CSingleInstanceApp::CreateInstanceMutex(const std::string& name) {
  // Any user may open the mutex on the host; this platform has no access
  // lists, so there is nothing to relax.
  SetLastError(ERROR_SUCCESS);
  mutex_.reset(CreateMutexA(nullptr, FALSE, name.c_str()));
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

void CSingleInstanceApp::ParseCommandLine(platform::ui::CommandLineInfo& info) const {
  platform::ui::ParseCommandLine(args_, info);
}

namespace platform::ui {

int RunDialogProgram(CSingleInstanceApp& app, int argc, char** argv) {
  if (!HasDisplay()) return 0;
  QApplication qt(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  return app.Run(std::move(args));
}

}  // namespace platform::ui
