// `orvane status [--printer NAME] [--json]`: the printer's state, asked of
// the printer itself. When it cannot be asked (a job has the port) or does
// not answer, the stored values are shown with the time each was stored,
// and a printer that cannot be reached ends the command with status 1.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/maintenance_status.h"
#include "cli/spooler_access.h"
#include "cli/status_report.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/printer_values.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

using platform::spooler::AskPrinter;

constexpr char kStatusInfo[] = "StatusInfo";

std::string Text(const std::vector<std::uint8_t>& bytes, std::uint32_t type = REG_BINARY) {
  return DataText(DataValue{ERROR_SUCCESS, type, bytes});
}

ShownValue Answered(std::string text) { return ShownValue{true, std::move(text), -1}; }

ShownValue FromStore(const std::string& printer, Shown s) {
  auto stored = platform::spooler::ReadStoredValue(printer, StoredName(s));
  if (!stored) return {};
  return ShownValue{true, Text(stored->bytes, stored->type), stored->stored_at_ms};
}

// The value of "key=" in a "Name=value;" text, when it is there.
std::optional<std::string> Field(const std::string& text, const std::string& key) {
  const std::string wanted = key + "=";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, wanted.size(), wanted) == 0)
      return text.substr(at + wanted.size(), end - at - wanted.size());
    at = end + 1;
  }
  return std::nullopt;
}

// Why a question to the printer got no answer, in the user's words.
std::string WhyNoAnswer(std::uint32_t error) {
  switch (error) {
    case ERROR_BUSY: return "another program is using the printer's port; try again";
    case ERROR_DEVICE_NOT_CONNECTED:
      return "its port does not connect (the printer is off, unplugged or unreachable)";
    case ERROR_INVALID_PARAMETER:
      // The monitor reports every failed exchange so.
      return "no answer it could read came back in time";
    case ERROR_NOT_SUPPORTED: return "its port only takes data (nothing comes back from it)";
    case ERROR_FILE_NOT_FOUND:
      return "its port's language monitor does not report the printer's status (`orvane "
             "install` again brings an older installation up to date)";
    default: return Reason(error);
  }
}

// The job that has the port keeps it; the printer is not asked meanwhile.
void NotAskedForJob(const platform::spooler::PortJobState& job, StatusReport& report) {
  const std::string id = "job " + std::to_string(job.job_id);
  if (job.status & JOB_STATUS_PRINTING) {
    report.reason = "not asked: " + id + " is printing and has the port; values as stored";
  } else {
    report.reason = "not asked: " + id + " is waiting to print and has the port first";
  }
  if (job.status & JOB_STATUS_ERROR) {
    const std::string why = job.status_text.empty() ? "its last try failed" : job.status_text;
    report.reason += " (" + why + ")";
    report.failure = id + " cannot reach the printer: " + why;
  }
}

// Asks the status query; fills the error and the card count when the
// printer answers.
void AskStatus(const std::string& printer, const std::string& port, StatusReport& report) {
  auto answer = AskPrinter(printer, kStatusInfo);
  // A job queued since the look before the question has the port now.
  if (answer.error == ERROR_BUSY) {
    if (auto job = platform::spooler::JobWantingPort(port)) return NotAskedForJob(*job, report);
  }
  if (answer.error != ERROR_SUCCESS) {
    report.reason = "did not answer: " + WhyNoAnswer(answer.error);
    report.failure = "the printer " + report.reason;
    return;
  }
  const std::string text = Text(answer.bytes);
  auto code = Field(text, "PrinterError");
  auto error = Field(text, "Error");
  if (!code || !error) {
    report.reason = "did not answer: its status answer could not be read";
    report.failure = "the printer " + report.reason;
    return;
  }
  report.answered = true;
  report.at(Shown::kPrinterError) = Answered(*code);
  report.at(Shown::kDeviceError) = Answered(*error);
  if (auto count = Field(text, "Count")) report.at(Shown::kCardCount) = Answered(*count);
}

StatusReport Collect(const std::string& printer_name, const std::string& port) {
  StatusReport report;
  report.printer = printer_name;
  report.now_ms = platform::WallClockMs();
  if (auto job = platform::spooler::JobWantingPort(port)) {
    NotAskedForJob(*job, report);
  } else {
    AskStatus(printer_name, port, report);
  }
  for (int i = 0; i < kShownCount; ++i) {
    const auto s = static_cast<Shown>(i);
    if (report.at(s).known) continue;
    // Each question opens the port anew, so a job queued meanwhile gets the
    // port and the rest come from the store.
    if (report.answered && s != Shown::kPrinterError && s != Shown::kDeviceError &&
        s != Shown::kCardCount) {
      auto answer = AskPrinter(printer_name, StoredName(s));
      if (answer.error == ERROR_SUCCESS) {
        report.at(s) = Answered(Text(answer.bytes));
        continue;
      }
    }
    report.at(s) = FromStore(printer_name, s);
  }
  return report;
}

void Show(const std::string& name, bool json) {
  const std::string printer_name = PrinterOrDefault(name);
  std::string port;
  {
    OpenedPrinter printer = OpenOrFail(printer_name, Access::kUse);
    port = PortOf(printer);
  }
  const StatusReport report = Collect(printer_name, port);
  if (json) {
    nlohmann::json object = StatusJson(report);
    AddMaintenance(report, object);
    std::cout << object.dump() << "\n";
  } else {
    std::cout << StatusText(report) << MaintenanceText(report);
  }
  if (!report.failure.empty()) {
    std::cout.flush();
    std::cerr << "orvane status: \"" << printer_name << "\": " << report.failure << "\n";
    ExitWith(1);
  }
}

}  // namespace

void AddStatusCommand(CLI::App& app) {
  auto printer = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  auto* cmd = app.add_subcommand("status", "Ask a printer for its state, counters and ribbon");
  cmd->add_option("--printer", *printer, "Printer name (default: the default printer)");
  cmd->add_flag("--json", *json, "Print one JSON object");
  cmd->callback([printer, json] { Show(*printer, *json); });
}

}  // namespace cli
