// `orvane data get|set|delete [--printer NAME] VALUE`: a printer's data
// values. A read of a language monitor's value asks the printer when nothing
// is stored under that name.
#include <strings.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/spooler_access.h"
#include "cli/status_report.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/spooler/printer_values.h"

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

// A stored value answers the read without asking the printer: say how old
// it is, on stderr so the value itself stays easy to use in scripts.
void SayWhenStored(const Args& a, const platform::spooler::StoredValue& stored) {
  const std::int64_t now = platform::WallClockMs();
  std::cerr << "orvane data get: " << Quoted(a.value) << " is the value "
            << StoredWhen(stored.stored_at_ms, now) << "; orvane status asks the printer\n";
}

void Get(const Args& a) {
  const std::string name = PrinterOrDefault(a.printer);
  OpenedPrinter printer = OpenOrFail(name, Access::kUse);
  const auto stored = platform::spooler::ReadStoredValue(name, a.value);
  DataValue v = ReadData(printer, a.value);
  if (v.error == ERROR_FILE_NOT_FOUND) Fail(Quoted(name) + " has no value " + Quoted(a.value));
  if (v.error != ERROR_SUCCESS) Fail("cannot read " + Quoted(a.value) + ": " + Reason(v.error));
  if (IsSecret(a.value)) {
    std::cout << "(set; not shown)\n";
    return;
  }
  if (a.hex) {
    std::string line;
    for (std::uint8_t b : v.bytes) {
      char two[4];
      std::snprintf(two, sizeof two, "%02x", b);
      line.append(line.empty() ? "" : " ").append(two);
    }
    std::cout << line << "\n";
  } else {
    std::cout << DataText(v) << "\n";
  }
  if (stored) SayWhenStored(a, *stored);
}

void Set(const Args& a) {
  const std::string name = PrinterOrDefault(a.printer);
  OpenedPrinter printer = OpenOrFail(name, Access::kAll);
  const std::uint32_t rc = StoreText(printer, a.value, a.text);
  if (rc != ERROR_SUCCESS) Fail("cannot set " + Quoted(a.value) + ": " + Reason(rc));
  std::cout << "Stored " << Quoted(a.value) << " for " << Quoted(name) << "\n";
}

void Delete(const Args& a) {
  const std::string name = PrinterOrDefault(a.printer);
  OpenedPrinter printer = OpenOrFail(name, Access::kAll);
  const std::uint32_t rc = DeleteData(printer, a.value);
  if (rc == ERROR_FILE_NOT_FOUND) Fail(Quoted(name) + " has no value " + Quoted(a.value));
  if (rc != ERROR_SUCCESS) Fail("cannot delete " + Quoted(a.value) + ": " + Reason(rc));
  std::cout << "Deleted " << Quoted(a.value) << " of " << Quoted(name) << "\n";
}

CLI::App* Verb(CLI::App* family, const char* name, const char* help, Args& args) {
  auto* cmd = family->add_subcommand(name, help);
  cmd->add_option("--printer", args.printer, "Printer name (default: the default printer)");
  cmd->add_option("VALUE", args.value, "Value name, e.g. RibbonInfo")->required();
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
  set->add_option("TEXT", args->text, "The text to store")->required();
  set->callback([args] { Set(*args); });
  Verb(family, "delete", "Delete a stored value", *args)->callback([args] { Delete(*args); });
}

}  // namespace cli
