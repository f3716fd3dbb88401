// The status monitor's command line, read by the program before it loads
// its dialogs.
#include "statusmon/status_mon_app.h"

void CStatusMonCommandLine::ParseParam(const std::string& param, bool flag, bool /*last*/) {
  if (!flag) {
    if (printer_follows) printer_name = param;
    return;
  }
  if (param.empty()) return;
  char letter = param.front();
  if (letter == 'p' || letter == 'P') printer_follows = true;
  if (letter == 's' || letter == 'S') silent = true;
  if (param.size() > 1) ParseParam(param.substr(1), false, false);
}
