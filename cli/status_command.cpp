// `orvane status [--printer NAME] [--json]`: the printer's state as its
// language monitor reports it. Values the monitor answers are asked afresh
// (the stored value is set aside first and put back when the printer cannot
// answer, for example while it prints).
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/maintenance_status.h"
#include "cli/spooler_access.h"
#include "common/errortext/error_texts.h"
#include "platform/base/errors.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

struct Item {
  const char* value;
  const char* words;
  bool fielded;  // "Name=value;" pairs
};

constexpr Item kItems[] = {
    {"PrinterError", "Printer error", false}, {"DeviceError", "Device error", false},
    {"CardCount", "Cards printed", false},    {"RibbonInfo", "Ribbon", true},
    {"ConfigInfo", "Modules", true},          {"VersionInfo", "Firmware", true},
    {"SerialNumber", "Serial number", false},
};

std::string PortOf(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterA(printer, 5, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterA(printer, 5, buffer.data(), needed, &needed)) return {};
  return reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data())->pPortName;
}

DataValue Fresh(HANDLE printer, const std::string& name,
                const std::optional<platform::spooler::MonitorRecord>& monitor) {
  DataValue stored = ReadData(printer, name);
  if (!monitor || !platform::spooler::InVocabulary(*monitor, name)) return stored;
  if (stored.error == ERROR_SUCCESS) DeletePrinterDataA(printer, name.c_str());
  DataValue asked = ReadData(printer, name);
  if (asked.error == ERROR_SUCCESS || stored.error != ERROR_SUCCESS) return asked;
  SetPrinterDataA(printer, name.c_str(), stored.type, stored.bytes.data(),
                  static_cast<DWORD>(stored.bytes.size()));
  return stored;
}

// "A=1;B=2;" as pairs; whatever follows the last pair is kept under "".
std::vector<std::pair<std::string, std::string>> Fields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t eq = part.find('=');
    if (!part.empty())
      out.emplace_back(eq == std::string::npos ? "" : part.substr(0, eq),
                       eq == std::string::npos ? part : part.substr(eq + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The title of a printer-error code; empty for "1" (no error) or a code
// without one.
std::string ErrorTitle(const std::string& code_text) {
  if (code_text == "1") return {};
  return std::string(common::errortext::Lookup(std::atoi(code_text.c_str())).title);
}

void Show(const std::string& name, bool json) {
  std::string printer_name = PrinterOrDefault(name);
  OpenedPrinter printer(printer_name, PRINTER_ALL_ACCESS);
  auto monitor = platform::spooler::MonitorOfPort(PortOf(printer.get()));
  nlohmann::json object = {{"printer", printer_name}};
  if (!json) std::cout << printer_name << "\n";
  for (const Item& item : kItems) {
    DataValue v = Fresh(printer.get(), item.value, monitor);
    bool known = v.error == ERROR_SUCCESS;
    std::string text = known ? DataText(v) : "";
    if (json) {
      if (!known) {
        object[item.value] = nullptr;
      } else if (item.fielded) {
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& [key, value] : Fields(text)) fields[key] = value;
        object[item.value] = fields;
      } else {
        object[item.value] = text;
      }
      if (std::string(item.value) == "PrinterError") {
        std::string title = known ? ErrorTitle(text) : "";
        object["PrinterErrorTitle"] =
            title.empty() ? nlohmann::json(nullptr) : nlohmann::json(title);
      }
      continue;
    }
    if (std::string(item.value) == "PrinterError" && known)
      text = text == "1" ? "none" : (text + " " + ErrorTitle(text));
    if (item.fielded) {
      std::string words;
      for (const auto& [key, value] : Fields(text))
        words.append(words.empty() ? "" : ", ").append(key.empty() ? value : key + " " + value);
      text = words;
    }
    std::cout << "  " << item.words << ": " << (known ? text : "unknown") << "\n";
  }
  ShowMaintenance(printer_name, json, object);
  if (json) std::cout << object.dump() << "\n";
}

}  // namespace

void AddStatusCommand(CLI::App& app) {
  auto printer = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  auto* cmd = app.add_subcommand("status", "Show a printer's state, counters and ribbon");
  cmd->add_option("--printer", *printer, "Printer name (default: the default printer)");
  cmd->add_flag("--json", *json, "Print one JSON object");
  cmd->callback([printer, json] { Show(*printer, *json); });
}

}  // namespace cli
