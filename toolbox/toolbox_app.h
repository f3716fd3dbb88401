// The toolbox: runs one maintenance function for one printer and ends.
// Started as: OvqTbo -p"PRINTER NAME" -fFUNCTION, where FUNCTION is Clean,
// CleanPrompt, CalibrateSettings, CalibrateSensors or LowRibbon (any letter
// case). One toolbox runs per command line.
#pragma once

#include <string>
#include <vector>

#include "common/app/single_instance_app.h"
#include "platform/ui/command_line.h"

// "p" and "f" say where the next plain argument goes (the rest of the flag's
// own argument counts as one); "s" is accepted and changes nothing. A plain
// argument before either flag is ignored.
class CToolboxCommandLine : public platform::ui::CommandLineInfo {
 public:
  enum class Next { kNothing, kPrinter, kFunction };

  void ParseParam(const std::string& param, bool flag, bool last) override;

  std::string printer_name;
  std::string function_name;
  Next next = Next::kNothing;
  bool silent = false;  // set by "s"; nothing reads it
};

class CToolboxApp : public CSingleInstanceApp {
 public:
  static constexpr char kMutexPrefix[] =
      "AFX_TLVKTBO_H__F93C0DFB_8A23_4AC1_8A57_D9D7D5EC7026__INCLUDED_";
  // The single-instance name for a command line: the prefix and the whole
  // command line, upper-cased.
  static std::string MutexName(const std::vector<std::string>& args);
  // The command line as one text, each argument quoted when it must be so
  // that different argument lists never give the same text.
  static std::string CommandLineText(const std::vector<std::string>& args);

  // Runs the named function's dialogs for the printer; false when the name
  // is not one of the functions.
  static bool RunFunction(const std::string& printer_name, const std::string& function_name);

 protected:
  // Not the base's start-up: the toolbox leaves the user's foreground-lock
  // timeout as it is.
  bool InitInstance() override;
};
