// `orvane profile save PRINTER FILE` and `orvane profile load PRINTER FILE`:
// a printer's default settings to and from a profile file.
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "profile/printer_profile.h"

namespace cli {
namespace {

struct Args {
  std::string printer;
  std::string file;
};

void RequirePrinter(CPrinterProfile& profile) {
  if (profile.FindPrinter(profile.PrinterName().c_str())) return;
  std::cerr << "orvane: no printer named \"" << profile.PrinterName() << "\"\n";
  ExitWith(1);
}

void Save(const Args& args) {
  CPrinterProfile profile(args.printer);
  RequirePrinter(profile);
  // Without a record the profile is left alone and reported as done, so the
  // record is checked first to say why nothing was written.
  if (!profile.GetDefaultDevmodeA(false)) {
    std::cerr << "orvane: cannot read the settings of \"" << args.printer
              << "\": " << platform::ErrorText(GetLastError()) << "\n";
    ExitWith(1);
  }
  if (!profile.CreatePrinterProfile(args.file, false)) {
    std::cerr << "orvane: profile \"" << args.file << "\" not written\n";
    ExitWith(1);
  }
  std::cout << "Saved the settings of \"" << args.printer << "\" to " << args.file << "\n";
}

void Load(const Args& args) {
  CPrinterProfile profile(args.printer);
  RequirePrinter(profile);
  if (profile.RestorePrinterProfile(args.file)) {
    std::cout << "Loaded " << args.file << " into \"" << args.printer << "\"\n";
    return;
  }
  DWORD code = GetLastError();
  std::cerr << "orvane: ";
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: std::cerr << "no profile file \"" << args.file << "\""; break;
    case ERROR_INVALID_DATA:
      std::cerr << "\"" << args.file << "\" holds no settings record this printer's driver takes";
      break;
    case ERROR_ACCESS_DENIED:
      std::cerr << "no access to \"" << args.file << "\" or to the printer's settings";
      break;
    default: std::cerr << "cannot load \"" << args.file << "\": " << platform::ErrorText(code);
  }
  std::cerr << "; the printer's settings are unchanged\n";
  ExitWith(1);
}

}  // namespace

void AddProfileCommand(CLI::App& app) {
  auto* family = app.add_subcommand("profile", "Save and load printer settings profiles");
  family->require_subcommand(1);
  auto args = std::make_shared<Args>();
  auto* save =
      family->add_subcommand("save", "Write a printer's default settings to a profile file");
  save->add_option("PRINTER", args->printer, "Printer name")->required();
  save->add_option("FILE", args->file, "Profile file")->required();
  save->callback([args] { Save(*args); });
  auto* load =
      family->add_subcommand("load", "Make a profile file's settings the printer's default");
  load->add_option("PRINTER", args->printer, "Printer name")->required();
  load->add_option("FILE", args->file, "Profile file")->required();
  load->callback([args] { Load(*args); });
}

}  // namespace cli
