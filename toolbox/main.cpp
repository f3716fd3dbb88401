// OvqTbo -p"PRINTER" -fFUNCTION: the toolbox the driver starts with each
// document (CleanPrompt, LowRibbon) and from its settings pages.
#include "toolbox/toolbox_app.h"

int main(int argc, char** argv) {
  CToolboxApp app;
  return platform::ui::RunDialogProgram(app, argc, argv);
}
