// `orvane profile save [--printer NAME] FILE` and `orvane profile load
// [--printer NAME] FILE`: a printer's default settings to and from a
// profile file.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/input_checks.h"
#include "cli/spooler_access.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "profile/printer_profile.h"

namespace cli {
namespace {

// One Args object receives the options of both save and load, since AddProfileCommand binds both
// subcommands to it.
struct Args {
  std::string printer;
  std::string file;
};

// Ends the command when the named printer is not found, so a wrong name gets this message rather
// than a failure from reading or restoring.
void RequirePrinter(CPrinterProfile& profile) {
  if (!profile.FindPrinter(profile.PrinterName().c_str()))
    Fail("no printer named " + Quoted(profile.PrinterName()));
}

void Save(const Args& args) {
  const std::string name = PrinterOrDefault(args.printer);
  // Made absolute against the current directory before use, so the messages and the profile calls
  // both see the full path.
  const std::string file = std::filesystem::absolute(args.file).string();
  CPrinterProfile profile(name);
  RequirePrinter(profile);
  // Without a record the profile is left alone and reported as done, so the
  // record is checked first to say why nothing was written.
  if (!profile.GetDefaultDevmodeA(false))
    Fail("cannot read the settings of " + Quoted(name) + ": " + Reason(GetLastError()));
  // Checking writability first lets the message say why, because a false from CreatePrinterProfile
  // is reported only as "the profile was not written".
  if (std::string problem = WritableFileProblem(file); !problem.empty())
    Fail("cannot write " + file + ": " + problem);
  if (!profile.CreatePrinterProfile(file, false))
    Fail("cannot write " + file + ": the profile was not written");
  std::cout << "Saved the settings of " << Quoted(name) << " to " << file << "\n";
}

void Load(const Args& args) {
  const std::string name = PrinterOrDefault(args.printer);
  const std::string file = std::filesystem::absolute(args.file).string();
  CPrinterProfile profile(name);
  RequirePrinter(profile);
  if (profile.RestorePrinterProfile(file)) {
    std::cout << "Loaded " << file << " into " << Quoted(name) << "\n";
    return;
  }
  // The code is taken straight after the failed restore; a missing file or folder, data the driver
  // refuses and denied access each get their own wording, and any other code gets its general
  // reason.
  const std::uint32_t code = GetLastError();
  std::string why;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: why = "no profile file " + file; break;
    case ERROR_INVALID_DATA:
      why = file + " holds no settings record this printer's driver takes";
      break;
    case ERROR_ACCESS_DENIED:
      why = "cannot read " + file + " or change the printer's settings: permission denied";
      break;
    default: why = "cannot load " + file + ": " + Reason(code);
  }
  // Each failed restore ends with this one message.
  Fail(why + "; the printer's settings are unchanged");
}

}  // namespace

void AddProfileCommand(CLI::App& app) {
  CLI::App* family = Family(app, "profile", "Save and load printer settings profiles");
  auto args = std::make_shared<Args>();
  auto* save =
      family->add_subcommand("save", "Write a printer's default settings to a profile file");
  save->add_option("--printer", args->printer, "Printer name (default: the default printer)");
  // FILE is a required positional argument for each subcommand.
  save->add_option("FILE", args->file, "Profile file")->required();
  save->callback([args] { Save(*args); });
  auto* load =
      family->add_subcommand("load", "Make a profile file's settings the printer's default");
  load->add_option("--printer", args->printer, "Printer name (default: the default printer)");
  load->add_option("FILE", args->file, "Profile file")->required();
  load->callback([args] { Load(*args); });
}

}  // namespace cli
