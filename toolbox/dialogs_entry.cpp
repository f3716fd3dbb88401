// The toolbox's dialogs, loaded by the program when its function may show
// one: the whole program as the framework runs it.
#include "toolbox/toolbox_app.h"

extern "C" __attribute__((visibility("default"))) int OvqTboDialogsMain(int argc, char** argv) {
  CToolboxApp app;
  return platform::ui::RunDialogProgram(app, argc, argv);
}
