// The status monitor's dialogs, loaded by the program when it has a printer
// to watch: the whole program as the framework runs it.
#include "statusmon/status_mon_app.h"

extern "C" __attribute__((visibility("default"))) int OvqMonDialogsMain(int argc, char** argv) {
  CStatusMonApp app;
  return platform::ui::RunDialogProgram(app, argc, argv);
}
