// The toolbox's command line, read by the program before it loads its
// dialogs.
#include "platform/shell/shell.h"
#include "toolbox/toolbox_app.h"

void CToolboxCommandLine::ParseParam(const std::string& param, bool flag, bool /*last*/) {
  if (!flag) {
    if (next == Next::kPrinter) printer_name = param;
    if (next == Next::kFunction) function_name = param;
    return;
  }
  // A bare flag with no letter after it changes nothing.
  if (param.empty()) return;
  const char letter = param.front();
  if (letter == 'p' || letter == 'P') next = Next::kPrinter;
  if (letter == 'f' || letter == 'F') next = Next::kFunction;
  if (letter == 's' || letter == 'S') silent = true;
  // The text after the letter is handled as a plain argument, so "-pDesk" sets the printer at
  // once. With any other letter, as in "-xLobby", that text lands wherever `next` already points.
  if (param.size() > 1) ParseParam(param.substr(1), false, false);
}

std::string CToolboxApp::CommandLineText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    if (!text.empty()) text += ' ';
    // Empty arguments, and arguments with blanks, tabs, quotes or backslashes, are quoted. All
    // others are joined as they stand, with one space between them.
    bool plain = !arg.empty() && arg.find_first_of(" \t\"\\") == std::string::npos;
    text += plain ? arg : platform::shell::QuoteArgument(arg);
  }
  return text;
}
