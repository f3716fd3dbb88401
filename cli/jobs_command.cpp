// `orvane jobs` lists a printer's queue, `orvane cancel` deletes a job (the
// first by default), `orvane spool-worker` is the printer's despooler.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/job_cards.h"
#include "cli/spooler_access.h"
#include "platform/base/last_error.h"
#include "platform/base/sleep_record.h"
#include "platform/base/text.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

std::string StatusWords(DWORD status) {
  struct Bit {
    DWORD bit;
    const char* word;
  };
  static constexpr Bit kBits[] = {
      {JOB_STATUS_SPOOLING, "spooling"}, {JOB_STATUS_PRINTING, "printing"},
      {JOB_STATUS_DELETING, "deleting"}, {JOB_STATUS_ERROR, "error"},
      {JOB_STATUS_PAUSED, "paused"},     {JOB_STATUS_OFFLINE, "offline"},
      {JOB_STATUS_PRINTED, "sent"},
  };
  std::string words;
  for (const Bit& b : kBits)
    if (status & b.bit) words.append(words.empty() ? "" : ",").append(b.word);
  return words.empty() ? "queued" : words;
}

std::vector<JOB_INFO_1W> ReadJobs(HANDLE printer, std::vector<BYTE>& buffer) {
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
  buffer.resize(needed);
  if (!EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count))
    Fail("cannot read the queue: " + Reason(GetLastError()));
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  return std::vector<JOB_INFO_1W>(jobs, jobs + count);
}

void List(const std::string& name) {
  std::string printer_name = PrinterOrDefault(name);
  OpenedPrinter printer(printer_name, PRINTER_ACCESS_USE);
  std::vector<BYTE> buffer;
  const std::vector<JOB_INFO_1W> jobs = ReadJobs(printer.get(), buffer);
  if (jobs.empty()) std::cout << "no jobs\n";
  for (const JOB_INFO_1W& j : jobs)
    std::cout << j.JobId << "\t" << StatusWords(j.Status) << "\t" << j.TotalPages
              << (j.TotalPages == 1 ? " page\t" : " pages\t") << platform::ToUtf8(j.pDocument)
              << "\n";
}

void Cancel(const std::string& name, DWORD job) {
  std::string printer_name = PrinterOrDefault(name);
  OpenedPrinter printer(printer_name, PRINTER_ALL_ACCESS);
  if (job == 0) {
    std::vector<BYTE> buffer;
    auto jobs = ReadJobs(printer.get(), buffer);
    if (jobs.empty()) Fail(Quoted(printer_name) + " has no jobs");
    job = jobs.front().JobId;
  }
  if (!SetJobW(printer.get(), job, 0, nullptr, JOB_CONTROL_DELETE))
    Fail(Quoted(printer_name) + " has no job " + std::to_string(job));
  std::cout << "Cancelled job " << job << " on " << Quoted(printer_name) << "\n";
}

}  // namespace

void AddJobCommands(CLI::App& app) {
  auto printer = std::make_shared<std::string>();
  auto* jobs = app.add_subcommand("jobs", "List a printer's queue");
  jobs->add_option("--printer", *printer, "Printer name (default: the default printer)");
  jobs->callback([printer] { List(*printer); });

  auto job = std::make_shared<DWORD>(0);
  auto* cancel = app.add_subcommand("cancel", "Delete a job (the first one by default)");
  cancel->add_option("--printer", *printer, "Printer name (default: the default printer)");
  cancel->add_option("JOB", *job, "Job id (see `orvane jobs`)")
      ->check(NumberFromOne("job ids are whole numbers from 1, as `orvane jobs` lists them"));
  cancel->callback([printer, job] { Cancel(*printer, *job); });

  auto worker_printer = std::make_shared<std::string>();
  // Started by the spooler, not by people: no group keeps it out of the help.
  auto* worker = app.add_subcommand("spool-worker", "Send a printer's queued jobs (the despooler)");
  worker->group("");
  worker->add_option("printer", *worker_printer, "Printer name")->required();
  worker->callback([worker_printer] {
    // The keeper forks before the store is opened: a connection must not
    // cross a fork.
    ExitWith(platform::spooler::SuperviseSpoolWorker(*worker_printer, [&] {
      try {
        platform::RecordSleepsFromEnvironment();
        RequireStore();
        return platform::spooler::RunSpoolWorker(*worker_printer, CardBounds);
      } catch (const Exit& e) {
        return e.status;
      }
    }));
  });
}

}  // namespace cli
