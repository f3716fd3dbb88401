// `orvane data get|set|delete PRINTER VALUE`: a printer's data values. A
// read of a language monitor's value asks the printer when nothing is
// stored under that name.
#include <strings.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/spooler_access.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

struct Args {
  std::string printer, value, text;
  bool hex = false;
};

// The print password the status monitor stores is a secret: a read tells
// only that it is there. Value names compare without case.
bool IsSecret(const std::string& value) {
  return value.size() == 8 && ::strncasecmp(value.c_str(), "Password", 8) == 0;
}

void Get(const Args& a) {
  OpenedPrinter printer(a.printer, PRINTER_ACCESS_USE);
  DataValue v = ReadData(printer.get(), a.value);
  if (v.error == ERROR_FILE_NOT_FOUND)
    Fail("\"" + a.printer + "\" has no value \"" + a.value + "\"");
  if (v.error != ERROR_SUCCESS)
    Fail("cannot read \"" + a.value + "\": " + platform::ErrorText(v.error));
  if (IsSecret(a.value)) {
    std::cout << "(set; not shown)\n";
    return;
  }
  if (a.hex) {
    std::string line;
    for (BYTE b : v.bytes) {
      char two[4];
      std::snprintf(two, sizeof two, "%02x", b);
      line.append(line.empty() ? "" : " ").append(two);
    }
    std::cout << line << "\n";
    return;
  }
  std::cout << DataText(v) << "\n";
}

void Set(const Args& a) {
  OpenedPrinter printer(a.printer, PRINTER_ALL_ACCESS);
  // Stored as the monitor stores its values: the text with its NUL.
  DWORD rc = SetPrinterDataA(printer.get(), a.value.c_str(), REG_BINARY,
                             reinterpret_cast<const BYTE*>(a.text.c_str()),
                             static_cast<DWORD>(a.text.size() + 1));
  if (rc != ERROR_SUCCESS) Fail("cannot set \"" + a.value + "\": " + platform::ErrorText(rc));
}

void Delete(const Args& a) {
  OpenedPrinter printer(a.printer, PRINTER_ALL_ACCESS);
  DWORD rc = DeletePrinterDataA(printer.get(), a.value.c_str());
  if (rc == ERROR_FILE_NOT_FOUND) Fail("\"" + a.printer + "\" has no value \"" + a.value + "\"");
  if (rc != ERROR_SUCCESS) Fail("cannot delete \"" + a.value + "\": " + platform::ErrorText(rc));
}

CLI::App* Verb(CLI::App* family, const char* name, const char* help, Args& args) {
  auto* cmd = family->add_subcommand(name, help);
  cmd->add_option("printer", args.printer, "Printer name")->required();
  cmd->add_option("value", args.value, "Value name, e.g. RibbonInfo")->required();
  return cmd;
}

}  // namespace

void AddDataCommands(CLI::App& app) {
  CLI::App* family = Family(app, "data", "Read and change a printer's data values");
  auto args = std::make_shared<Args>();
  auto* get =
      Verb(family, "get", "Print a value (binary values as text up to the first NUL)", *args);
  get->add_flag("--hex", args->hex, "Print the bytes in hexadecimal");
  get->callback([args] { Get(*args); });
  auto* set = Verb(family, "set", "Store a text value", *args);
  set->add_option("text", args->text, "The text to store")->required();
  set->callback([args] { Set(*args); });
  Verb(family, "delete", "Delete a stored value", *args)->callback([args] { Delete(*args); });
}

}  // namespace cli
