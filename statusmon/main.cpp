// OvqMon -p"PRINTER": the status monitor the driver starts with each document.
#include "statusmon/status_mon_app.h"

int main(int argc, char** argv) {
  CStatusMonApp app;
  return platform::ui::RunDialogProgram(app, argc, argv);
}
