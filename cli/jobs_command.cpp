// `orvane jobs` lists a printer's queue, `orvane cancel` deletes a job (the
// first by default), `orvane spool-worker` is the printer's despooler.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/job_cards.h"
#include "cli/spooler_access.h"
#include "platform/base/sleep_record.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

// Whether process `pid` still runs, asked again and again: through a pidfd,
// which no later process can take over, where the kernel has them.
std::function<bool()> WhileRunning(int pid) {
  // When no pidfd can be had (fd below 0), the check falls back to kill with signal 0, which sends
  // nothing and succeeds while a process with that id exists and may be signalled.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return [pid] { return ::kill(pid, 0) == 0; };
  return [fd] {
    // A zero timeout makes poll only look: 0 means not yet readable, so the process still runs; 1
    // means it has exited, and a failing poll (-1) also reads as not running.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;  // readable once it has exited
  };
}

// Joins the word of each set bit in table order, separated by commas: a status with printing and
// paused set gives "printing,paused", and one with none of these bits gives "queued".
std::string StatusWords(std::uint32_t status) {
  struct Bit {
    std::uint32_t bit;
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

// Fail ends the program, so the dereference below runs only after a successful read of the queue.
std::vector<QueuedJob> ReadJobs(const OpenedPrinter& printer) {
  std::uint32_t error = 0;
  auto jobs = ReadQueue(printer, &error);
  if (!jobs) Fail("cannot read the queue: " + Reason(error));
  return std::move(*jobs);
}

// Prints one tab-separated line per job: id, status words, the page count with "page" or "pages",
// then the document name; an empty queue prints "no jobs" instead.
void List(const std::string& name) {
  std::string printer_name = PrinterOrDefault(name);
  OpenedPrinter printer = OpenOrFail(printer_name, Access::kUse);
  const std::vector<QueuedJob> jobs = ReadJobs(printer);
  if (jobs.empty()) std::cout << "no jobs\n";
  for (const QueuedJob& j : jobs)
    std::cout << j.id << "\t" << StatusWords(j.status) << "\t" << j.pages
              << (j.pages == 1 ? " page\t" : " pages\t") << j.document << "\n";
}

void Cancel(const std::string& name, std::uint32_t job) {
  std::string printer_name = PrinterOrDefault(name);
  OpenedPrinter printer = OpenOrFail(printer_name, Access::kAll);
  // A job of 0 means no JOB was given, since the validator refuses 0 on the command line; the
  // first job the queue lists is then the one deleted.
  if (job == 0) {
    const auto jobs = ReadJobs(printer);
    if (jobs.empty()) Fail(Quoted(printer_name) + " has no jobs");
    job = jobs.front().id;
  }
  // Any failed delete is reported as the printer having no such job.
  if (!DeleteJob(printer, job)) Fail(Quoted(printer_name) + " has no job " + std::to_string(job));
  std::cout << "Cancelled job " << job << " on " << Quoted(printer_name) << "\n";
}

}  // namespace

void AddJobCommands(CLI::App& app) {
  // One string serves the --printer option of both jobs and cancel; the shared pointer keeps it
  // alive for the callbacks after this function returns, and only the sub-command parsed runs its
  // callback.
  auto printer = std::make_shared<std::string>();
  auto* jobs = app.add_subcommand("jobs", "List a printer's queue");
  jobs->add_option("--printer", *printer, "Printer name (default: the default printer)");
  jobs->callback([printer] { List(*printer); });

  auto job = std::make_shared<std::uint32_t>(0);
  auto* cancel = app.add_subcommand("cancel", "Delete a job (the first one by default)");
  cancel->add_option("--printer", *printer, "Printer name (default: the default printer)");
  cancel->add_option("JOB", *job, "Job id (see `orvane jobs`)")
      ->check(NumberFromOne("job ids are whole numbers from 1, as `orvane jobs` lists them"));
  cancel->callback([printer, job] { Cancel(*printer, *job); });

  auto worker_printer = std::make_shared<std::string>();
  auto owner = std::make_shared<int>(0);
  // Started by the spooler, not by people: no group keeps it out of the help.
  auto* worker = app.add_subcommand("spool-worker", "Send a printer's queued jobs (the despooler)");
  // An empty group keeps spool-worker out of the help and out of the command list that
  // messages.cpp shows after an unknown command.
  worker->group("");
  worker->add_option("printer", *worker_printer, "Printer name")->required();
  worker
      ->add_option("--stay-while", *owner,
                   "Wait for more jobs while this process runs (the printer application)")
      ->check(CLI::PositiveNumber);
  worker->callback([worker_printer, owner] {
    // With --stay-while the worker keeps waiting for jobs while that process runs; without it, the
    // check always answers false.
    const std::function<bool()> stay =
        *owner ? WhileRunning(*owner) : std::function<bool()>([] { return false; });
    // The keeper forks before the store is opened: a connection must not
    // cross a fork.
    ExitWith(platform::spooler::SuperviseSpoolWorker(*worker_printer, [&] {
      // An Exit thrown by Fail or RequireStore is turned into the worker's return status, so the
      // supervisor receives it instead of the exception leaving the callback.
      try {
        platform::RecordSleepsFromEnvironment();
        RequireStore();
        return platform::spooler::RunSpoolWorker(*worker_printer, CardBounds, stay);
      } catch (const Exit& e) {
        return e.status;
      }
    }));
  });
}

}  // namespace cli
