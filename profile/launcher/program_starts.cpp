/*
 * Starts the driver's helper programs for a printer. The status monitor and toolbox starts locate
 * the driver's directory from its level-2 driver information, build the program path from a
 * numbered resource name, and run it through ShellExecuteExA with the printer name quoted into the
 * parameters. StartConfiguredProgram instead takes the program path from a machine registry value.
 * Failures before the launch are logged as warnings through NotStarted and Start logs both
 * outcomes, but StartConfiguredProgram's early refusals return false without logging.
 */
#include "profile/launcher/program_starts.h"

#include <vector>

#include "common/printer/printer_handle.h"
#include "common/printer/registry_text.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/shell/execute.h"
#include "platform/shell/shell.h"
#include "platform/spooler/spooler.h"
#include "profile/launcher/module_strings.h"

namespace launcher {
namespace {

// Resource names are cut to 31 characters, as a 32-character buffer would take them.
constexpr std::size_t kProgramNameChars = 32;
// A driver directory of 259 characters or more is refused.
constexpr std::size_t kMaxDriverDirectory = 259;

// Level-2 driver information of a printer opened by name, or nothing.
std::optional<std::vector<BYTE>> DriverInfo2(const std::string& printer) {
  orvane::ScopedPrinter open;
  if (!open.OpenA(printer.c_str(), PRINTER_ACCESS_USE)) return std::nullopt;
  DWORD needed = 0;
  // The sizing call only reports the length needed; anything shorter than the structure means the
  // printer gave no information.
  GetPrinterDriverA(open.get(), nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2A)) return std::nullopt;
  std::vector<BYTE> buffer(needed, 0);
  // The structure's strings point into this buffer, so callers read them only while it lives.
  if (!GetPrinterDriverA(open.get(), nullptr, 2, buffer.data(), needed, &needed))
    return std::nullopt;
  return buffer;
}

const DRIVER_INFO_2A& Info(const std::vector<BYTE>& buffer) {
  return *reinterpret_cast<const DRIVER_INFO_2A*>(buffer.data());
}

// A program in the driver's directory; nothing when the path would be too
// long. The length rule counts the resource's own name.
std::optional<std::string> ProgramPath(const std::string& directory, UINT string_id) {
  const auto name = LoadModuleString(string_id, kProgramNameChars);
  if (!name) return std::nullopt;
  // Checked against the resource name with its ".exe" and the separator, so a name that would fit
  // once the suffix is stripped can still be refused.
  if (directory.size() + 1 + name->size() >= kMaxPath) return std::nullopt;
  return directory + "/" + HostProgramFile(*name);
}

bool Start(void* window, const std::string& printer, const std::string& file,
           const std::string& parameters, std::string_view what) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // No error dialogs; a failure is reported only through the return value and the log.
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.hwnd = window;
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExA(&info)) {
    platform::log::Info(printer, 0, std::string(what) + " started: " + file);
    return true;
  }
  platform::log::Warning(printer, 0,
                         std::string(what) + " not started: " + file + " (error " +
                             std::to_string(GetLastError()) + ")");
  return false;
}

bool NotStarted(const std::string& printer, std::string_view what, std::string_view why) {
  platform::log::Warning(printer, 0, std::string(what) + " not started: " + std::string(why));
  return false;
}

}  // namespace

// Indexes 0 to 4; for example, 1 gives "CleanPrompt", the name passed after -f.
std::optional<std::string> ToolboxFunctionName(int index) {
  static constexpr const char* kNames[] = {"Clean", "CleanPrompt", "CalibrateSettings",
                                           "CalibrateSensors", "LowRibbon"};
  if (index < 0 || index >= static_cast<int>(std::size(kNames))) return std::nullopt;
  return kNames[index];
}

