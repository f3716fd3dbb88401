// The application base of the status monitor and the toolbox: one instance
// per name through a named mutex, and the user's foreground-lock timeout
// lowered to 0 for the run (so the program's dialogs can come to the front
// over the application that is printing) and put back at exit.
//
// Use: derive, override InitInstance (call the base first; do all the work
// in modal dialogs; return false so the framework does not run), and in
// main:  MyApp app; return platform::ui::RunDialogProgram(app, argc, argv);
// Tests call app.Run(args) on their own QApplication.
#pragma once

#include <string>
#include <vector>

#include "platform/base/sync.h"
#include "platform/base/types.h"
#include "platform/ui/command_line.h"

class CSingleInstanceApp {
 public:
  CSingleInstanceApp() = default;
  virtual ~CSingleInstanceApp() = default;  // the mutex handle closes here
  CSingleInstanceApp(const CSingleInstanceApp&) = delete;
  CSingleInstanceApp& operator=(const CSingleInstanceApp&) = delete;

  // The framework's run: the start-up hook, then (it always tells the
  // framework not to run) the exit hook. Returns the exit code.
  int Run(std::vector<std::string> args);

  // True when no mutex of that name existed before; the handle is kept.
  virtual bool CreateInstanceMutex(const std::string& name);

  DWORD SavedForegroundLockTimeout() const { return saved_timeout_; }

 protected:
  virtual bool InitInstance();
  virtual int ExitInstance();
  void ParseCommandLine(platform::ui::CommandLineInfo& info) const;
  const std::vector<std::string>& Args() const { return args_; }

 private:
  std::vector<std::string> args_;
  platform::UniqueHandle mutex_;
  DWORD saved_timeout_ = 0;
};

namespace platform::ui {

// main() of a dialog program: without a display it ends at once with 0 and
// does nothing; otherwise it makes the QApplication and runs the app.
int RunDialogProgram(CSingleInstanceApp& app, int argc, char** argv);

}  // namespace platform::ui
