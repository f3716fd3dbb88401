// The status monitor: watches one printer while its queue holds jobs, shows
// each printer error in the pop-up, asks for the print password, and ends
// when the queue is empty. Started as: OvqMon -p"PRINTER NAME".
#pragma once

#include <string>

#include "common/app/single_instance_app.h"
#include "platform/ui/command_line.h"

// The printer name follows the "p" flag, joined to it or as the next plain
// argument; "s" is accepted and changes nothing.
class CStatusMonCommandLine : public platform::ui::CommandLineInfo {
 public:
  void ParseParam(const std::string& param, bool flag, bool last) override;

  std::string printer_name;
  bool printer_follows = false;
  bool silent = false;  // set by "s"; nothing reads it
};

class CStatusMonApp : public CSingleInstanceApp {
 public:
  static constexpr char kMutexPrefix[] =
      "AFX_TLVKMON_H__AFC8D59F_1945_4FF9_9AE1_C5DB91D8D7FF__INCLUDED_";
  // The single-instance name for a printer (upper case, so printer names
  // that differ only in letter case share one monitor).
  static std::string MutexName(const std::string& printer_name);

 protected:
  bool InitInstance() override;
};