std::optional<std::string> PrinterNameOfHandle(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterA(printer, 5, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_5A)) return std::nullopt;
  std::vector<BYTE> buffer(needed, 0);
  if (!GetPrinterA(printer, 5, buffer.data(), needed, &needed)) return std::nullopt;
  const char* name = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data())->pPrinterName;
  if (!name) return std::nullopt;
  std::string text(name);
  // A name of kMaxPath characters or more is refused.
  if (text.size() >= kMaxPath) return std::nullopt;
  return text;
}

std::optional<std::string> DriverDirectory(const std::string& printer) {
  const auto buffer = DriverInfo2(printer);
  if (!buffer || !Info(*buffer).pDriverPath) return std::nullopt;
  std::string path = Info(*buffer).pDriverPath;
  // The directory is everything before the last slash: "/a/b/drv.so" gives "/a/b"; a path with no
  // slash yields nothing.
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return std::nullopt;
  path.resize(cut);
  if (path.size() >= kMaxDriverDirectory) return std::nullopt;
  return path;
}

std::optional<std::string> DriverName(const std::string& printer) {
  const auto buffer = DriverInfo2(printer);
  if (!buffer || !Info(*buffer).pName) return std::nullopt;
  return std::string(Info(*buffer).pName);
}

std::string StatusMonitorParameters(const std::string& printer) {
  // The quoted name follows -p with no space between.
  return "-p" + platform::shell::QuoteArgument(printer);
}

std::string ToolboxParameters(const std::string& printer, const std::string& function) {
  return StatusMonitorParameters(printer) + " -f" + function;
}

bool StartStatusMonitor(void* window, const std::string& printer) {
  constexpr std::string_view kWhat = "status monitor";
  const auto directory = DriverDirectory(printer);
  if (!directory) return NotStarted(printer, kWhat, "no driver directory");
  const auto program = ProgramPath(*directory, kStatusMonitorProgramString);
  if (!program) return NotStarted(printer, kWhat, "path too long");
  return Start(window, printer, *program, StatusMonitorParameters(printer), kWhat);
}

bool StartToolbox(void* window, const std::string& printer, int function) {
  // The label is built before validation, with "?" for an unknown index; the directory is checked
  // first, so an unknown function without a directory is logged as "no driver directory".
  const std::string what = "toolbox " + ToolboxFunctionName(function).value_or("?");
  const auto directory = DriverDirectory(printer);
  if (!directory) return NotStarted(printer, what, "no driver directory");
  const auto name = ToolboxFunctionName(function);
  if (!name) return NotStarted(printer, what, "no such function");
  const auto program = ProgramPath(*directory, kToolboxProgramString);
  if (!program) return NotStarted(printer, what, "path too long");
  return Start(window, printer, *program, ToolboxParameters(printer, *name), what);
}

bool StartConfiguredProgram(void* window, const std::string& printer, int selector) {
  struct Entry {
    const char* value;
    bool per_driver;  // sub-key is the driver's name, else "Diagnostics"
  };
  static constexpr Entry kEntries[] = {
      {"CalibrateExe", true}, {"DiagnosticExe", false}, {"StatusMonExe", true}};
  // Selectors 0 to 2; any other returns false.
  if (selector < 0 || selector >= static_cast<int>(std::size(kEntries))) return false;
  const Entry& entry = kEntries[selector];
  std::string sub_key = "Diagnostics";
  if (entry.per_driver) {
    const auto driver = DriverName(printer);
    if (!driver) return false;
    sub_key = *driver;
  }
  // Reads the value under the programs key's sub-key, e.g. "DiagnosticExe" under "Diagnostics", or
  // "CalibrateExe" under the driver's name.
  const auto program = orvane::ReadMachineText(std::string(orvane::kProgramsKey) + "\\" + sub_key,
                                               entry.value, kMaxPath);
  if (!program) return false;
  // The printer name is the whole parameter: quoted, it stays one argument.
  return Start(window, printer, *program, platform::shell::QuoteArgument(printer), entry.value);
}

}  // namespace launcher
